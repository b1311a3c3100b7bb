// Draws the application icon (a light-blue picture frame around a landscape: blue sky,
// green hill, orange sun) at the eight sizes the program ships, as PNG files.
// Usage: make_main_icon <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

static QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    // Frame.
    p.setPen(QPen(QColor(40, 110, 170), 3));
    p.setBrush(QColor(150, 205, 240));
    p.drawRoundedRect(QRectF(6, 14, 116, 100), 10, 10);
    // Picture.
    const QRectF picture(18, 26, 92, 76);
    p.setPen(Qt::NoPen);
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor(60, 140, 230));
    sky.setColorAt(1, QColor(170, 215, 250));
    p.setBrush(sky);
    p.drawRect(picture);
    p.setBrush(QColor(250, 150, 30));
    p.drawEllipse(QPointF(86, 46), 10, 10);
    QPainterPath hill;
    hill.moveTo(picture.left(), 90);
    hill.cubicTo(40, 60, 70, 62, picture.right(), 84);
    hill.lineTo(picture.bottomRight());
    hill.lineTo(picture.bottomLeft());
    hill.closeSubpath();
    p.setBrush(QColor(70, 170, 70));
    p.drawPath(hill);
    return image;
}

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int size : {128, 96, 72, 64, 48, 32, 24, 16})
        if (!drawIcon(size).save(QStringLiteral("%1/main-%2.png").arg(folder).arg(size)))
            return 1;
    return 0;
}
