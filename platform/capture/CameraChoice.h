#pragma once

#include <QString>
#include <vector>

// A camera as the program lists it.
struct TCamera {
    // What tells it from every other camera while it is plugged in: its V4L2 device path;
    // without one, a unique name its provider gives it (a media server's node name); without
    // that, its name and a number of this process.
    QString Key;
    QString Name;
    QString Path; // its V4L2 device path; empty when it has none
    // Whether it can be shown in colour; grey-only (infrared) and raw Bayer cameras cannot.
    bool Colour = true;
};

// A camera as the device monitor tells of it.
struct TFoundCamera {
    TCamera Camera;
    // Whether the V4L2 provider itself found it, rather than a media server such as
    // PipeWire that offers the same device.
    bool Direct = false;
};

// Which camera the capture window shows: the order in which cameras become drivers and the
// preferred camera. It only chooses among cameras it is given; listing them is
// CaptureDrivers' (DescribeCamera) and the camera watch's. Everything here is safe from any
// thread.
class TCameraChoice {
public:
    // The camera to put first whenever it is present: a key, a device path or a name as
    // listed; empty: none. The next connect takes it. It forgets the camera shown first.
    static void SetPreferred(const QString& camera);
    static QString Preferred();

    // A camera's picture is shown (its key). The first shown since the preferred camera was
    // set is the one that others stand in for while it is missing: it comes first whenever it
    // is present and the preferred camera is not.
    static void Shown(const QString& key);
    static QString ShownFirst();

    // The found cameras in the program's order, driver 0 first (see CaptureDrivers()), each
    // key once.
    static std::vector<TCamera> Cameras(const std::vector<TFoundCamera>& found);

    // Whether `camera` (a key, a device path or a name) names this one.
    static bool Names(const QString& camera, const TCamera& candidate);

    // The order in which found cameras become drivers: the preferred camera first when
    // present, else the camera shown first (a key) when present; then the cameras that show
    // colour before grey-only and Bayer-only ones; within each, V4L2 devices first by device
    // path (numbers in paths compared as numbers), then the others in the order found. A key
    // is listed once, as the V4L2 provider found it where it did. Returns indexes into found.
    static std::vector<int> Order(const std::vector<TFoundCamera>& found, const QString& preferred,
                                  const QString& shownFirst = {});
    // The same with the preferred camera and the camera shown first, saying in the camera log
    // what it chose and why.
    static std::vector<int> Choose(const std::vector<TFoundCamera>& found);

    // Whether the camera of key comes first among those present, as driver 0.
    static bool ComesFirst(const QString& key, const std::vector<TFoundCamera>& present);

    // Whether the camera of key arrived, just plugged in while the window has no picture,
    // is worth a new connect: it is the preferred camera, or the preferred camera is not
    // present; and it comes before the camera of key connecting, if one is being connected.
    static bool WorthConnecting(const QString& arrived, const QString& connecting,
                                const std::vector<TFoundCamera>& present);
};
