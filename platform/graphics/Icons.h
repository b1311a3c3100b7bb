#pragma once

#include <QIcon>

// An icon from the program's resources: every size stored as ":/icons/<NAME>-<size>.png".
QIcon ResourceIcon(const QString& name);
