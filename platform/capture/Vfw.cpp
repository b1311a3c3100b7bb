/*
 * Puts the Video for Windows capture calls on top of TCaptureWindow widgets, a widget's address
 * serving as its handle. Creation enters the widget in a set of live windows and its destruction
 * takes it out again. The other calls on a capture window look its handle up in that set first,
 * and answer zero, null or nothing when it is not there; past that check they forward to the
 * widget's own methods. The set has no lock, so these calls belong on the GUI thread, as widgets
 * do.
 */
#include "Vfw.h"

#include "CaptureWindow.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <functional>
#include <limits>
#include <set>

bool CaptureWindowCreationFails = false;

namespace {

constexpr LRESULT TRUE_ = 1;
constexpr LRESULT FALSE_ = 0;

// The live capture windows, so that a stale or foreign handle is never followed.
std::set<const TCaptureWindow*>& CaptureWindows() {
    static std::set<const TCaptureWindow*> windows;
    return windows;
}

TCaptureWindow* FindCaptureWindow(HWND handle) {
    // WindowHandle made the handle from a QWidget*, and here it is read back as a TCaptureWindow*,
    // so both must be the same address: QWidget has to stay at the start of TCaptureWindow. The
    // result is only compared until the set has confirmed it.
    auto* window = reinterpret_cast<TCaptureWindow*>(handle);
    return CaptureWindows().count(window) ? window : nullptr;
}

// Puts the window directly above the sibling whose place it takes (the one under its
// top-left corner), so that siblings stacked above that one, such as a strip of buttons
// beside it, stay above the window when it is larger than they leave room for.
void StackOverPlaceTaken(QWidget* window) {
    QWidget* parent = window->parentWidget();
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QWidget* under = nullptr;
    for (QWidget* sibling : siblings)
        if (sibling != window && !sibling->isWindow() && !sibling->isHidden() &&
            sibling->geometry().contains(window->pos()))
            under = sibling; // the last one found is the topmost
    // Qt keeps child widgets in stacking order, bottom first. With the children picture, strip,
    // window and the corner inside picture, next is 1 and the window goes under strip. With
    // nothing under the corner, next is the size, the loop is skipped and the window is raised to
    // the top.
    const qsizetype next = under ? siblings.indexOf(under) + 1 : siblings.size();
    for (qsizetype i = next; i < siblings.size(); ++i)
        if (siblings[i] != window && !siblings[i]->isWindow()) {
            window->stackUnder(siblings[i]);
            return;
        }
    window->raise();
}

LRESULT Result(bool success) {
    return success ? TRUE_ : FALSE_;
}

} // namespace

HWND WindowHandle(QWidget* window) {
    return reinterpret_cast<HWND>(window);
}

HWND capCreateCaptureWindowA(LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                             int nHeight, HWND hwndParent, int) {
    auto* parent = reinterpret_cast<QWidget*>(hwndParent);
    // The list is searched by address, so a parent handle whose widget is gone is refused without
    // being followed.
    if (CaptureWindowCreationFails || !parent || !QApplication::allWidgets().contains(parent))
        return nullptr;
    auto* window = new TCaptureWindow(parent);
    CaptureWindows().insert(window);
    // Covers deletion by the parent as well as by DestroyWindow. The signal comes from QObject's
    // destructor, when the TCaptureWindow part is already gone, so the address may serve only as a
    // key here.
    QObject::connect(window, &QObject::destroyed, [window] { CaptureWindows().erase(window); });
    window->setWindowTitle(QString::fromLocal8Bit(lpszWindowName ? lpszWindowName : ""));
    window->setGeometry(x, y, nWidth, nHeight);
    // Needs the geometry set above, since it looks for the sibling under the window's position.
    // Showing comes last, so the window first appears in its place.
    StackOverPlaceTaken(window);
    window->setVisible(dwStyle & WS_VISIBLE);
    return WindowHandle(window);
}

BOOL DestroyWindow(HWND hWnd) {
    TCaptureWindow* window = FindCaptureWindow(hWnd);
    delete window;
    // After the delete, only whether the pointer was null is asked; deleting null does nothing.
    return window != nullptr;
}

