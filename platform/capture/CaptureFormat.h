#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

typedef struct _GstCaps GstCaps;

// The format a capture pipeline asks of its camera: a media type the pipeline decodes
// ("video/x-raw" or "image/jpeg") and a frame size.
struct TCaptureFormat {
    QByteArray MediaType;
    QSize Size;

    bool IsValid() const { return !MediaType.isEmpty(); }
    bool operator==(const TCaptureFormat&) const = default;
};

// Both choices pass over sizes past BitmapPixelLimit: no snapshot could hold their frames.

// The camera's ordinary format among what it offers, judged by the part of each size that
// is shown (FourThirdsPart): 640 x 480 where offered; otherwise, among the sizes whose part
// covers the window, 4:3 sizes first and then the smallest; otherwise the largest part,
// 4:3 sizes first at the same area; raw video before JPEG at the same size. Invalid when
// nothing usable is offered.
TCaptureFormat ChooseCaptureFormat(const GstCaps* offered, QSize window);
// The same for caps in string form.
TCaptureFormat ChooseCaptureFormat(const QByteArray& offered, QSize window);

// The camera's full frame, for photos at its resolution: the format with the largest shown
// part among those it offers at FullFrameRate frames a second or more (sizes offered more
// slowly are passed over, so JPEG comes before raw video that would be too slow at that
// size), raw video before JPEG at the same size. The ordinary format when nothing is
// offered that fast. below, when given: only sizes whose shown part is smaller than
// below's are taken, as when the camera could not stream that size.
TCaptureFormat ChooseFullFrameFormat(const GstCaps* offered, QSize window, QSize below = {});
TCaptureFormat ChooseFullFrameFormat(const QByteArray& offered, QSize window, QSize below = {});
inline constexpr int FullFrameRate = 15;

// Whether the camera can be shown in colour: it offers colour raw video or JPEG in system
// memory. Grey-only (infrared) and raw Bayer cameras cannot; a camera that tells nothing is
// taken to.
bool ShowsColour(const GstCaps* offered);

// The part of a frame of this size that is shown and snapshotted: the largest centred 4:3
// part, so that a wide (or tall) camera is cut rather than squeezed; the whole frame when
// it is 4:3 already. Its edges are even, so that it cuts whole chroma samples.
QRect FourThirdsPart(QSize frame);

// The format in words, such as "video/x-raw 640x480"; "none" when invalid.
QString Describe(const TCaptureFormat& format);
