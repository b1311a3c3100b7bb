// The encoding config.ini is read in when it has no byte-order mark: GB18030 names of
// people as GB18030, however their bytes also read as UTF-8, and folder names of every
// script in UTF-8 as UTF-8.
#include "IniEncoding.h"
#include "IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

// The lines of a file of tests/data, without its comments.
QStringList DataLines(const QString& name) {
    QFile file(QStringLiteral(TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.startsWith('#'))
            lines << QString::fromUtf8(line);
    return lines;
}

QStringList Surnames() {
    QStringList surnames;
    for (const QString& line : DataLines(u"common-surnames.txt"_s))
        for (const QString& token : line.split(u' ', Qt::SkipEmptyParts)) {
            if (token.size() == 2)
                surnames << token;
            else
                for (const QChar c : token)
                    surnames << QString(c);
        }
    return surnames;
}

QString GivenNameCharacters() {
    return DataLines(u"given-name-characters.txt"_s).join(QString()).remove(u' ');
}

// Every surname with every given-name character, and with a thirty-second of the pairs of
// them (a different one for each surname, so that every pair is taken).
void ForEachName(const std::function<void(const QString&)>& take) {
    const QStringList surnames = Surnames();
    const QString given = GivenNameCharacters();
    QCOMPARE(surnames.size(), 496);
    QCOMPARE(given.size(), 214);
    for (qsizetype s = 0; s < surnames.size(); ++s)
        for (qsizetype a = 0; a < given.size(); ++a) {
            take(surnames[s] + given[a]);
            for (qsizetype b = 0; b < given.size(); ++b)
                if ((a * given.size() + b) % 32 == s % 32)
                    take(surnames[s] + given[a] + given[b]);
        }
}

} // namespace

class TestIniEncoding : public QObject {
    Q_OBJECT

private slots:
    // Names of people in GB18030, as a GBK program writes them: fewer than 1 in 100,000 read
    // as UTF-8.
    void gbkNamesReadAsGb18030() {
        qint64 judged = 0;
        QStringList misjudged;
        ForEachName([&](const QString& name) {
            ++judged;
            const QByteArray line = "PhotoPath=/tmp/photos/" + gb18030(name);
            if (DetectIniText(line).encoding != TIniEncoding::Gb18030)
                misjudged << name;
        });
        qInfo("%lld names, %lld read as UTF-8: %s", judged, qint64(misjudged.size()),
              qPrintable(misjudged.mid(0, 20).join(u' ')));
        QVERIFY(judged > 800'000);
        QVERIFY2(misjudged.size() * 100'000 < judged, qPrintable(misjudged.mid(0, 20).join(u' ')));
    }

    // The same names in UTF-8, last in a file without a final line break: fewer than 1 in
    // 100,000 read as GB18030. The character that GB18030 cuts short at the end counts against
    // that reading as a byte that is no character, as it does before a line break.
    void utf8NamesReadAsUtf8() {
        qint64 judged = 0;
        QStringList misjudged;
        ForEachName([&](const QString& name) {
            ++judged;
            const QByteArray line = "[Config]\nPhotoPath=/tmp/photos/" + name.toUtf8();
            if (DetectIniText(line).encoding != TIniEncoding::Utf8)
                misjudged << name;
        });
        qInfo("%lld names, %lld read as GB18030: %s", judged, qint64(misjudged.size()),
              qPrintable(misjudged.mid(0, 20).join(u' ')));
        QVERIFY2(misjudged.size() * 100'000 < judged, qPrintable(misjudged.mid(0, 20).join(u' ')));
    }

    // The Pictures folder as the desktop names it in other languages, in a UTF-8 file without
    // a byte-order mark: read as UTF-8, and a save keeps it.
    void picturesFoldersInUtf8_data() {
        QTest::addColumn<QString>("folder");
        const QString folders[] = {
            u"Εικόνες"_s,    u"صور"_s,        u"תמונות"_s,     u"รูปภาพ"_s,    u"Изображения"_s,
            u"Зображення"_s, u"Obrázky"_s,    u"사진"_s,       u"ピクチャ"_s, u"Imágenes"_s,
            u"Ảnh"_s,        u"चित्र"_s,       u"تصاویر"_s,     u"Képek"_s,    u"Paveikslėliai"_s,
            u"Attēli"_s,     u"სურათები"_s,   u"Նկարներ"_s,    u"ছবি"_s,      u"படங்கள்"_s,
            u"Zdjęcia"_s,    u"Görüntüler"_s, u"Фотографии"_s, u"画像"_s,
        };
        for (const QString& folder : folders)
            QTest::newRow(qPrintable(folder)) << u"/home/user/"_s + folder;
    }
    void picturesFoldersInUtf8() {
        QFETCH(QString, folder);
        const QByteArray bytes = "[Config]\nPhotoPath=" + folder.toUtf8() + '\n';
        QCOMPARE(DetectIniText(bytes).encoding, TIniEncoding::Utf8);
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"config.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), folder);
        ini.WriteString(u"Config"_s, u"Camera"_s, u"摄像头"_s);
        QCOMPARE(ini.ReadString(u"Config"_s, u"PhotoPath"_s, QString()), folder);
    }
};

QTEST_GUILESS_MAIN(TestIniEncoding)
#include "tst_ini_encoding.moc"
