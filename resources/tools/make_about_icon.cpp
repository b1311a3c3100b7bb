// Draws the about icon (two overlapping speech bubbles, an orange one behind and a green
// one in front, each with a smiling face) at the eight sizes the program ships, as PNG
// files with an alpha channel.
// Usage: make_about_icon <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// A rounded bubble with a tail at its bottom, the tail's tip at tailTip.
static QPainterPath bubble(const QRectF& body, const QPointF& tailTip, qreal tailBase) {
    QPainterPath path;
    path.addRoundedRect(body, body.height() * 0.35, body.height() * 0.35);
    QPainterPath tail;
    const qreal y = body.bottom() - 6;
    tail.moveTo(tailBase - 10, y);
    tail.lineTo(tailTip);
    tail.lineTo(tailBase + 10, y);
    tail.closeSubpath();
    return path.united(tail);
}

static void drawFace(QPainter& p, const QPointF& centre, qreal size, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const qreal eye = size * 0.09;
    p.drawEllipse(centre + QPointF(-size * 0.22, -size * 0.12), eye, eye * 1.2);
    p.drawEllipse(centre + QPointF(size * 0.22, -size * 0.12), eye, eye * 1.2);
    QPen smile(ink, size * 0.09, Qt::SolidLine, Qt::RoundCap);
    p.setPen(smile);
    p.setBrush(Qt::NoBrush);
    const QRectF mouth(centre.x() - size * 0.28, centre.y() - size * 0.2, size * 0.56, size * 0.5);
    p.drawArc(mouth, 200 * 16, 140 * 16);
}

static QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    const qreal outline = size <= 24 ? 128.0 / size : 3; // at least one pixel wide

    // Orange bubble behind, upper left, its tail pointing down to the left.
    const QRectF orangeBody(4, 8, 80, 60);
    p.setPen(QPen(QColor(190, 90, 10), outline));
    p.setBrush(QColor(250, 150, 40));
    p.drawPath(bubble(orangeBody, QPointF(12, 86), 26));
    drawFace(p, orangeBody.center() + QPointF(-6, 0), 40, QColor(110, 50, 0));

    // Green bubble in front, lower right, its tail pointing down to the right.
    const QRectF greenBody(42, 46, 82, 60);
    p.setPen(QPen(QColor(30, 120, 40), outline));
    p.setBrush(QColor(90, 190, 80));
    p.drawPath(bubble(greenBody, QPointF(116, 124), 100));
    drawFace(p, greenBody.center() + QPointF(4, 0), 40, QColor(10, 70, 20));
    return image;
}

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int size : {128, 96, 72, 64, 48, 32, 24, 16})
        if (!drawIcon(size).save(QStringLiteral("%1/about-%2.png").arg(folder).arg(size)))
            return 1;
    return 0;
}
