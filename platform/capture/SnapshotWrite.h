#pragma once

#include "CapturePipeline.h"

#include <QString>

// Decodes the snapshot at the camera's resolution and writes it to fileName as a BMP file,
// on a thread of its own: a full-size decode and write must not hold up the window, so the
// calling (GUI) thread goes on handling events meanwhile, all but the user's input, and
// returns once the file is written. False, and nothing written, when there is no frame.
bool WriteSnapshotFile(TCapturePipeline::TSnapshot snapshot, const QString& fileName);
