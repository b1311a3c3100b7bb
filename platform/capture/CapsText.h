#pragma once

#include <QString>

typedef struct _GstCaps GstCaps;

// Caps in GStreamer's string form, as a log line or a stored format list shows them; empty
// for no caps.
QString CapsText(const GstCaps* caps);
