#pragma once

#include "CameraChoice.h"
#include "GstHandles.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;
class TMailbox;

// Cameras plugged in and out while the program runs, as GStreamer's device monitor reports
// them. The monitor starts on a thread of its own, since starting asks every device; its
// bus is read on the GUI thread, where the signals are emitted.
class TCameraWatch : public QObject {
    Q_OBJECT
public:
    // The one watch of the process, started on first use from the GUI thread; it lives as
    // long as the application object.
    static TCameraWatch& Instance();

    // The cameras plugged in, as far as the monitor has told, in the order found; none
    // before it has started.
    std::vector<TFoundCamera> Present() const;
    bool HasStarted() const { return !FStarting; }

signals:
    // The monitor has started (or failed to, and the cameras were listed once): Present()
    // now holds what it found. The cameras found then, also those plugged in while it
    // started, are not told of one by one: whoever listed cameras before compares.
    void Started();
    // key: the camera's TCamera::Key. A camera that two providers offer (V4L2 and a media
    // server) comes with the first and goes with the last.
    void CameraAdded(const QString& key);
    void CameraRemoved(const QString& key);

private:
    struct TPlugged {
        TGstDevice Device;
        TFoundCamera Found;
    };

    explicit TCameraWatch(QObject* application);
    ~TCameraWatch() override;

    void StartFinished(bool started, const std::vector<TGstDevice>& found);
    void ReadBus();
    void Added(GstDevice* device, bool tell);
    void Removed(GstDevice* device, bool tell);
    bool Plugged(GstDevice* device) const;
    bool PluggedKey(const QString& key) const;

    GstDeviceMonitor* const FMonitor;
    const TGstBus FBus;
    const std::shared_ptr<TMailbox> FMailbox;
    QSocketNotifier* const FBusReady;
    bool FStarting = true;
    bool FStarted = false;
    std::vector<TPlugged> FPlugged;
    // Devices unplugged while starting, which the start's own list may still hold.
    std::vector<TGstDevice> FGoneWhileStarting;
};
