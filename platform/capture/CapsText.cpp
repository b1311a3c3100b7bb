/*
 * Converts caps to text; null caps give an empty string.
 */
#include "CapsText.h"

#include "GstHandles.h"

QString CapsText(const GstCaps* caps) {
    return caps ? QString::fromUtf8(TGString(gst_caps_to_string(caps)).get()) : QString();
}
