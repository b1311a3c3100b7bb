// Qt's own dialogs and standard buttons speak Chinese once the program installs Qt's
// translation, as the program does at start-up.
#include "QtTranslation.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestQtTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QMessageBox(QMessageBox::NoIcon, u"t"_s, u"x"_s, QMessageBox::Ok)
                     .button(QMessageBox::Ok)
                     ->text(),
                 u"OK"_s);
        QVERIFY(InstallQtTranslation(*QCoreApplication::instance()));
    }

    void standardButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << u"确定"_s;
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << u"取消"_s;
    }
    void standardButtons() {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto standard = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box(standard);
        QCOMPARE(box.button(standard)->text(), text);
        // The error box is a message box with a standard button.
        QMessageBox message(QMessageBox::Critical, u"澜页软件"_s, u"x"_s,
                            QMessageBox::StandardButton(button));
        QCOMPARE(message.button(QMessageBox::StandardButton(button))->text(), text);
    }
};

QTEST_MAIN(TestQtTranslation)
#include "tst_qt_translation.moc"
