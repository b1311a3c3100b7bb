#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

// A live source of the SMPTE test picture at 640 x 480, 30 frames a second.
extern const QString goodDriver;

// Makes the described GStreamer source the only capture driver; an empty description
// leaves none.
void UseDriver(const QString& description);

// Waits until the camera watch has heard of every test camera plugged in and out so far,
// so that news of one test does not reach the next; false when it does not within seconds.
bool AwaitCameraWatch();

// A file's bytes, or nothing when it cannot be read.
QByteArray FileContent(const QString& name);

// Whether each channel is on or off alike, whatever the intensity or the JPEG rounding.
bool Near(QColor shown, QColor expected);

// Collects the camera log's lines at warning level and above, from any thread, from now on
// (on) or no more. The category's default filter is the one in force: warnings need no
// switching on.
void CollectCameraWarnings(bool on);
QStringList CameraWarnings();
void ClearCameraWarnings();
