#include "CameraChoice.h"

#include "CaptureDrivers.h"
#include "CaptureFormat.h"
#include "CaptureLog.h"
#include "GstHandles.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <set>

namespace {

QMutex preferredMutex;
QString preferredCamera;

// Properties by which a provider tells its devices apart while they are plugged in, the
// lasting ones first: a media server's node name and object path, then its serial number.
constexpr const char* uniqueProperties[] = {"node.name", "object.path", "object.serial"};

QString StructureText(const GstStructure* structure, const char* field) {
    const GValue* value = structure ? gst_structure_get_value(structure, field) : nullptr;
    if (!value)
        return {};
    if (G_VALUE_HOLDS_STRING(value))
        return QString::fromUtf8(g_value_get_string(value));
    const TGString text(gst_value_serialize(value));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// The name with a number that this process gives the device object once, for a device
// whose provider tells nothing unique of it: the object stays the same while the device
// is plugged in and the monitor runs.
QString NumberedName(GstDevice* device, const QString& name) {
    static std::mutex mutex;
    static quintptr last = 0;
    static const GQuark numberQuark = g_quark_from_static_string("lanye-camera-number");
    std::lock_guard lock(mutex);
    auto number = quintptr(g_object_get_qdata(G_OBJECT(device), numberQuark));
    if (!number) {
        number = ++last;
        g_object_set_qdata(G_OBJECT(device), numberQuark, gpointer(number));
    }
    return QStringLiteral("%1 #%2").arg(name).arg(number);
}

bool FoundByV4l2Provider(GstDevice* device) {
    return g_str_equal(G_OBJECT_TYPE_NAME(device), "GstV4l2Device");
}

// "/dev/video10" after "/dev/video2".
bool PathLess(const QString& a, const QString& b) {
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    const auto ma = trailingNumber.match(a);
    const auto mb = trailingNumber.match(b);
    if (ma.hasMatch() && mb.hasMatch() && ma.captured(1) == mb.captured(1))
        return ma.captured(2).toULongLong() < mb.captured(2).toULongLong();
    return a < b;
}

QString Described(const TCamera& camera) {
    return QStringLiteral("%1 \"%2\" (%3, key %4)")
        .arg(camera.Path.isEmpty() ? QStringLiteral("-") : camera.Path, camera.Name,
             camera.Colour ? QStringLiteral("colour") : QStringLiteral("no colour"), camera.Key);
}

void LogChoice(const std::vector<TFoundCamera>& found, const std::vector<int>& order,
               const QString& preferred) {
    for (const TFoundCamera& camera : found)
        qCDebug(lcCamera).noquote() << "found camera" << Described(camera.Camera);
    if (order.empty()) {
        qCDebug(lcCamera) << "no camera found";
        return;
    }
    const TCamera& first = found[order.front()].Camera;
    const bool named = TCameraChoice::Names(preferred, first);
    QString why;
    if (named)
        why = QStringLiteral("it is the preferred camera");
    else if (first.Colour)
        why = QStringLiteral("it is the first that shows colour");
    else
        why = QStringLiteral("no camera shows colour");
    if (!preferred.isEmpty() && !named)
        why += QStringLiteral("; the preferred camera \"%1\" is not present").arg(preferred);
    qCDebug(lcCamera).noquote() << "camera 0:" << Described(first) << "because" << why;
}

} // namespace

void TCameraChoice::SetPreferred(const QString& camera) {
    QMutexLocker lock(&preferredMutex);
    preferredCamera = camera;
}

QString TCameraChoice::Preferred() {
    QMutexLocker lock(&preferredMutex);
    return preferredCamera;
}

std::vector<TCamera> TCameraChoice::Cameras() {
    std::vector<TCamera> cameras;
    for (const TCaptureDriver& driver : CaptureDrivers())
        cameras.push_back({driver.Key, driver.Name, driver.Path, driver.Colour});
    return cameras;
}

bool TCameraChoice::Names(const QString& camera, const TCamera& candidate) {
    return !camera.isEmpty() &&
           (candidate.Key == camera || candidate.Path == camera || candidate.Name == camera);
}

std::vector<int> TCameraChoice::Order(const std::vector<TFoundCamera>& found,
                                      const QString& preferred) {
    std::vector<int> v4l2;
    std::vector<int> others;
    for (int i = 0; i < int(found.size()); ++i)
        (found[i].Camera.Path.isEmpty() ? others : v4l2).push_back(i);
    std::stable_sort(v4l2.begin(), v4l2.end(), [&](int a, int b) {
        if (found[a].Camera.Path != found[b].Camera.Path)
            return PathLess(found[a].Camera.Path, found[b].Camera.Path);
        return found[a].Direct && !found[b].Direct;
    });
    std::vector<int> order;
    std::set<QString> keys;
    for (const std::vector<int>* kind : {&v4l2, &others})
        for (int i : *kind)
            if (keys.insert(found[i].Camera.Key).second)
                order.push_back(i);
    std::stable_partition(order.begin(), order.end(),
                          [&](int i) { return found[i].Camera.Colour; });
    const auto named = std::find_if(order.begin(), order.end(),
                                    [&](int i) { return Names(preferred, found[i].Camera); });
    std::rotate(order.begin(), named, named == order.end() ? named : std::next(named));
    return order;
}

std::vector<int> TCameraChoice::Choose(const std::vector<TFoundCamera>& found) {
    const QString preferred = Preferred();
    std::vector<int> order = Order(found, preferred);
    LogChoice(found, order, preferred);
    return order;
}

bool TCameraChoice::WorthConnecting(const QString& arrived, const QString& connecting,
                                    const std::vector<TFoundCamera>& present) {
    const QString preferred = Preferred();
    const std::vector<int> order = Order(present, preferred);
    const auto place = [&](const QString& key) {
        return std::find_if(order.begin(), order.end(),
                            [&](int i) { return present[i].Camera.Key == key; });
    };
    const auto arrivedAt = place(arrived);
    if (arrivedAt == order.end())
        return false;
    if (!connecting.isEmpty() && place(connecting) <= arrivedAt)
        return false;
    const bool preferredPresent = std::any_of(present.begin(), present.end(), [&](auto& found) {
        return Names(preferred, found.Camera);
    });
    return !preferredPresent || Names(preferred, present[*arrivedAt].Camera);
}

TFoundCamera TCameraChoice::Describe(GstDevice* device) {
    const bool direct = FoundByV4l2Provider(device);
    const TGstStructure properties(gst_device_get_properties(device));
    const TGString displayName(gst_device_get_display_name(device));
    const TGstCaps caps(gst_device_get_caps(device), TRefMode::HasRef);
    TFoundCamera found;
    found.Direct = direct;
    TCamera& camera = found.Camera;
    camera.Name = QString::fromUtf8(displayName.get());
    camera.Path = StructureText(properties.get(), direct ? "device.path" : "api.v4l2.path");
    camera.Colour = ShowsColour(caps.get());
    camera.Key = camera.Path;
    for (const char* property : uniqueProperties)
        if (camera.Key.isEmpty())
            camera.Key = StructureText(properties.get(), property);
    if (camera.Key.isEmpty())
        camera.Key = NumberedName(device, camera.Name);
    return found;
}
