/*
 * Turns detector results and the arrival of frames into a guide painted over the preview.
 * FacesFound has GuideHint pick a hint and passes it to Propose, which shows it now or holds it
 * for FChangeTimer. FrameShown keeps the picture's size alive, and FNoFrames clears it when frames
 * stop. Whatever alters the drawing goes through Changed, which drops the cached image FDrawn; the
 * next paint rebuilds it in Redraw and otherwise only copies the parts listed in FDrawnParts.
 */
#include "GuideOverlay.h"

#include "Accessibility.h"
#include "GuideLog.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qint64 hintGapMs = 500;
// Frames come every 66 ms; this many without one means the picture has stopped.
constexpr int noFramesMs = 1000;

const QColor lineColor(240, 240, 240);
const QColor goodColor(60, 220, 90);
const QColor edgeColor(0, 0, 0, 150);
const QColor bandColor(0, 0, 0, 150);
const QColor textColor(Qt::white);
constexpr double lineWidth = 1.5;
constexpr double edgeWidth = 3.5;
constexpr int hintPixelSize = 14;
constexpr int countdownPixelSize = 48;

} // namespace

// Keeps the address of size, not a copy, so the object must outlive the overlay or its replacement
// by SetPhotoSize. The event filter reports only later resizes, hence the geometry set here first.
TGuideOverlay::TGuideOverlay(const TPhotoSize& size, QWidget* preview)
    : QWidget(preview), FSize(&size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont hintFont = font();
    hintFont.setPixelSize(hintPixelSize);
    setFont(hintFont);
    setGeometry(preview->rect());
    preview->installEventFilter(this);
    FChangeTimer.setSingleShot(true);
    // A coarse timer may fire a little early.
    FChangeTimer.setTimerType(Qt::PreciseTimer);
    // FNext is emptied before Show runs, so a held hint is shown once.
    connect(&FChangeTimer, &QTimer::timeout, this, [this] {
        if (FNext)
            Show(*std::exchange(FNext, std::nullopt));
    });
    FNoFrames.setSingleShot(true);
    // With the size emptied, the next frame counts as a change even when it is as large as the
    // last, and the guide comes back.
    connect(&FNoFrames, &QTimer::timeout, this, [this] {
        FPicture = QSize();
        Changed();
    });
    show();
}

// Deletes the overlay, so the caller's pointer is dead afterwards. The description is cleared
// first, while the parent can still be reached.
void TGuideOverlay::Remove() {
    SetAccessibleDescription(parentWidget(), {});
    delete this;
}

// Compares addresses: an equal size held in another object still causes a redraw.
void TGuideOverlay::SetPhotoSize(const TPhotoSize& size) {
    if (FSize == &size)
        return;
    FSize = &size;
    Changed();
}

// Each frame restarts the timeout, but only a new frame size costs a redraw.
void TGuideOverlay::FrameShown(QSize frame) {
    FNoFrames.start(noFramesMs);
    if (frame == FPicture)
        return;
    FPicture = frame;
    Changed();
}

TGuideHint TGuideOverlay::FacesFound(const std::vector<QRect>& faces, QSize looked,
                                     const std::optional<TFaceMeasure>& measure) {
    // Only the first box is judged; further ones appear in the log alone.
    const std::optional<QRect> face =
        faces.empty() ? std::nullopt : std::optional<QRect>(faces.front());
    // The guide is computed for the picture looked at, whose size may differ from that of the
    // frames shown, so that box and oval share coordinates.
    const TGuideHint hint = GuideHint(face, HeadGuide(*FSize, looked), measure);
    qCDebug(lcGuide).noquote() << "faces" << faces << "in" << looked
                               << (measure ? FaceMeasureText(*measure) : QString()) << ":"
                               << GuideHintText(hint);
    Propose(hint);
    return hint;
}

void TGuideOverlay::SetCountdown(int count) {
    if (count == FCountdown)
        return;
    FCountdown = count;
    Changed();
}

// Shown at once when the last change is long enough ago; otherwise the latest proposal waits
// for its turn, and those before it are never shown.
void TGuideOverlay::Propose(TGuideHint hint) {
    // Back at the hint on screen: a held one is out of date and must not appear when the timer
    // fires.
    if (FHint == hint) {
        FNext.reset();
        FChangeTimer.stop();
        return;
    }
    if (!FLastChange.isValid() || FLastChange.elapsed() >= hintGapMs) {
        Show(hint);
        return;
    }
    FNext = hint;
    // A running timer is left alone, or steady proposals would put off the change for ever. With a
    // change at 0 ms and proposals at 200 and 350 ms, the timer set at 200 runs for 300 ms and
    // shows the second one at 500.
    if (!FChangeTimer.isActive())
        FChangeTimer.start(int(hintGapMs - FLastChange.elapsed()));
}

void TGuideOverlay::Show(TGuideHint hint) {
    FHint = hint;
    FLastChange.start();
    SetAccessibleDescription(parentWidget(), GuideHintText(hint));
    Changed();
}

