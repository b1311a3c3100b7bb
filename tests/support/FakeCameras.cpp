#include "support/FakeCameras.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

struct FakeCameraDevice {
    GstDevice parent;
    gchar* source;
};
struct FakeCameraDeviceClass {
    GstDeviceClass parent_class;
};
struct FakeCameraProvider {
    GstDeviceProvider parent;
};
struct FakeCameraProviderClass {
    GstDeviceProviderClass parent_class;
};

// An element without pads whose change from NULL to READY takes its time, as a hung or
// slow camera's open does.
struct SlowOpen {
    GstElement parent;
    gint delay; // milliseconds; -1: until EndStalls()
};
struct SlowOpenClass {
    GstElementClass parent_class;
};

GType fake_camera_device_get_type();
GType fake_camera_provider_get_type();
GType slow_open_get_type();

G_DEFINE_TYPE(FakeCameraDevice, fake_camera_device, GST_TYPE_DEVICE)
G_DEFINE_TYPE(FakeCameraProvider, fake_camera_provider, GST_TYPE_DEVICE_PROVIDER)
G_DEFINE_TYPE(SlowOpen, slow_open, GST_TYPE_ELEMENT)

constexpr const char* providerName = "lanyefakecameras";
constexpr const char* slowOpenName = "lanyeslowopen";

std::mutex stallMutex;
std::condition_variable stallsEnded;
unsigned stallRound = 0; // counts EndStalls()

GstStateChangeReturn SlowOpenChangeState(GstElement* element, GstStateChange transition) {
    if (transition == GST_STATE_CHANGE_NULL_TO_READY) {
        const gint delay = reinterpret_cast<SlowOpen*>(element)->delay;
        std::unique_lock lock(stallMutex);
        const auto ended = [round = stallRound] { return stallRound != round; };
        if (delay < 0)
            stallsEnded.wait(lock, ended);
        else
            stallsEnded.wait_for(lock, std::chrono::milliseconds(delay), ended);
    }
    return GST_ELEMENT_CLASS(slow_open_parent_class)->change_state(element, transition);
}

void SlowOpenSetProperty(GObject* object, guint, const GValue* value, GParamSpec*) {
    reinterpret_cast<SlowOpen*>(object)->delay = g_value_get_int(value);
}

void SlowOpenGetProperty(GObject* object, guint, GValue* value, GParamSpec*) {
    g_value_set_int(value, reinterpret_cast<SlowOpen*>(object)->delay);
}

void slow_open_class_init(SlowOpenClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SlowOpenSetProperty;
    object->get_property = SlowOpenGetProperty;
    g_object_class_install_property(object, 1,
                                    g_param_spec_int("open-delay", "Open delay",
                                                     "Milliseconds opening takes; -1: for good", -1,
                                                     G_MAXINT, 0, GParamFlags(G_PARAM_READWRITE)));
    GST_ELEMENT_CLASS(klass)->change_state = SlowOpenChangeState;
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Slow open", "Generic",
                                          "Takes its time to open", "lanye-camera tests");
}

void slow_open_init(SlowOpen*) {}

// The cameras plugged in, and the provider while a monitor runs it; GStreamer calls the
// provider from its own threads.
std::mutex camerasMutex;
GList* plugged = nullptr; // FakeCameraDevice, one reference each
GstDeviceProvider* started = nullptr;
GList* pluggedOnStart = nullptr; // FakeCameraDevice, one reference each

GstElement* CreateElement(GstDevice* device, const gchar* name) {
    auto* camera = reinterpret_cast<FakeCameraDevice*>(device);
    const TGstCaps caps(gst_device_get_caps(device), TRefMode::HasRef);
    const TGString offered(gst_caps_to_string(caps.get()));
    const TGString description(
        g_strdup_printf("%s ! capsfilter caps=\"%s\"", camera->source, offered.get()));
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.get(), TRUE, &error);
    const TGError failed(error);
    if (bin && name)
        gst_object_set_name(GST_OBJECT(bin), name);
    return bin;
}

void fake_camera_device_finalize(GObject* object) {
    g_free(reinterpret_cast<FakeCameraDevice*>(object)->source);
    G_OBJECT_CLASS(fake_camera_device_parent_class)->finalize(object);
}

void fake_camera_device_class_init(FakeCameraDeviceClass* klass) {
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
    G_OBJECT_CLASS(klass)->finalize = fake_camera_device_finalize;
}

void fake_camera_device_init(FakeCameraDevice*) {}

thread_local int probes = 0;

GList* Probe(GstDeviceProvider*) {
    ++probes;
    std::lock_guard lock(camerasMutex);
    return g_list_copy_deep(
        plugged, [](gconstpointer device, gpointer) { return gst_object_ref(gpointer(device)); },
        nullptr);
}

gboolean Start(GstDeviceProvider* provider) {
    std::lock_guard lock(camerasMutex);
    started = provider;
    plugged = g_list_concat(plugged, std::exchange(pluggedOnStart, nullptr));
    for (GList* item = plugged; item; item = item->next)
        gst_device_provider_device_add(provider, GST_DEVICE(gst_object_ref(item->data)));
    return TRUE;
}

void Stop(GstDeviceProvider*) {
    std::lock_guard lock(camerasMutex);
    started = nullptr;
}

void fake_camera_provider_class_init(FakeCameraProviderClass* klass) {
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = Probe;
    provider->start = Start;
    provider->stop = Stop;
    gst_device_provider_class_set_static_metadata(provider, "Test cameras", "Source/Video",
                                                  "Cameras of a test", "lanye-camera tests");
}

