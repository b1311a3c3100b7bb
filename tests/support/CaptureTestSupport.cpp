#include "CaptureTestSupport.h"

#include "CameraWatch.h"
#include "CaptureDrivers.h"
#include "support/FakeCameras.h"

#include <QFile>
#include <QMutex>
#include <QTest>
#include <utility>

const QString goodDriver = QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                                          "video/x-raw,width=640,height=480,framerate=30/1");

void UseDriver(const QString& description) {
    SetCaptureDriversSeam([description] {
        if (description.isEmpty())
            return TCaptureDriverList();
        return TCaptureDriverList{DescribedCaptureDriver(description)};
    });
}

bool AwaitCameraWatch() {
    return QTest::qWaitFor(
        [] {
            return int(TCameraWatch::Instance().Present().size()) == FakeCameras::PluggedCount();
        },
        10000);
}

QByteArray FileContent(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Near(QColor shown, QColor expected) {
    auto same = [](int a, int b) { return b > 127 ? a > 127 : a < 64; };
    return same(shown.red(), expected.red()) && same(shown.green(), expected.green()) &&
           same(shown.blue(), expected.blue());
}

namespace {

QMutex cameraLogMutex;
QStringList cameraWarnings;
QtMessageHandler previousHandler = nullptr;

void CollectCameraWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "lanye.camera") == 0 && type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&cameraLogMutex);
        cameraWarnings << text;
    }
    previousHandler(type, context, text);
}

} // namespace

void CollectCameraWarnings(bool on) {
    if (on && !previousHandler)
        previousHandler = qInstallMessageHandler(CollectCameraWarning);
    else if (!on && previousHandler)
        qInstallMessageHandler(std::exchange(previousHandler, nullptr));
}

QStringList CameraWarnings() {
    QMutexLocker lock(&cameraLogMutex);
    return cameraWarnings;
}

void ClearCameraWarnings() {
    QMutexLocker lock(&cameraLogMutex);
    cameraWarnings.clear();
}
