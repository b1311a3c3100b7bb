#include "About.h"

#include "Colors.h"
#include "Icons.h"
#include "TBitmap.h"
#include "TBitmapCanvas.h"
#include "TButton.h"
#include "TImage.h"
#include "TMemo.h"

#include <QPainter>
#include <QStyle>
#include <memory>

namespace {

// An image in memory as a drawing surface, to copy it into a bitmap.
class TImageSurface : public TCanvas {
public:
    explicit TImageSurface(QImage image) : FImage(std::move(image)) {}
    QImage Pixels(const QRect& rect) const override { return FImage.copy(rect); }

private:
    QImage FImage;
};

// The about icon's image of the given size, drawn over the dialog's colour as an icon
// is drawn over the background of its control.
QImage AboutIconOverButtonFace(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(clBtnFace());
    QPainter painter(&image);
    painter.drawPixmap(0, 0,
                       ResourceIcon(QStringLiteral("ABOUTICON")).pixmap(QSize(size, size), 1.0));
    return image;
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : TFormBaseDlg(parent) {
    setObjectName(QString()); // the layout names the form
    Ui::FormAbout::setupUi(this);
    // The picture is the icon's image of the system's large-icon size, shown unscaled.
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    const QRect iconRect(0, 0, iconSize, iconSize);
    TBitmap* picture = img1->Picture()->Bitmap();
    picture->SetSize(iconSize, iconSize);
    picture->Canvas().CopyRect(iconRect, TImageSurface(AboutIconOverButtonFace(iconSize)),
                               iconRect);
    // OK in an about box closes it.
    btnOK->SetModalResult(mrOk);
    Loaded();
}

void ShowAbout() {
    const auto form = std::make_unique<TFormAbout>();
    form->ShowModal();
}
