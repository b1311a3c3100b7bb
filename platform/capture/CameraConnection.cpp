#include "CameraConnection.h"

#include <algorithm>

namespace {

using TDecision = TCameraConnection::TDecision;
using TAsk = TCameraConnection::TAsk;

// The stronger of two asks, where news of several cameras comes at once.
TDecision Join(TDecision a, TDecision b) {
    return {a.Release || b.Release, std::max(a.Ask, b.Ask)};
}

} // namespace

void TCameraConnection::Connect() {
    *this = TCameraConnection();
    FStatus = TStatus::Connecting;
}

void TCameraConnection::Disconnect() {
    *this = TCameraConnection();
}

bool TCameraConnection::Running() const {
    return FStatus == TStatus::Connecting || FStatus == TStatus::NoPicture ||
           FStatus == TStatus::Live;
}

bool TCameraConnection::Connecting() const {
    return FStatus == TStatus::Connecting || FStatus == TStatus::NoPicture;
}

bool TCameraConnection::WantsCamera() const {
    return FStatus != TStatus::Idle && FStatus != TStatus::Live;
}

QString TCameraConnection::Key() const {
    return Running() ? FKey : QString();
}

TDecision TCameraConnection::Listed(const QStringList& keys) {
    if (!Connecting())
        return {};
    FListed = true;
    FSeen = keys;
    return FStartHeard ? CompareWithStart() : TDecision{};
}

TDecision TCameraConnection::Chosen(const QString& key, const std::vector<TFoundCamera>& present) {
    if (!Connecting())
        return {};
    FKey = key;
    const bool gone = FGoneWhileChoosing.contains(key);
    FGoneWhileChoosing.clear();
    return gone ? Gone(present) : TDecision{};
}

TDecision TCameraConnection::NotFound() {
    if (!Connecting())
        return {};
    FKey.clear();
    FStatus = TStatus::NoCamera;
    return {true, TAsk::Nothing};
}

TDecision TCameraConnection::OpenFailed(TFailure failure) {
    if (!Connecting())
        return {};
    return Failed(StatusOf(failure, TStatus::OpenFailed));
}

void TCameraConnection::FirstFrame() {
    if (!Connecting())
        return;
    FStatus = TStatus::Live;
    TCameraChoice::Shown(FKey);
}

void TCameraConnection::NoPictureYet() {
    if (FStatus == TStatus::Connecting)
        FStatus = TStatus::NoPicture;
}

TDecision TCameraConnection::StreamFailed(TFailure failure) {
    if (!Running())
        return {};
    return Failed(
        StatusOf(failure, FStatus == TStatus::Live ? TStatus::Lost : TStatus::OpenFailed));
}

// A camera whose frames come spoilt has opened: it counts as lost, also before its first
// frame.
TCameraConnection::TStatus TCameraConnection::StatusOf(TFailure failure, TStatus deviceStatus) {
    switch (failure) {
    case TFailure::MissingElement:
        return TStatus::MissingElement;
    case TFailure::Spoilt:
        return TStatus::Lost;
    case TFailure::Device:
        break;
    }
    return deviceStatus;
}

// The key stays: the removal that may follow is this camera's.
TDecision TCameraConnection::Failed(TStatus status) {
    FStatus = status;
    return {true, TAsk::Nothing};
}

TDecision TCameraConnection::Gone(const std::vector<TFoundCamera>& present) {
    FStatus = TStatus::Lost;
    FKey.clear();
    return {true, present.empty() ? TAsk::Nothing : TAsk::WhileWithoutPicture};
}

TDecision TCameraConnection::CameraRemoved(const QString& key,
                                           const std::vector<TFoundCamera>& present) {
    if (Connecting() && FKey.isEmpty()) {
        FGoneWhileChoosing << key;
        return {};
    }
    // Also after this camera failed: the failure may well be the unplugging, told first.
    if (key.isEmpty() || key != FKey || FStatus == TStatus::Idle)
        return {};
    return Gone(present);
}

TDecision TCameraConnection::CameraAdded(const QString& key,
                                         const std::vector<TFoundCamera>& present) {
    FGoneWhileChoosing.removeAll(key);
    if (FListed && !FSeen.contains(key))
        FSeen << key;
    // The preferred camera, or without one the camera shown first, plugged in again while
    // another stands in for it.
    const bool firstBack =
        FStatus == TStatus::Live && key != FKey && TCameraChoice::ComesFirst(key, present);
    if ((!WantsCamera() && !firstBack) || !TCameraChoice::WorthConnecting(key, Key(), present))
        return {};
    return {false, firstBack ? TAsk::Anyway : TAsk::WhileWithoutPicture};
}

TDecision TCameraConnection::WatchStarted(const std::vector<TFoundCamera>& present) {
    if (FStatus == TStatus::Idle)
        return {};
    FStartHeard = true;
    FStartPresent = present;
    return FListed ? CompareWithStart() : TDecision{};
}

// A camera that the watch found on starting but the attempt did not was plugged in
// meanwhile: it arrived. Unless the attempt listed drivers that are not the watch's cameras
// at all (stand-ins made from a pipeline description): then there is nothing to compare.
TDecision TCameraConnection::CompareWithStart() {
    FStartHeard = false;
    const std::vector<TFoundCamera> present = std::move(FStartPresent);
    FStartPresent.clear();
    const bool watchesCameras =
        FSeen.isEmpty() ||
        std::any_of(present.begin(), present.end(),
                    [&](const TFoundCamera& found) { return FSeen.contains(found.Camera.Key); });
    TDecision decision;
    if (!watchesCameras)
        return decision;
    for (const TFoundCamera& found : present)
        if (!FSeen.contains(found.Camera.Key))
            decision = Join(decision, CameraAdded(found.Camera.Key, present));
    return decision;
}
