#pragma once

// Initialises GStreamer once for the process, on first use; waits for InitGStreamerSoon's.
void InitGStreamer();

// Starts initialising GStreamer on a thread of its own and returns at once: its plugin
// registry then loads while the program builds its window, not after.
void InitGStreamerSoon();
