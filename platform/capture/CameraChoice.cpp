/*
 * Ranks the found cameras so that the first index returned is the one to show, driver 0. Two
 * process-wide strings, the preferred camera and the key of the one shown first, steer the ranking
 * and are reached under one mutex. Order ranks from its arguments alone; Cameras, Choose,
 * ComesFirst and WorthConnecting feed it those strings, so they agree as long as the strings and
 * the list stay the same.
 */
#include "CameraChoice.h"

#include "CaptureLog.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace {

// Held only while a string is copied, set or cleared; ranking works on the copies, so the lock is
// not kept during sorting or logging.
QMutex preferredMutex;
QString preferredCamera;
QString shownFirstCamera;

// "/dev/video10" after "/dev/video2".
bool PathLess(const QString& a, const QString& b) {
    // The first group is lazy so that the second takes the whole trailing number: "/dev/video10"
    // splits into "/dev/video" and "10", where a greedy group would leave just "0".
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    const auto ma = trailingNumber.match(a);
    const auto mb = trailingNumber.match(b);
    if (ma.hasMatch() && mb.hasMatch() && ma.captured(1) == mb.captured(1))
        return ma.captured(2).toULongLong() < mb.captured(2).toULongLong();
    // Paths with different prefixes, or without a trailing number, fall back to plain string
    // order.
    return a < b;
}

QString Described(const TCamera& camera) {
    return QStringLiteral("%1 \"%2\" (%3, key %4)")
        .arg(camera.Path.isEmpty() ? QStringLiteral("-") : camera.Path, camera.Name,
             camera.Colour ? QStringLiteral("colour") : QStringLiteral("no colour"), camera.Key);
}

void LogChoice(const std::vector<TFoundCamera>& found, const std::vector<int>& order,
               const QString& preferred, const QString& shownFirst) {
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
    else if (!shownFirst.isEmpty() && first.Key == shownFirst)
        why = QStringLiteral("it was shown first");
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
    // Starts a new round: the next camera shown takes this place, even if another held it before.
    shownFirstCamera.clear();
}

QString TCameraChoice::Preferred() {
    QMutexLocker lock(&preferredMutex);
    return preferredCamera;
}

void TCameraChoice::Shown(const QString& key) {
    QMutexLocker lock(&preferredMutex);
    if (shownFirstCamera.isEmpty())
        shownFirstCamera = key;
}

QString TCameraChoice::ShownFirst() {
    QMutexLocker lock(&preferredMutex);
    return shownFirstCamera;
}

std::vector<TCamera> TCameraChoice::Cameras(const std::vector<TFoundCamera>& found) {
    std::vector<TCamera> cameras;
    for (int index : Order(found, Preferred(), ShownFirst()))
        cameras.push_back(found[index].Camera);
    return cameras;
}

bool TCameraChoice::Names(const QString& camera, const TCamera& candidate) {
    // A camera without a V4L2 device has an empty Path, so an empty preference would match it but
    // for this first test.
    return !camera.isEmpty() &&
           (candidate.Key == camera || candidate.Path == camera || candidate.Name == camera);
}

std::vector<int> TCameraChoice::Order(const std::vector<TFoundCamera>& found,
                                      const QString& preferred, const QString& shownFirst) {
    std::vector<int> v4l2;
    std::vector<int> others;
    for (int i = 0; i < int(found.size()); ++i)
        (found[i].Camera.Path.isEmpty() ? others : v4l2).push_back(i);
    std::stable_sort(v4l2.begin(), v4l2.end(), [&](int a, int b) {
        if (found[a].Camera.Path != found[b].Camera.Path)
            return PathLess(found[a].Camera.Path, found[b].Camera.Path);
        // For one path the direct find sorts ahead, so the key filter below keeps it and drops a
        // later duplicate of the same key.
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
    // Moves the first match to the front and shifts those before it back by one: {2, 0, 1} with a
    // match on 1 becomes {1, 2, 0}. Without a match the rotation changes nothing.
    const auto toFront = [&](const auto& is) {
        const auto at = std::find_if(order.begin(), order.end(), is);
        std::rotate(order.begin(), at, at == order.end() ? at : std::next(at));
    };
    toFront([&](int i) { return !shownFirst.isEmpty() && found[i].Camera.Key == shownFirst; });
    // Moved last, the preferred camera ends up ahead of the one shown first.
    toFront([&](int i) { return Names(preferred, found[i].Camera); });
    return order;
}

std::vector<int> TCameraChoice::Choose(const std::vector<TFoundCamera>& found) {
    const QString preferred = Preferred();
    const QString shownFirst = ShownFirst();
    std::vector<int> order = Order(found, preferred, shownFirst);
    LogChoice(found, order, preferred, shownFirst);
    return order;
}

bool TCameraChoice::ComesFirst(const QString& key, const std::vector<TFoundCamera>& present) {
    const std::vector<int> order = Order(present, Preferred(), ShownFirst());
    return !order.empty() && present[order.front()].Camera.Key == key;
}

bool TCameraChoice::WorthConnecting(const QString& arrived, const QString& connecting,
                                    const std::vector<TFoundCamera>& present) {
    const QString preferred = Preferred();
    const std::vector<int> order = Order(present, preferred, ShownFirst());
    const auto place = [&](const QString& key) {
        return std::find_if(order.begin(), order.end(),
                            [&](int i) { return present[i].Camera.Key == key; });
    };
    const auto arrivedAt = place(arrived);
    if (arrivedAt == order.end())
        return false;
    // An earlier place means a higher rank. A connecting camera that is no longer present gets the
    // end position, which is past arrivedAt, so it does not hold the newcomer back; the same key
    // on both sides does.
    if (!connecting.isEmpty() && place(connecting) <= arrivedAt)
        return false;
    const bool preferredPresent = std::any_of(present.begin(), present.end(), [&](auto& found) {
        return Names(preferred, found.Camera);
    });
    return !preferredPresent || Names(preferred, present[*arrivedAt].Camera);
}
