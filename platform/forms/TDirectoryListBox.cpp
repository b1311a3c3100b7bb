/*
 * Shows the path to the open folder and its subfolders as an indented list. Each item carries its
 * full path and its level as data: the path is what a double click opens, the level is what the
 * delegate turns into an indent. Opening a folder goes through SetDirectory, which changes the
 * process's current directory first and then rebuilds the whole list from it.
 */
#include "TDirectoryListBox.h"

#include "Application.h"
#include "CurrentDir.h"
#include "FileGlyphs.h"
#include "Volumes.h"

#include <QDir>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// The item's full path and its depth below the volume root, kept beside the displayed text.
constexpr int pathRole = Qt::UserRole;
constexpr int levelRole = Qt::UserRole + 1;
constexpr int indentStep = 8;

// Draws every item indented by its level, in rows of the list's item height.
class IndentDelegate : public QStyledItemDelegate {
public:
    explicit IndentDelegate(TDirectoryListBox* list) : QStyledItemDelegate(list), FList(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        // Only the left edge moves, so the icon, text and selection start further right while the
        // row still ends at the list's edge.
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The indent is added to the width so that deep items are not measured too narrow.
        return {size.width() + indent(index), FList->ItemHeight()};
    }

private:
    static int indent(const QModelIndex& index) {
        return index.data(levelRole).toInt() * indentStep;
    }

    TDirectoryListBox* FList;
};

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    // BuildList works from FDirectory, which must be set before it.
    FDirectory = GetCurrentDir();
    BuildList();
}

void TDirectoryListBox::SetDirectory(const QString& folder) {
    // This comes first because it raises when the folder cannot be entered, before the field or
    // the list has changed. The directory is then read back, so FDirectory holds the process's
    // form of the path rather than the caller's.
    ChDir(folder);
    FDirectory = GetCurrentDir();
    BuildList();
}

QString TDirectoryListBox::Drive() const {
    return VolumeRootOf(MountedVolumes(), FDirectory);
}

void TDirectoryListBox::SetDrive(const QString& root) {
    if (root != Drive())
        SetDirectory(root);
}

QString TDirectoryListBox::ItemPath(int row) const {
    const QListWidgetItem* entry = item(row);
    // A row outside the list has no item and gives an empty path.
    return entry ? entry->data(pathRole).toString() : QString();
}

void TDirectoryListBox::SetItemHeight(int height) {
    FItemHeight = height;
    // The rows get their height from the delegate, so they have to be laid out again.
    doItemsLayout();
}

// With the root /home and the open folder /home/user/docs, the rows are /home at level 0, user at
// level 1 (8 pixels in), docs at level 2 (16 pixels) and the subfolders of docs at level 3 (24
// pixels).
void TDirectoryListBox::BuildList() {
    clear();
    auto add = [this](const QString& text, const QString& path, int level, TFolderGlyph glyph) {
        auto* entry = new QListWidgetItem(QIcon(FolderGlyph(glyph)), text, this);
        entry->setData(pathRole, path);
        entry->setData(levelRole, level);
    };
    const QString root = Drive();
    QStringList names = FDirectory.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
    // When the open folder is the root itself, no names remain and the root gets the glyph of the
    // current folder.
    add(root, root, 0, names.isEmpty() ? TFolderGlyph::fgCurrent : TFolderGlyph::fgOpen);
    QString path = root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The root "/" already ends in a separator, and a second one must not be added.
        path = path.endsWith(u'/') ? path + names[i] : path + u'/' + names[i];
        add(names[i], path, int(i) + 1,
            i + 1 == names.size() ? TFolderGlyph::fgCurrent : TFolderGlyph::fgOpen);
    }
    // The open folder is the last row so far; the row is noted before the subfolders are appended.
    const int openRow = count() - 1;
    const QDir open(FDirectory);
    for (const QString& name :
         open.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(name, open.filePath(name), int(names.size()) + 1, TFolderGlyph::fgClosed);
    setCurrentRow(openRow);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    // The path is copied out and captured by value, because SetDirectory clears the list and with
    // it the item behind the index.
    const QString folder = index.data(pathRole).toString();
    Dispatch([this, folder] { SetDirectory(folder); });
}
