#pragma once

#include "CapturePipeline.h"

#include <QString>
#include <functional>

// Decodes the snapshot at the camera's resolution and writes it to fileName as a BMP file,
// on a thread of its own: a full-size decode and write must not hold up the window, so the
// calling (GUI) thread goes on handling events meanwhile, the user's input included (a
// caller that must not act on it holds it: InputHold.h), and returns once the file is
// written. False, and nothing written, when there is no frame.
bool WriteSnapshotFile(TCapturePipeline::TSnapshot snapshot, const QString& fileName);

// Test seam: when set, runs on the writing thread before the snapshot is decoded, so that a
// test can act while a snapshot is being written.
void SetSnapshotWriteSeam(std::function<void()> seam);
