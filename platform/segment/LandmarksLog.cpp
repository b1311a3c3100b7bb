/*
 * Defines the landmarks log category, which shows warnings and above by default.
 */
#include "LandmarksLog.h"

Q_LOGGING_CATEGORY(lcLandmarks, "lanye.landmarks", QtWarningMsg)
