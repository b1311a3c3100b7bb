#pragma once

#include <QLoggingCategory>

// Settings of config.ini that are not taken as written, and why (warnings on by default).
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
