#pragma once

#include "CameraChoice.h"

#include <QString>
#include <QStringList>
#include <vector>

// The state of one connection of the capture window: whether its camera is connecting,
// live, lost (and why) or gone. The connect attempt, the pipeline and the camera watch tell
// it what they see, in whatever order their news comes; it says what the window is to do.
// Plain data: it knows no widget, no thread and no device.
class TCameraConnection {
public:
    enum class TStatus {
        Idle,
        Connecting,
        NoPicture, // still connecting, and no frame for a while
        Live,
        NoCamera,
        OpenFailed,
        MissingElement,
        Lost
    };

    // Why the camera failed, as far as the window tells it apart. Spoilt: the camera
    // answers, but none of its frames decodes whole.
    enum class TFailure { Device, MissingElement, Spoilt };

    // Whether to ask for the camera to show anew, that is connect again (the window's
    // "camera arrived" callback): not at all, only if the window still has no picture when
    // it comes to it, or also while it has one.
    enum class TAsk { Nothing, WhileWithoutPicture, Anyway };

    struct TDecision {
        bool Release = false; // let go of the attempt and the pipeline
        TAsk Ask = TAsk::Nothing;
    };

    // The window starts connecting, or stops.
    void Connect();
    void Disconnect();

    // What the attempt tells: the keys of the cameras it found (before it chose), the camera
    // it chose (present: the cameras the watch knows of), and that it found none or could
    // not open its camera. An attempt that opened its camera hands the pipeline over and
    // tells nothing more.
    TDecision Listed(const QStringList& keys);
    TDecision Chosen(const QString& key, const std::vector<TFoundCamera>& present);
    TDecision NotFound();
    TDecision OpenFailed(TFailure failure);

    // What the window sees of the pipeline.
    void FirstFrame();
    void NoPictureYet();
    TDecision StreamFailed(TFailure failure);

    // What the camera watch tells; present: its cameras, after the change.
    TDecision CameraAdded(const QString& key, const std::vector<TFoundCamera>& present);
    TDecision CameraRemoved(const QString& key, const std::vector<TFoundCamera>& present);
    // The watch has started: present is what it found, cameras plugged in while it started
    // among them, which nobody was told of one by one.
    TDecision WatchStarted(const std::vector<TFoundCamera>& present);

    TStatus Status() const { return FStatus; }
    // The key of the camera shown or being connected; empty when there is none, or while
    // the attempt has not yet said which camera it connects.
    QString Key() const;
    // Connecting goes on and no frame has come yet.
    bool Connecting() const;
    // The window has no picture and was not told to stop: a camera that comes is welcome.
    bool WantsCamera() const;

private:
    static TStatus StatusOf(TFailure failure, TStatus deviceStatus);
    TDecision Failed(TStatus status);
    // The camera of this connection is gone: it is lost, and another present one stands in.
    TDecision Gone(const std::vector<TFoundCamera>& present);
    TDecision CompareWithStart();
    bool Running() const; // the attempt or the pipeline runs, and has not failed

    TStatus FStatus = TStatus::Idle;
    // The camera of the attempt, and then of the pipeline. Kept after it failed until the
    // watch tells that it was unplugged, so that the removal that follows a failure is
    // still recognised.
    QString FKey;
    // Cameras unplugged while the attempt had not yet said which it connects.
    QStringList FGoneWhileChoosing;
    // The cameras the attempt found, once it has listed them; the watch's cameras once it
    // has started, until compared with those.
    bool FListed = false;
    QStringList FSeen;
    bool FStartHeard = false;
    std::vector<TFoundCamera> FStartPresent;
};
