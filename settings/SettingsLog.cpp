/*
 * Defines the settings log category, which drops messages below warning level by default.
 */
#include "SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "lanye.settings", QtWarningMsg)
