#include "GuideOverlay.h"

#include "Accessibility.h"
#include "GuideLog.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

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

} // namespace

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
    connect(&FChangeTimer, &QTimer::timeout, this, [this] {
        if (FNext)
            Show(*std::exchange(FNext, std::nullopt));
    });
    FNoFrames.setSingleShot(true);
    connect(&FNoFrames, &QTimer::timeout, this, [this] {
        FPicture = QSize();
        update();
    });
    show();
}

void TGuideOverlay::Remove() {
    SetAccessibleDescription(parentWidget(), {});
    delete this;
}

void TGuideOverlay::SetPhotoSize(const TPhotoSize& size) {
    if (FSize == &size)
        return;
    FSize = &size;
    update();
}

void TGuideOverlay::FrameShown(QSize frame) {
    FNoFrames.start(noFramesMs);
    if (frame == FPicture)
        return;
    FPicture = frame;
    update();
}

void TGuideOverlay::FacesFound(const std::vector<QRect>& faces, QSize looked) {
    const std::optional<QRect> face =
        faces.empty() ? std::nullopt : std::optional<QRect>(faces.front());
    const TGuideHint hint = GuideHint(face, HeadGuide(*FSize, looked));
    qCDebug(lcGuide) << "faces" << faces << "in" << looked << ":" << GuideHintText(hint);
    Propose(hint);
}

// Shown at once when the last change is long enough ago; otherwise the latest proposal waits
// for its turn, and those before it are never shown.
void TGuideOverlay::Propose(TGuideHint hint) {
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
    if (!FChangeTimer.isActive())
        FChangeTimer.start(int(hintGapMs - FLastChange.elapsed()));
}

void TGuideOverlay::Show(TGuideHint hint) {
    FHint = hint;
    FLastChange.start();
    SetAccessibleDescription(parentWidget(), GuideHintText(hint));
    update();
}

bool TGuideOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TGuideOverlay::paintEvent(QPaintEvent*) {
    if (FPicture.isEmpty())
        return;
    // The frames are stretched over the preview: so is the guide.
    const THeadGuide guide = HeadGuide(*FSize, FPicture);
    const QTransform toPreview = QTransform::fromScale(double(width()) / FPicture.width(),
                                                       double(height()) / FPicture.height());
    QPainterPath outline;
    outline.addRect(toPreview.mapRect(guide.Frame));
    outline.addEllipse(toPreview.mapRect(guide.Oval));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(outline, QPen(edgeColor, edgeWidth));
    painter.strokePath(outline, QPen(FHint == TGuideHint::Good ? goodColor : lineColor, lineWidth));
    if (!FHint)
        return;
    const QString text = GuideHintText(*FHint);
    const int bandHeight = fontMetrics().height() + 8;
    const QRect band(0, height() - bandHeight, width(), bandHeight);
    painter.fillRect(band, bandColor);
    painter.setPen(textColor);
    painter.drawText(band, Qt::AlignCenter, text);
}