void capSetCallbackOnCameraArrived(HWND hWnd, std::function<void()> arrived) {
    if (TCaptureWindow* window = FindCaptureWindow(hWnd))
        window->SetCameraArrived(std::move(arrived));
}

QString capGetCameraKey(HWND hWnd) {
    const TCaptureWindow* window = FindCaptureWindow(hWnd);
    return window ? window->CameraKey() : QString();
}

void capSetFullFrame(HWND hWnd, bool on) {
    if (TCaptureWindow* window = FindCaptureWindow(hWnd))
        window->SetFullFrame(on);
}

// Callers see only the forward declaration in Vfw.h, so they can keep a frame without knowing the
// pipeline's types.
struct THeldFrame {
    TCapturePipeline::TSnapshot Snapshot;
};

std::shared_ptr<const THeldFrame> capHoldFrame(HWND hWnd) {
    const TCaptureWindow* window = FindCaptureWindow(hWnd);
    if (!window)
        return nullptr;
    TCapturePipeline::TSnapshot snapshot = window->HeldFrame();
    // The picture may be in any of three places, so only a snapshot with all three empty counts as
    // no frame.
    if (snapshot.Converted.isNull() && !snapshot.Kept.Buffer && !snapshot.Whole.Buffer)
        return nullptr;
    return std::make_shared<const THeldFrame>(THeldFrame{std::move(snapshot)});
}

BOOL capFileSaveHeldDib(HWND hWnd, const THeldFrame& frame, LPCSTR fileName) {
    TCaptureWindow* window = FindCaptureWindow(hWnd);
    // The held frame alone is not enough: saving goes through the window, so it fails once that
    // window is destroyed.
    return window && fileName && window->SaveDib(QFile::decodeName(fileName), frame.Snapshot);
}

void capSetCallbackOnCameraShown(HWND hWnd, std::function<void(const QString&)> shown) {
    if (TCaptureWindow* window = FindCaptureWindow(hWnd))
        window->SetCameraShown(std::move(shown));
}

void capSetCallbackOnFirstFrame(HWND hWnd, std::function<void()> came) {
    if (TCaptureWindow* window = FindCaptureWindow(hWnd))
        window->SetFirstFrameCame(std::move(came));
}

void capSetCallbackOnFrameShown(HWND hWnd, std::function<void(const QImage&)> shown) {
    if (TCaptureWindow* window = FindCaptureWindow(hWnd))
        window->SetFrameShown(std::move(shown));
}

QWidget* capGetWindow(HWND hWnd) {
    return FindCaptureWindow(hWnd);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TCaptureWindow* window = FindCaptureWindow(hWnd);
    if (!window)
        return FALSE_;
    switch (Msg) {
    case WM_CAP_SET_CALLBACK_ERRORA:
    case WM_CAP_SET_CALLBACK_STATUSA:
    case WM_CAP_SET_CALLBACK_VIDEOSTREAM:
        // Accepted; no callback is ever called.
        return TRUE_;
    // An index too large for int becomes -1 instead of being cut down to another number:
    // 0x100000000 would otherwise turn into 0, the first camera's index.
    case WM_CAP_DRIVER_CONNECT:
        // Connecting goes on after the call; the window is connected later, or not.
        window->DriverConnect(wParam <= WPARAM(std::numeric_limits<int>::max()) ? int(wParam) : -1);
        return TRUE_;
    case WM_CAP_DRIVER_DISCONNECT:
        window->DriverDisconnect();
        return TRUE_;
    case WM_CAP_SET_SCALE:
        window->SetScale(wParam != 0);
        return TRUE_;
    case WM_CAP_SET_PREVIEWRATE:
        // Capped rather than cast directly, since a large value could come out negative.
        window->SetPreviewRate(int(std::min<WPARAM>(wParam, std::numeric_limits<int>::max())));
        return TRUE_;
    case WM_CAP_SET_OVERLAY:
        window->SetOverlay(wParam != 0);
        return TRUE_;
    case WM_CAP_SET_PREVIEW:
        window->SetPreview(wParam != 0);
        return TRUE_;
    case WM_CAP_FILE_SAVEDIBA:
        return Result(lParam &&
                      window->SaveDib(QFile::decodeName(reinterpret_cast<const char*>(lParam))));
    default:
        return FALSE_;
    }
}
