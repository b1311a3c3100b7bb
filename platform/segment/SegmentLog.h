#pragma once

#include <QLoggingCategory>

// Why the person could not be told from the background (a missing module or model file, a
// failing network), and opt-in details, as in QT_LOGGING_RULES="lanye.segment=true".
Q_DECLARE_LOGGING_CATEGORY(lcSegment)
