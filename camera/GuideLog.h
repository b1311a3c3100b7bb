#pragma once

#include <QLoggingCategory>

// Why the live head guide could not look for the face (a warning), and opt-in details: each
// look's faces and the hint chosen, as in QT_LOGGING_RULES="lanye.guide=true".
Q_DECLARE_LOGGING_CATEGORY(lcGuide)
