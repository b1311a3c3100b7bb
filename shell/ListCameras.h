#pragma once

// Prints one line per camera, in the order the program chooses from: device path, name,
// whether it can show colour, the format the preview would use and the camera's full frame
// (TCapturePipeline), separated by tabs.
// Needs no display; returns the exit code.
int ListCameras();
