// What a screen reader finds in each window: the window's role and title, and a name for
// every edit box, list and button, the preview's status and the cut frame's size.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "tst_photo_support.h"

#include "About.h"
#include "Camera.h"
#include "CaptureDrivers.h"
#include "CaptureWindow.h"
#include "CardEdtBut.h"
#include "Config.h"
#include "LinkBox.h"
#include "Love.h"
#include "SavePath.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TDirectoryListBox.h"
#include "TDriveComboBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "UntConfig.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every interface below root, by the object it stands for.
QHash<QObject*, QAccessibleInterface*> accessibleTree(QAccessibleInterface* root) {
    QHash<QObject*, QAccessibleInterface*> tree;
    QList<QAccessibleInterface*> pending{root};
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeFirst();
        if (!node->object())
            continue; // an item of a list, not a control
        tree.insert(node->object(), node);
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i))
                pending << child;
    }
    return tree;
}

QString nameOf(const QHash<QObject*, QAccessibleInterface*>& tree, QObject* object) {
    QAccessibleInterface* node = tree.value(object);
    return node ? node->text(QAccessible::Name) : u"(not in the tree)"_s;
}

// What a screen reader says of a combo box: on Linux its name is its current item, and
// its label comes through the labelled-by relation or its description.
QString labelOf(QAccessibleInterface* node) {
    const auto labels = node->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    return node->text(QAccessible::Description);
}

bool insideComboBox(const QObject* object) {
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        if (parent->inherits("QComboBox"))
            return true;
    return false;
}

// The window's role and title, and a name (a label for combo boxes) for every edit box,
// list, combo box and button in it.
void checkWindow(TForm& form, QAccessible::Role role) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&form);
    QVERIFY(root);
    QCOMPARE(root->role(), role);
    QCOMPARE(root->text(QAccessible::Name), form.windowTitle());
    const auto tree = accessibleTree(root);
    for (auto node = tree.begin(); node != tree.end(); ++node) {
        QObject* object = node.key();
        if (insideComboBox(object))
            continue;
        const QString what = object->objectName() + u" of "_s + object->metaObject()->className();
        if (qobject_cast<QComboBox*>(object))
            QVERIFY2(!labelOf(node.value()).isEmpty(), qPrintable(what));
        else if (qobject_cast<QLineEdit*>(object) || qobject_cast<QAbstractItemView*>(object) ||
                 qobject_cast<QAbstractButton*>(object))
            QVERIFY2(!node.value()->text(QAccessible::Name).isEmpty(), qPrintable(what));
    }
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
    TestApplication app;
    std::optional<ScopedAppConfig> config;

private slots:
    void init() { config.emplace(); }
    void cleanup() {
        config.reset();
        SetCaptureDriversSeam(nullptr);
    }

    void mainWindowTellsWhyThereIsNoPicture() {
        const QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        SetCaptureDriversSeam([] { return TCaptureDriverList(); });
        TFormCamera form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        checkWindow(form, QAccessible::Window);
        auto* preview = form.findChild<TCaptureWindow*>();
        QVERIFY(preview);
        // Connecting runs in the background; the status is known once it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!preview->Connecting(), 10000);
        const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(&form));
        QCOMPARE(nameOf(tree, preview), u"未检测到摄像头"_s);
    }

    void cutDialogNamesItsControlsAndTheFrameSize() {
        const SnapshotCache cache;
        writeSnapshot(quarters(640, 480));
        TFormPhotoOk form;
        showModalAndDrive(form, [&] {
            dragFrame(form, onPreview(form, 40, 30), onPreview(form, 140, 110));
            checkWindow(form, QAccessible::Dialog);
            const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(&form));
            QCOMPARE(nameOf(tree, form.edtName), u"照片文件名："_s);
            QCOMPARE(nameOf(tree, form.img1), u"【形象造型】"_s);
            QCOMPARE(tree.value(form.img1)->role(), QAccessible::Graphic);
            QAccessibleInterface* frame = tree.value(form.shp1);
            QVERIFY(frame);
            QCOMPARE(frame->text(QAccessible::Name), u"剪切区域"_s);
            QCOMPARE(frame->text(QAccessible::Description), u"100 × 80"_s);
            QTest::mouseClick(form.btnPhotoOk, Qt::LeftButton);
            QCOMPARE(frame->text(QAccessible::Description), QString());
        });
    }

    void settingsDialogNamesItsBoxes() {
        TFormConfig form;
        showModalAndDrive(form, [&] {
            checkWindow(form, QAccessible::Dialog);
            const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(&form));
            QCOMPARE(nameOf(tree, form.EdtPath), u"照片保存路径："_s);
            QCOMPARE(labelOf(tree.value(form.cbbType)), u"照片格式："_s);
            auto* sideButton = form.EdtPath->findChild<QAbstractButton*>();
            QVERIFY(sideButton);
            QCOMPARE(nameOf(tree, sideButton), u"选择照片保存路径"_s);
        });
    }

    void folderChooserNamesItsLists() {
        TFormSavePath form;
        showModalAndDrive(form, [&] {
            checkWindow(form, QAccessible::Dialog);
            const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(&form));
            QCOMPARE(labelOf(tree.value(form.DriveComboBox1)), u"驱动器"_s);
            QCOMPARE(nameOf(tree, form.DirectoryListBox1), u"文件夹"_s);
        });
    }

    void aboutAndDonationDialogs() {
        TFormAbout about;
        showModalAndDrive(about, [&] { checkWindow(about, QAccessible::Dialog); });
        TFormLove love;
        showModalAndDrive(love, [&] {
            checkWindow(love, QAccessible::Dialog);
            const auto tree = accessibleTree(QAccessible::queryAccessibleInterface(&love));
            QCOMPARE(nameOf(tree, love.edtLove1), u"1、可以通过下边的淘宝连接捐赠"_s);
            QCOMPARE(nameOf(tree, love.edtLove2), u"2、可以通过下边的支付宝号捐赠"_s);
            QCOMPARE(nameOf(tree, love.edtLove3), love.Label5->text());
        });
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
