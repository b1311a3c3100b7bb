#include "support/FakeCameras.h"

#include <QByteArray>

#include <algorithm>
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

// A camera's misbehaviour between its source and the rest (see FakeCameras.h).
struct Misbehave {
    GstElement parent;
    GstPad* sink;
    GstPad* source;
    gint trailingFF;
    gchar* trailingText;
    gint declareWidth;
    gint declareHeight;
    gint every;
    gint64 maxPixels;
    guint frames;
};
struct MisbehaveClass {
    GstElementClass parent_class;
};

GType misbehave_get_type();
G_DEFINE_TYPE(Misbehave, misbehave, GST_TYPE_ELEMENT)

constexpr const char* misbehaveName = "lanyemisbehave";

enum MisbehaveProperty {
    TrailingFF = 1,
    TrailingText,
    DeclareWidth,
    DeclareHeight,
    Every,
    MaxPixels,
};

// Writes the size into the frame's start-of-frame header, where a JPEG declares it.
void DeclareSize(GstBuffer* buffer, int width, int height) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return;
    for (gsize at = 2; at + 9 < map.size;) {
        if (map.data[at] != 0xff) {
            ++at;
            continue;
        }
        const guint8 marker = map.data[at + 1];
        const bool startOfFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            guint8* size = map.data + at + 5;
            size[0] = guint8(height >> 8);
            size[1] = guint8(height);
            size[2] = guint8(width >> 8);
            size[3] = guint8(width);
            break;
        }
        at += 2 + ((gsize(map.data[at + 2]) << 8) | map.data[at + 3]);
    }
    gst_buffer_unmap(buffer, &map);
}

void Append(GstBuffer* buffer, QByteArray bytes) {
    const gsize size = gsize(bytes.size());
    gpointer copy = g_memdup2(bytes.constData(), size);
    gst_buffer_append_memory(
        buffer, gst_memory_new_wrapped(GstMemoryFlags(0), copy, size, 0, size, copy, g_free));
}

GstFlowReturn MisbehaveChain(GstPad*, GstObject* parent, GstBuffer* buffer) {
    auto* self = reinterpret_cast<Misbehave*>(parent);
    if (++self->frames % guint(std::max(self->every, 1)) == 0) {
        buffer = gst_buffer_make_writable(buffer);
        if (self->declareWidth > 0 && self->declareHeight > 0)
            DeclareSize(buffer, self->declareWidth, self->declareHeight);
        if (self->trailingFF > 0)
            Append(buffer, QByteArray(self->trailingFF, char(0xff)));
        if (self->trailingText && *self->trailingText)
            Append(buffer, QByteArray(self->trailingText));
    }
    return gst_pad_push(self->source, buffer);
}

// A camera short of USB bandwidth fails as it starts streaming a size too large.
gboolean MisbehaveEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
    auto* self = reinterpret_cast<Misbehave*>(parent);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS && self->maxPixels > 0) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        const GstStructure* structure = gst_caps_get_structure(caps, 0);
        int width = 0;
        int height = 0;
        if (gst_structure_get_int(structure, "width", &width) &&
            gst_structure_get_int(structure, "height", &height) &&
            gint64(width) * height > self->maxPixels) {
            GST_ELEMENT_ERROR(self, RESOURCE, NO_SPACE_LEFT,
                              ("Could not start streaming %dx%d.", width, height),
                              ("No space left on device: too little USB bandwidth"));
            gst_event_unref(event);
            return FALSE;
        }
    }
    return gst_pad_event_default(pad, parent, event);
}

void MisbehaveSetProperty(GObject* object, guint id, const GValue* value, GParamSpec*) {
    auto* self = reinterpret_cast<Misbehave*>(object);
    switch (id) {
    case TrailingFF:
        self->trailingFF = g_value_get_int(value);
        break;
    case TrailingText:
        g_free(self->trailingText);
        self->trailingText = g_value_dup_string(value);
        break;
    case DeclareWidth:
        self->declareWidth = g_value_get_int(value);
        break;
    case DeclareHeight:
        self->declareHeight = g_value_get_int(value);
        break;
    case Every:
        self->every = g_value_get_int(value);
        break;
    case MaxPixels:
        self->maxPixels = g_value_get_int64(value);
        break;
    default:
        break;
    }
}

