#pragma once

#include "GstHandles.h"

#include <QObject>
#include <QString>

// Cameras plugged in and out while the program runs, as GStreamer's device monitor reports
// them. The monitor tells on its own threads; the signals are emitted on the GUI thread.
class TCameraWatch : public QObject {
    Q_OBJECT
public:
    // The one watch of the process, started on first use from the GUI thread; it lives as
    // long as the application object.
    static TCameraWatch& Instance();

signals:
    // key: the camera's CameraKey().
    void CameraAdded(const QString& key);
    void CameraRemoved(const QString& key);

private:
    explicit TCameraWatch(QObject* application);
    ~TCameraWatch() override;

    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    GstDeviceMonitor* const FMonitor;
    bool FStarted = false;
};
