#pragma once

#include <QLoggingCategory>

// Why the face's landmarks could not be had (a missing module or model file, a failing
// network), and opt-in details, as in QT_LOGGING_RULES="lanye.landmarks=true".
Q_DECLARE_LOGGING_CATEGORY(lcLandmarks)