void MisbehaveGetProperty(GObject* object, guint id, GValue* value, GParamSpec*) {
    auto* self = reinterpret_cast<Misbehave*>(object);
    switch (id) {
    case TrailingFF:
        g_value_set_int(value, self->trailingFF);
        break;
    case TrailingText:
        g_value_set_string(value, self->trailingText);
        break;
    case DeclareWidth:
        g_value_set_int(value, self->declareWidth);
        break;
    case DeclareHeight:
        g_value_set_int(value, self->declareHeight);
        break;
    case Every:
        g_value_set_int(value, self->every);
        break;
    case MaxPixels:
        g_value_set_int64(value, self->maxPixels);
        break;
    default:
        break;
    }
}

void MisbehaveFinalize(GObject* object) {
    g_free(reinterpret_cast<Misbehave*>(object)->trailingText);
    G_OBJECT_CLASS(misbehave_parent_class)->finalize(object);
}

GstStaticPadTemplate misbehaveSink =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
GstStaticPadTemplate misbehaveSource =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

void misbehave_class_init(MisbehaveClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = MisbehaveSetProperty;
    object->get_property = MisbehaveGetProperty;
    object->finalize = MisbehaveFinalize;
    const auto flags = GParamFlags(G_PARAM_READWRITE);
    g_object_class_install_property(object, TrailingFF,
                                    g_param_spec_int("trailing-ff", "Trailing 0xFF",
                                                     "0xFF bytes after each frame", 0, G_MAXINT, 0,
                                                     flags));
    g_object_class_install_property(object, TrailingText,
                                    g_param_spec_string("trailing-text", "Trailing text",
                                                        "Text after each frame", nullptr, flags));
    g_object_class_install_property(object, DeclareWidth,
                                    g_param_spec_int("declare-width", "Declared width",
                                                     "Width the frame header declares", 0, 65535, 0,
                                                     flags));
    g_object_class_install_property(object, DeclareHeight,
                                    g_param_spec_int("declare-height", "Declared height",
                                                     "Height the frame header declares", 0, 65535,
                                                     0, flags));
    g_object_class_install_property(
        object, Every,
        g_param_spec_int("every", "Every", "Misbehaves on every nth frame", 1, G_MAXINT, 1, flags));
    g_object_class_install_property(object, MaxPixels,
                                    g_param_spec_int64("max-pixels", "Most pixels",
                                                       "Larger frames fail to stream; 0: none", 0,
                                                       G_MAXINT64, 0, flags));
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &misbehaveSink);
    gst_element_class_add_static_pad_template(element, &misbehaveSource);
    gst_element_class_set_static_metadata(element, "Misbehaving camera", "Filter",
                                          "Spoils frames as some cameras do", "lanye-camera tests");
}

void misbehave_init(Misbehave* self) {
    self->every = 1;
    self->sink = gst_pad_new_from_static_template(&misbehaveSink, "sink");
    gst_pad_set_chain_function(self->sink, MisbehaveChain);
    gst_pad_set_event_function(self->sink, MisbehaveEvent);
    GST_PAD_SET_PROXY_CAPS(self->sink);
    GST_PAD_SET_PROXY_ALLOCATION(self->sink);
    gst_element_add_pad(GST_ELEMENT(self), self->sink);
    self->source = gst_pad_new_from_static_template(&misbehaveSource, "src");
    GST_PAD_SET_PROXY_CAPS(self->source);
    GST_PAD_SET_PROXY_ALLOCATION(self->source);
    gst_element_add_pad(GST_ELEMENT(self), self->source);
}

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
        gst_element_register(plugin, misbehaveName, GST_RANK_NONE, misbehave_get_type());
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
