/*
 * Defines the lanye.face log category, which by default passes warnings and worse.
 */
#include "FaceLog.h"

Q_LOGGING_CATEGORY(lcFace, "lanye.face", QtWarningMsg)
