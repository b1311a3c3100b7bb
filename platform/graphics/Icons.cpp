#include "Icons.h"

#include <QDirIterator>
#include <QIconEngine>
#include <QImageReader>
#include <QMap>
#include <QPainter>

namespace {

const QString folder = QStringLiteral(":/icons/");

// The stored sizes of a resource icon, each decoded when a pixmap of about its size is asked
// for. QIcon::addFile would look for an icon engine plugin by the file's suffix and read
// every file at once.
class TResourceIconEngine : public QIconEngine {
public:
    TResourceIconEngine(const QString& name, QMap<int, QString> files)
        : FName(name), FFiles(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const auto file = StoredFor(size);
        if (file == FFiles.cend())
            return {};
        QImageReader reader(file.value(), "png");
        reader.setAutoDetectImageFormat(false);
        const QSize actual = Fit(file.key(), size);
        if (actual.width() != file.key())
            reader.setScaledSize(actual);
        return QPixmap::fromImage(reader.read());
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const auto file = StoredFor(size);
        return file == FFiles.cend() ? QSize() : Fit(file.key(), size);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap image = pixmap(rect.size(), mode, state);
        QRect place(QPoint(), image.size());
        place.moveCenter(rect.center());
        painter->drawPixmap(place, image);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : FFiles.keys())
            sizes << QSize(side, side);
        return sizes;
    }

    QString iconName() override { return FName; }
    bool isNull() override { return FFiles.isEmpty(); }
    QString key() const override { return QStringLiteral("TResourceIconEngine"); }
    QIconEngine* clone() const override { return new TResourceIconEngine(FName, FFiles); }

private:
    // The smallest stored size that covers the size asked for, else the largest.
    QMap<int, QString>::const_iterator StoredFor(const QSize& size) const {
        if (FFiles.isEmpty() || size.isEmpty())
            return FFiles.cend();
        const auto covering = FFiles.lowerBound(qMax(size.width(), size.height()));
        return covering != FFiles.cend() ? covering : std::prev(FFiles.cend());
    }
    // A stored square image shrunk, never grown, to fit the size asked for.
    static QSize Fit(int side, const QSize& size) {
        const int fitted = qMin(side, qMin(size.width(), size.height()));
        return QSize(fitted, fitted);
    }

    const QString FName;
    const QMap<int, QString> FFiles; // by side in pixels
};

} // namespace

QIcon ResourceIcon(const QString& name) {
    // Names matched by hand: a name filter would build a regular expression.
    const QString prefix = name + QLatin1Char('-');
    const QString suffix = QStringLiteral(".png");
    QMap<int, QString> files;
    for (QDirIterator entries(folder, QDir::Files); entries.hasNext();) {
        const QString file = entries.nextFileInfo().fileName();
        if (!file.startsWith(prefix) || !file.endsWith(suffix))
            continue;
        bool isNumber = false;
        const int side = QStringView(file)
                             .mid(prefix.size(), file.size() - prefix.size() - suffix.size())
                             .toInt(&isNumber);
        if (isNumber && side > 0)
            files.insert(side, folder + file);
    }
    if (files.isEmpty())
        return {};
    return QIcon(new TResourceIconEngine(name, std::move(files)));
}
