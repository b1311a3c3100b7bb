#include "Vfw.h"

#include "CaptureWindow.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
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
    auto* window = reinterpret_cast<TCaptureWindow*>(handle);
    return CaptureWindows().count(window) ? window : nullptr;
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
    if (CaptureWindowCreationFails || !parent || !QApplication::allWidgets().contains(parent))
        return nullptr;
    auto* window = new TCaptureWindow(parent);
    CaptureWindows().insert(window);
    QObject::connect(window, &QObject::destroyed, [window] { CaptureWindows().erase(window); });
    window->setWindowTitle(QString::fromLocal8Bit(lpszWindowName ? lpszWindowName : ""));
    window->setGeometry(x, y, nWidth, nHeight);
    window->raise();
    window->setVisible(dwStyle & WS_VISIBLE);
    return WindowHandle(window);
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
    case WM_CAP_DRIVER_CONNECT:
        return Result(window->DriverConnect(
            wParam <= WPARAM(std::numeric_limits<int>::max()) ? int(wParam) : -1));
    case WM_CAP_DRIVER_DISCONNECT:
        window->DriverDisconnect();
        return TRUE_;
    case WM_CAP_SET_SCALE:
        window->SetScale(wParam != 0);
        return TRUE_;
    case WM_CAP_SET_PREVIEWRATE:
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
