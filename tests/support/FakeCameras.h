#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

typedef struct _GstPlugin GstPlugin;

// A camera of the test's own device provider.
struct TFakeCamera {
    QString Path; // V4L2 device path; may be empty
    QString Name;
    QByteArray Caps; // the formats it offers
    // What its element holds, in gst-launch syntax; the offered formats follow it.
    QString Source = QStringLiteral("videotestsrc is-live=true pattern=smpte");
};

// Cameras that GStreamer's device monitor lists: a device provider registered in this
// process, whose devices offer the formats given and make their element from the
// description. Plugging and unplugging posts device-added and device-removed to the
// monitors that run. Registering it ranks every other device provider out, so that only
// these cameras are seen.
namespace FakeCameras {

// Registers the provider, once a process; plugin: null for one inside the process.
void Register(GstPlugin* plugin = nullptr);
void Plug(const TFakeCamera& camera);
void Unplug(const QString& name);
void UnplugAll();
// The names of the machine's own device providers, which Register() ranks out.
QStringList OtherProviders();

} // namespace FakeCameras
