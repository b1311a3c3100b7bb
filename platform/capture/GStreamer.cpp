/*
 * A call_once guards gst_init, so early and direct callers can overlap without racing.
 */
#include "GStreamer.h"

#include "CaptureThreads.h"

#include <gst/gst.h>

#include <mutex>

void InitGStreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

void InitGStreamerSoon() {
    CaptureThreads::Run(InitGStreamer);
}
