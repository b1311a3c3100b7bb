#pragma once

// Initialises GStreamer once for the process, on first use.
void InitGStreamer();
