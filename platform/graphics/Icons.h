#pragma once

#include <QIcon>

// An icon from the program's resources: every size stored as ":/icons/<NAME>-<size>.png".
// Nothing is read until a size is asked for, and then only that size's file is decoded, by
// the PNG reader alone.
QIcon ResourceIcon(const QString& name);
