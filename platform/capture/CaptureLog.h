#pragma once

#include <QLoggingCategory>

// What the capture code chose and why a camera failed: the device and format picked, the
// pipeline's errors in GStreamer's own words, disconnects. Warnings (a camera that fails,
// a missing GStreamer element, frames that cannot be decoded) are on by default; the
// details are opt-in, as in QT_LOGGING_RULES="lanye.camera=true".
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