// Watches the parent without consuming its events; the new geometry leads through resizeEvent to a
// redraw.
bool TGuideOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Frames come many times a second and each repaints the preview, and the guide over it:
// the guide is drawn once into a picture of its own, and only its lines and band are copied.
void TGuideOverlay::paintEvent(QPaintEvent*) {
    // Also keeps Redraw from dividing by an empty picture's width or height.
    if (FPicture.isEmpty())
        return;
    if (FDrawn.isNull())
        Redraw();
    QPainter painter(this);
    const double ratio = FDrawn.devicePixelRatio();
    // Targets are in widget coordinates, sources in the image's device pixels: at a ratio of 1.5,
    // a part at x 10 and 20 wide is read from x 15, 30 wide.
    for (const QRect& part : FDrawnParts)
        painter.drawImage(part, FDrawn,
                          QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio,
                                 part.height() * ratio));
}

void TGuideOverlay::resizeEvent(QResizeEvent*) {
    Changed();
}

// The null image marks the drawing as stale, so several changes before one paint cost a single
// Redraw.
void TGuideOverlay::Changed() {
    FDrawn = QImage();
    update();
}

void TGuideOverlay::Redraw() {
    const double ratio = devicePixelRatioF();
    FDrawn = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    FDrawn.setDevicePixelRatio(ratio);
    FDrawn.fill(Qt::transparent);
    // The frames are stretched over the preview: so is the guide.
    const THeadGuide guide = HeadGuide(*FSize, FPicture);
    // The axes scale separately: frames of 1280 x 720 in a preview of 640 x 480 give 0.5 across
    // and about 0.67 down.
    const QTransform toPreview = QTransform::fromScale(double(width()) / FPicture.width(),
                                                       double(height()) / FPicture.height());
    const QRectF frame = toPreview.mapRect(guide.Frame);
    const QRectF oval = toPreview.mapRect(guide.Oval);
    QPainterPath outline;
    outline.addRect(frame);
    outline.addEllipse(oval);

    QPainter painter(&FDrawn);
    painter.setRenderHint(QPainter::Antialiasing);
    // The wide dark stroke goes first; the narrower light one leaves (3.5 - 1.5) / 2 = 1 pixel of
    // it on either side, which sets the line off from a bright picture.
    painter.strokePath(outline, QPen(edgeColor, edgeWidth));
    painter.strokePath(outline, QPen(FHint == TGuideHint::Good ? goodColor : lineColor, lineWidth));

    // What holds a line: strips along the frame's edges, and the ring between the oval's
    // bounds and the largest rectangle inside it.
    const double reach = edgeWidth / 2 + 1;
    const auto around = [reach](const QRectF& r) {
        return QRegion(r.adjusted(-reach, -reach, reach, reach).toAlignedRect());
    };
    const auto inside = [reach](const QRectF& r) {
        return QRegion(r.adjusted(reach, reach, -reach, -reach).toRect());
    };
    // The largest rectangle in an ellipse has 1 / sqrt(2) of its width and height. For an oval 200
    // wide that is about 141, so each side moves in by about 29.
    const double inset = 1 - 1 / std::sqrt(2.0);
    QRegion parts = around(frame) - inside(frame);
    parts +=
        around(oval) - inside(oval.adjusted(oval.width() * inset / 2, oval.height() * inset / 2,
                                            -oval.width() * inset / 2, -oval.height() * inset / 2));
    if (FHint) {
        const int bandHeight = fontMetrics().height() + 8;
        const QRect band(0, height() - bandHeight, width(), bandHeight);
        // Source mode replaces the guide's lines under the band instead of blending with them; the
        // text then needs SourceOver for its smoothed edges.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(band, bandColor);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(textColor);
        painter.setFont(font());
        painter.drawText(band, Qt::AlignCenter, GuideHintText(*FHint));
        parts += band;
    }
    if (FCountdown > 0) {
        QFont big = font();
        // A third of the height, but at least 48 pixels: 240 in a preview 720 high, 48 in one 120
        // high.
        big.setPixelSize(std::max(countdownPixelSize, height() / 3));
        big.setBold(true);
        QPainterPath number;
        const QString text = QString::number(FCountdown);
        const QFontMetricsF metrics(big);
        // addText takes the left end of the baseline, so half the capital height is added to
        // centre the digits vertically.
        number.addText(QPointF(width() / 2.0 - metrics.horizontalAdvance(text) / 2,
                               height() / 2.0 + metrics.capHeight() / 2),
                       big, text);
        painter.strokePath(number, QPen(edgeColor, edgeWidth * 2));
        painter.fillPath(number, textColor);
        parts += number.boundingRect()
                     .adjusted(-edgeWidth * 2, -edgeWidth * 2, edgeWidth * 2, edgeWidth * 2)
                     .toAlignedRect();
    }
    // A region's rectangles don't overlap, so translucent pixels shared by lines, band and number
    // are copied once and not darkened twice.
    parts &= rect();
    FDrawnParts.assign(parts.begin(), parts.end());
}
