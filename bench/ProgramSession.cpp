/*
 * Runs the camera program inside a benchmark child. The constructor writes its choices over the
 * loaded settings and points the globals AppPath and AppConfig at them, Run blocks in the message
 * loop, and the application-wide event filter counts the capture window's paints meanwhile. The
 * destructor clears those globals and the driver seam, so sessions must not overlap.
 */
#include "ProgramSession.h"

#include "Camera.h"
#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "GStreamer.h"
#include "MemoryReuse.h"
#include "Sources.h"
#include "UntConfig.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

void StartAsMain() {
    ReuseFreedMemory();
    InitGStreamerSoon();
}

TProgramSession::TProgramSession(const TBenchSource& source, bool fullResolution,
                                 const QString& photoSize) {
    AppPath = FFolder.path() + QLatin1Char('/');
    FConfig = std::make_unique<TConfig>();
    FConfig->Load();
    FConfig->PhotoPath = FFolder.path();
    FConfig->FullResolution = fullResolution;
    if (!photoSize.isEmpty())
        FConfig->PhotoSize = photoSize;
    AppConfig = FConfig.get();

    // The seam keeps a reference, so source must outlive the session; the table entries that
    // FindBenchSource returns do.
    SetCaptureDriversSeam([&source] { return TCaptureDriverList{source.Driver()}; });
    FApplication.Initialize();
    FApplication.Title = QStringLiteral("澜页软件");
    FApplication.MessageBoxSeam = [this](const QString&, const QString& text) { Messages << text; };
    FApplication.ErrorBoxSeam = [this](const QString&, const QString& text) { Errors << text; };
    qApp->installEventFilter(this);
}

TProgramSession::~TProgramSession() {
    qApp->removeEventFilter(this);
    SetCaptureDriversSeam(nullptr);
    AppConfig = nullptr;
    AppPath.clear();
}

void TProgramSession::Run() {
    FApplication.CreateForm(FormCamera);
    FApplication.Run();
    // Close tests this pointer, so a call after the loop has ended does nothing.
    FormCamera = nullptr;
}

void TProgramSession::Close() {
    if (FormCamera)
        FormCamera->close();
}

bool TProgramSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint)
        return false;
    const auto* window = qobject_cast<TCaptureWindow*>(watched);
    // Paints before the first camera frame do not count.
    if (!window || window->FramesShown() == 0)
        return false;
    // Reported once this paint, and the flush of the window that follows it, are done.
    if (++FFramesPainted == 1 && OnFirstFramePainted)
        QTimer::singleShot(0, this, [this] { OnFirstFramePainted(); });
    return false;
}
