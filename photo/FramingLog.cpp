/*
 * Defines the framing log category; info and debug messages need enabling by logging rules.
 */
#include "FramingLog.h"

Q_LOGGING_CATEGORY(lcFraming, "lanye.framing", QtWarningMsg)
