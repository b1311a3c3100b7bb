#pragma once

#include <QLoggingCategory>

// Why the face detector could not be built (a warning), and opt-in details: how long it took
// to build and what each look found, as in QT_LOGGING_RULES="lanye.face=true".
Q_DECLARE_LOGGING_CATEGORY(lcFace)
