#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>
#include <utility>

// Owning handles for GStreamer and GLib objects, in the manner of Qt Multimedia's GStreamer
// backend: a handle holds one reference and gives it back when it goes, so that no code
// outside this file releases an object by hand.

// Whether a handle adopts a reference the caller already owns (the result of a "new",
// "make", "get_by_name" or "pull" call) or takes a reference of its own.
enum class TRefMode { HasRef, NeedsRef };

template <class T, class Traits> class TGstHandle {
public:
    TGstHandle() = default;
    TGstHandle(T* object, TRefMode mode) : FObject(object) {
        if (FObject && mode == TRefMode::NeedsRef)
            Traits::Ref(FObject);
    }
    ~TGstHandle() { reset(); }

    TGstHandle(const TGstHandle& other) : TGstHandle(other.FObject, TRefMode::NeedsRef) {}
    TGstHandle(TGstHandle&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    TGstHandle& operator=(TGstHandle other) noexcept {
        std::swap(FObject, other.FObject);
        return *this;
    }

    T* get() const { return FObject; }
    explicit operator bool() const { return FObject != nullptr; }
    // Hands the reference to the caller, for a call that takes ownership of it.
    [[nodiscard]] T* release() { return std::exchange(FObject, nullptr); }
    void reset() {
        if (T* object = std::exchange(FObject, nullptr))
            Traits::Unref(object);
    }

private:
    T* FObject = nullptr;
};

namespace GstHandleTraits {

// GstObject descendants. A new element is floating: taking it sinks the floating
// reference, so that the handle owns it whether or not a bin takes it later.
template <class T> struct Object {
    static void Ref(T* object) { gst_object_ref_sink(object); }
    static void Unref(T* object) { gst_object_unref(object); }
};
struct Caps {
    static void Ref(GstCaps* caps) { gst_caps_ref(caps); }
    static void Unref(GstCaps* caps) { gst_caps_unref(caps); }
};
struct Buffer {
    static void Ref(GstBuffer* buffer) { gst_buffer_ref(buffer); }
    static void Unref(GstBuffer* buffer) { gst_buffer_unref(buffer); }
};
struct Sample {
    static void Ref(GstSample* sample) { gst_sample_ref(sample); }
    static void Unref(GstSample* sample) { gst_sample_unref(sample); }
};
struct Message {
    static void Ref(GstMessage* message) { gst_message_ref(message); }
    static void Unref(GstMessage* message) { gst_message_unref(message); }
};

} // namespace GstHandleTraits

using TGstElement = TGstHandle<GstElement, GstHandleTraits::Object<GstElement>>;
using TGstPad = TGstHandle<GstPad, GstHandleTraits::Object<GstPad>>;
using TGstBus = TGstHandle<GstBus, GstHandleTraits::Object<GstBus>>;
using TGstDevice = TGstHandle<GstDevice, GstHandleTraits::Object<GstDevice>>;
using TGstDeviceMonitor = TGstHandle<GstDeviceMonitor, GstHandleTraits::Object<GstDeviceMonitor>>;
using TGstCaps = TGstHandle<GstCaps, GstHandleTraits::Caps>;
using TGstBuffer = TGstHandle<GstBuffer, GstHandleTraits::Buffer>;
using TGstSample = TGstHandle<GstSample, GstHandleTraits::Sample>;
using TGstMessage = TGstHandle<GstMessage, GstHandleTraits::Message>;

// Memory that GLib hands over: strings to g_free, errors to g_error_free, the structure
// of a caps description to gst_structure_free, a video converter to its own free.
struct TGFree {
    void operator()(void* memory) const { g_free(memory); }
};
struct TGErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TGstStructureFree {
    void operator()(GstStructure* structure) const { gst_structure_free(structure); }
};
struct TGstVideoConverterFree {
    void operator()(GstVideoConverter* converter) const { gst_video_converter_free(converter); }
};
using TGString = std::unique_ptr<gchar, TGFree>;
using TGError = std::unique_ptr<GError, TGErrorFree>;
using TGstStructure = std::unique_ptr<GstStructure, TGstStructureFree>;
using TGstVideoConverter = std::unique_ptr<GstVideoConverter, TGstVideoConverterFree>;

// A list of devices as gst_device_monitor_get_devices returns it: each device and the
// list itself released together.
struct TGstDeviceListFree {
    void operator()(GList* list) const { g_list_free_full(list, gst_object_unref); }
};
using TGstDeviceList = std::unique_ptr<GList, TGstDeviceListFree>;

// A list of plugin features as the registry hands it out, features and list together.
struct TGstPluginFeatureListFree {
    void operator()(GList* list) const { gst_plugin_feature_list_free(list); }
};
using TGstPluginFeatureList = std::unique_ptr<GList, TGstPluginFeatureListFree>;
