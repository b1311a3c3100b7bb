// The shell call behind the donation dialog's links: only "open" on an http or https
// address reaches the browser (here the seam); everything else is refused.
#include "ShellApi.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each check looks at two things: what reached the seam, collected in opened, and the code
// ShellExecuteA returned.
class TestShellApi : public QObject {
    Q_OBJECT

    QStringList opened;

private slots:
    void initTestCase() {
        // The lambda holds this, so cleanupTestCase clears the seam before the test object goes
        // away.
        ShellOpenUrlSeam = [this](const QUrl& address) { opened << address.toString(); };
    }
    void cleanupTestCase() { ShellOpenUrlSeam = nullptr; }
    // Runs before each data row too, so opened holds only what the current row handed on.
    void init() { opened.clear(); }

    void opensOnlyWebAddresses_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("handedOn"); // empty: refused
        QTest::newRow("https") << "open"_ba << u"https://www.alipay.com/"_s
                               << u"https://www.alipay.com/"_s;
        QTest::newRow("http with a query")
            << "open"_ba << u"http://shop.lanye.example/item.htm?id=0000"_s
            << u"http://shop.lanye.example/item.htm?id=0000"_s;
        // QUrl lower-cases the scheme, so the expected text differs from the target here.
        QTest::newRow("scheme in capitals")
            << "open"_ba << u"HTTPS://lanye.example/"_s << u"https://lanye.example/"_s;
        QTest::newRow("e-mail address") << "open"_ba << u"donate@lanye.example"_s << QString();
        QTest::newRow("mailto") << "open"_ba << u"mailto:donate@lanye.example"_s << QString();
        QTest::newRow("local file") << "open"_ba << u"file:///etc/passwd"_s << QString();
        QTest::newRow("program path") << "open"_ba << u"/usr/bin/xterm"_s << QString();
        QTest::newRow("script") << "open"_ba << u"javascript:alert(1)"_s << QString();
        // The scheme alone would pass; the missing host is what refuses it.
        QTest::newRow("no host") << "open"_ba << u"http://"_s << QString();
        QTest::newRow("empty") << "open"_ba << QString() << QString();
        // The address is acceptable, so only the verb can cause the refusal.
        QTest::newRow("other verb") << "edit"_ba << u"https://lanye.example/"_s << QString();
    }
    void opensOnlyWebAddresses() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, target);
        QFETCH(QString, handedOn);
        const int result =
            ShellExecuteA(nullptr, verb.constData(), target, nullptr, nullptr, SW_SHOW);
        // Comparing the whole list also catches an address handed on twice.
        QCOMPARE(opened, handedOn.isEmpty() ? QStringList() : QStringList{handedOn});
        // By the Windows convention a result above 32 means success; SE_ERR_NOASSOC is 31, so it
        // counts as refused.
        QCOMPARE(result > 32, !handedOn.isEmpty());
    }

    // Kept out of the table because QByteArray::constData() never returns null, even for an empty
    // array.
    void noVerbIsRefused() {
        QCOMPARE(
            ShellExecuteA(nullptr, nullptr, u"https://lanye.example/"_s, nullptr, nullptr, SW_SHOW),
            SE_ERR_NOASSOC);
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(TestShellApi)
#include "tst_love_shellapi.moc"
