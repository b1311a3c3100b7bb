// The test cameras as a GStreamer plugin, for the program run in a process of its own:
// the cameras come from LANYE_FAKE_CAMERAS, one a line, with the fields of TFakeCamera
// (path, name, caps, source) separated by tabs.
#include "support/FakeCameras.h"

#include <gst/gst.h>

#define PACKAGE "lanye-camera-tests"

namespace {

gboolean PluginInit(GstPlugin* plugin) {
    FakeCameras::Register(plugin);
    const QString cameras = qEnvironmentVariable("LANYE_FAKE_CAMERAS");
    for (const QString& line : cameras.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 4)
            FakeCameras::Plug({fields[0], fields[1], fields[2].toUtf8(), fields[3]});
    }
    return TRUE;
}

} // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, lanyefakecameras, "Test cameras",
                  PluginInit, "1.0", "unknown", "lanye-camera", "lanye-camera tests")
