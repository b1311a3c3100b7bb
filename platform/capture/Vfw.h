#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

// The Video for Windows capture window as the program drives it: the same two calls and
// message numbers, over a capture widget that runs a GStreamer pipeline
// (CaptureWindow.h). A window handle is the widget's address.

struct HWND__;
using HWND = HWND__*;
using UINT = unsigned int;
using DWORD = quint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;
using LPCSTR = const char*;
using BOOL = int;

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

constexpr UINT WM_USER = 0x400;
constexpr UINT WM_CAP_START = WM_USER;
constexpr UINT WM_CAP_SET_CALLBACK_ERRORA = WM_CAP_START + 2;
constexpr UINT WM_CAP_SET_CALLBACK_STATUSA = WM_CAP_START + 3;
constexpr UINT WM_CAP_SET_CALLBACK_VIDEOSTREAM = WM_CAP_START + 6;
constexpr UINT WM_CAP_DRIVER_CONNECT = WM_CAP_START + 10;
constexpr UINT WM_CAP_DRIVER_DISCONNECT = WM_CAP_START + 11;
constexpr UINT WM_CAP_FILE_SAVEDIBA = WM_CAP_START + 25;
constexpr UINT WM_CAP_SET_PREVIEW = WM_CAP_START + 50;
constexpr UINT WM_CAP_SET_OVERLAY = WM_CAP_START + 51;
constexpr UINT WM_CAP_SET_PREVIEWRATE = WM_CAP_START + 52;
constexpr UINT WM_CAP_SET_SCALE = WM_CAP_START + 53;

// The handle of a window of the program.
HWND WindowHandle(QWidget* window);

// Creates a capture window as a child of hwndParent at the given bounds in the parent's
// client coordinates; 0 when none could be created.
HWND capCreateCaptureWindowA(LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                             int nHeight, HWND hwndParent, int nID);

// Has the capture window handle the message at once and returns its result; 0 for a
// handle that is not a capture window.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Destroys the capture window; FALSE for a handle that is not one.
BOOL DestroyWindow(HWND hWnd);

// Not of Video for Windows, which knows no hot-plug: arrived is called from the event loop
// when the camera to show is plugged in while the capture window has no picture, when the
// preferred camera comes back while another stands in for it, and when the camera shown is
// unplugged while another is present (see TCaptureWindow::SetCameraArrived).
void capSetCallbackOnCameraArrived(HWND hWnd, std::function<void()> arrived);

// Not of Video for Windows either: the key of the camera the capture window shows or is
// connecting (TCamera::Key); empty for none or for a handle that is not a capture window.
QString capGetCameraKey(HWND hWnd);
// Calls shown with capGetCameraKey's answer whenever it changes.
void capSetCallbackOnCameraShown(HWND hWnd, std::function<void(const QString& key)> shown);
// Calls came when a connected camera's first frame has come, once a connect.
void capSetCallbackOnFirstFrame(HWND hWnd, std::function<void()> came);
// Calls shown with each frame as the capture window hands it to the screen, at the size it
// was decoded at (drawn stretched over the window while scaling is on); an empty function
// stops it, and then nothing is done per frame.
void capSetCallbackOnFrameShown(HWND hWnd, std::function<void(const QImage& frame)> shown);
// The widget of a capture window, for the program's own child windows over the picture;
// null for a handle that is not a capture window.
QWidget* capGetWindow(HWND hWnd);

// Not of Video for Windows either: whether the capture window streams the camera's full
// frame, for photos at its resolution, rather than its ordinary format (640 x 480 first).
// Set it before WM_CAP_DRIVER_CONNECT; a change while connected reconnects at once.
void capSetFullFrame(HWND hWnd, bool on);

// Not of Video for Windows either: the frame the capture window shows now, kept at the camera's
// resolution (a copy, so that the camera's own buffers go back to it) for a snapshot taken
// later; null while there is none.
struct THeldFrame;
std::shared_ptr<const THeldFrame> capHoldFrame(HWND hWnd);
// Writes a held frame as WM_CAP_FILE_SAVEDIBA writes the current one.
BOOL capFileSaveHeldDib(HWND hWnd, const THeldFrame& frame, LPCSTR fileName);

// Test seam: while true, capCreateCaptureWindowA creates nothing and returns 0.
extern bool CaptureWindowCreationFails;
