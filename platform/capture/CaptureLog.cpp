/*
 * Defines the camera log category, with warnings as its default threshold.
 */
#include "CaptureLog.h"

Q_LOGGING_CATEGORY(lcCamera, "lanye.camera", QtWarningMsg)
