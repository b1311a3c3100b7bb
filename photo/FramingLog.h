#pragma once

#include <QLoggingCategory>

// How a standard photo was framed around the head, and why a frame departs from its
// document's rule, as in QT_LOGGING_RULES="lanye.framing=true".
Q_DECLARE_LOGGING_CATEGORY(lcFraming)
