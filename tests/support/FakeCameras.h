#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "GstHandles.h"

// A camera of the test's own device provider.
struct TFakeCamera {
    QString Path; // V4L2 device path; may be empty
    QString Name;
    QByteArray Caps; // the formats it offers
    // What its element holds, in gst-launch syntax; the offered formats follow it. An
    // element "lanyeslowopen open-delay=8000" beside the source (unlinked) makes opening
    // take that many milliseconds; -1: until EndStalls(). An element "lanyemisbehave" after
    // it spoils frames as some cameras do: "trailing-ff=64" or "trailing-text=..." appends
    // bytes after each JPEG frame's end, "declare-width=65000 declare-height=65000" makes
    // each JPEG header declare another size than its format, "every=3" only every third
    // frame, and "max-pixels=1000000" fails with a device error (as one short of USB
    // bandwidth) when it is to stream a larger size.
    QString Source = QStringLiteral("videotestsrc is-live=true pattern=smpte");
    // Further device properties, as a media server's provider sets them ("node.name").
    QMap<QString, QString> Properties = {};
};

// Cameras that GStreamer's device monitor lists: a device provider registered in this
// process, whose devices offer the formats given and make their element from the
// description. Plugging and unplugging posts device-added and device-removed to the
// monitors that run. Registering it ranks every other device provider out, so that only
// these cameras are seen.
namespace FakeCameras {

// Registers the provider and the slow-opening and misbehaving elements, once a process;
// plugin: null for ones inside the process.
void Register(GstPlugin* plugin = nullptr);
void Plug(const TFakeCamera& camera);
// Plugs the camera in while the provider starts, as one plugged in just then.
void PlugOnStart(const TFakeCamera& camera);
// Unplugs the nth camera plugged in of that name.
void Unplug(const QString& name, int nth = 0);
void UnplugAll();
// How many times a monitor or a listing asked the provider for its cameras on the calling
// thread, rather than taking what its running monitor knows.
int ProbesOnThisThread();
// How many cameras are plugged in.
int PluggedCount();
// A device of the camera that is not plugged in.
TGstDevice Device(const TFakeCamera& camera);
// Ends every opening that is under way, however long it was to take.
void EndStalls();
// The names of the machine's own device providers, which Register() ranks out.
QStringList OtherProviders();

// Makes GStreamer in a program started with this environment see only these cameras,
// from the test cameras' plugin in pluginFolder, keeping its registry in registryFile.
void AddToEnvironment(QProcessEnvironment& environment, const QList<TFakeCamera>& cameras,
                      const QString& pluginFolder, const QString& registryFile);

} // namespace FakeCameras