void fake_camera_provider_init(FakeCameraProvider*) {}

bool IsOurs(GstPluginFeature* feature) {
    return g_str_equal(gst_plugin_feature_get_name(feature), providerName);
}

} // namespace

namespace FakeCameras {

void Register(GstPlugin* plugin) {
    static std::once_flag once;
    std::call_once(once, [plugin] {
        gst_element_register(plugin, slowOpenName, GST_RANK_NONE, slow_open_get_type());
        gst_device_provider_register(plugin, providerName, GST_RANK_PRIMARY,
                                     fake_camera_provider_get_type());
        const TGstPluginFeatureList factories(
            gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE));
        for (GList* item = factories.get(); item; item = item->next)
            if (!IsOurs(GST_PLUGIN_FEATURE(item->data)))
                gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(item->data), GST_RANK_NONE);
    });
}

QStringList OtherProviders() {
    QStringList names;
    GstRegistry* registry = gst_registry_get();
    const TGstPluginFeatureList features(
        gst_registry_get_feature_list(registry, GST_TYPE_DEVICE_PROVIDER_FACTORY));
    for (GList* item = features.get(); item; item = item->next)
        if (!IsOurs(GST_PLUGIN_FEATURE(item->data)))
            names << QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(item->data)));
    return names;
}

TGstDevice Device(const TFakeCamera& camera) {
    const TGstCaps caps(gst_caps_from_string(camera.Caps.constData()), TRefMode::HasRef);
    const TGstStructure properties(gst_structure_new_empty("properties"));
    if (!camera.Path.isEmpty())
        gst_structure_set(properties.get(), "api.v4l2.path", G_TYPE_STRING,
                          camera.Path.toUtf8().constData(), nullptr);
    for (auto property = camera.Properties.begin(); property != camera.Properties.end(); ++property)
        gst_structure_set(properties.get(), property.key().toUtf8().constData(), G_TYPE_STRING,
                          property.value().toUtf8().constData(), nullptr);
    auto* device = static_cast<FakeCameraDevice*>(
        g_object_new(fake_camera_device_get_type(), "display-name",
                     camera.Name.toUtf8().constData(), "device-class", "Video/Source", "caps",
                     caps.get(), "properties", properties.get(), nullptr));
    device->source = g_strdup(camera.Source.toUtf8().constData());
    return TGstDevice(GST_DEVICE(device), TRefMode::NeedsRef);
}

void Plug(const TFakeCamera& camera) {
    const TGstDevice device = Device(camera);
    std::lock_guard lock(camerasMutex);
    plugged = g_list_append(plugged, gst_object_ref(device.get()));
    if (started)
        gst_device_provider_device_add(started, GST_DEVICE(gst_object_ref(device.get())));
}

void PlugOnStart(const TFakeCamera& camera) {
    const TGstDevice device = Device(camera);
    std::lock_guard lock(camerasMutex);
    pluggedOnStart = g_list_append(pluggedOnStart, gst_object_ref(device.get()));
}

void Unplug(const QString& name, int nth) {
    std::lock_guard lock(camerasMutex);
    for (GList* item = plugged; item; item = item->next) {
        GstDevice* camera = GST_DEVICE(item->data);
        const TGString displayName(gst_device_get_display_name(camera));
        if (name != QString::fromUtf8(displayName.get()) || nth-- > 0)
            continue;
        const TGstDevice device(camera, TRefMode::HasRef); // the list's reference
        if (started)
            gst_device_provider_device_remove(started, device.get());
        plugged = g_list_delete_link(plugged, item);
        return;
    }
}

void UnplugAll() {
    QStringList names;
    {
        std::lock_guard lock(camerasMutex);
        for (GList* item = plugged; item; item = item->next)
            names << QString::fromUtf8(
                TGString(gst_device_get_display_name(GST_DEVICE(item->data))).get());
    }
    for (const QString& name : names)
        Unplug(name);
}

int ProbesOnThisThread() {
    return probes;
}

int PluggedCount() {
    std::lock_guard lock(camerasMutex);
    return int(g_list_length(plugged));
}

void EndStalls() {
    std::lock_guard lock(stallMutex);
    ++stallRound;
    stallsEnded.notify_all();
}

void AddToEnvironment(QProcessEnvironment& environment, const QList<TFakeCamera>& cameras,
                      const QString& pluginFolder, const QString& registryFile) {
    environment.insert(QStringLiteral("GST_REGISTRY"), registryFile);
    environment.insert(QStringLiteral("GST_PLUGIN_PATH"), pluginFolder);
    // Loaded by the program itself, not a scanner helper, so that a sanitizer build's
    // plugin loads where its runtime is.
    environment.insert(QStringLiteral("GST_REGISTRY_FORK"), QStringLiteral("no"));
    QStringList ranks;
    for (const QString& provider : OtherProviders())
        ranks << provider + QStringLiteral(":NONE");
    environment.insert(QStringLiteral("GST_PLUGIN_FEATURE_RANK"), ranks.join(QLatin1Char(',')));
    QStringList lines;
    for (const TFakeCamera& camera : cameras)
        lines << QStringList{camera.Path, camera.Name, QString::fromUtf8(camera.Caps),
                             camera.Source}
                     .join(QLatin1Char('\t'));
    environment.insert(QStringLiteral("LANYE_FAKE_CAMERAS"), lines.join(QLatin1Char('\n')));
}

} // namespace FakeCameras
