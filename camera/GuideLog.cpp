/*
 * Defines the guide's logging category, which by default passes warnings but not debug output.
 */
#include "GuideLog.h"

Q_LOGGING_CATEGORY(lcGuide, "lanye.guide", QtWarningMsg)
