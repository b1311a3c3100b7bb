#pragma once

#include "GuideHint.h"
#include "HeadGuide.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

// The head guide over the live picture of a standard photo size: a child of the preview that
// covers it, draws the photo's frame and the head's oval where the picture is stretched to,
// and the hint on a translucent band along the bottom, and 自动拍摄's countdown. Clicks go through
// to the preview. The hint changes at most twice a second, and becomes the preview's accessible
// description, which tells screen readers of each change. Nothing is drawn while no frame is
// coming.
class TGuideOverlay : public QWidget {
    Q_OBJECT
public:
    TGuideOverlay(const TPhotoSize& size, QWidget* preview);
    // Takes the guide off the preview, and its hint out of the preview's description.
    void Remove();

    void SetPhotoSize(const TPhotoSize& size);
    // A frame of the given size has been shown: the picture is on screen.
    void FrameShown(QSize frame);
    // What the latest look found, in the coordinates of a picture of the size looked at, and
    // the first face's measures when the face mesh measured it; the hint it gives, which is
    // shown when the hint may change.
    TGuideHint FacesFound(const std::vector<QRect>& faces, QSize looked,
                          const std::optional<TFaceMeasure>& measure = std::nullopt);
    // The number of 自动拍摄's countdown, drawn large over the picture; 0: none.
    void SetCountdown(int count);
    int Countdown() const { return FCountdown; }
    // The hint shown; none before the first look.
    std::optional<TGuideHint> Hint() const { return FHint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Propose(TGuideHint hint);
    void Show(TGuideHint hint);
    // What is drawn changed: drawn afresh at the next paint.
    void Changed();
    void Redraw();

    const TPhotoSize* FSize;
    QSize FPicture; // of the frames shown; empty while none comes
    std::optional<TGuideHint> FHint;
    int FCountdown = 0;
    std::optional<TGuideHint> FNext; // held back until the hint may change again
    QElapsedTimer FLastChange;
    QTimer FChangeTimer;
    // Ends the guide when the frames stop: the preview then tells why instead.
    QTimer FNoFrames;
    QImage FDrawn;                  // the guide as drawn; null when it is to be drawn afresh
    std::vector<QRect> FDrawnParts; // where FDrawn holds anything
};
