#pragma once

#include <QListWidget>

// The folders of one volume: its root, the folders down to the open one, the open folder,
// then the open folder's subfolders sorted regardless of case, hidden ones left out. It
// starts on the process's current directory. A click only highlights an item; a double
// click opens it. Opening a folder makes it the process's current directory; a folder
// that cannot be entered raises EInOutError and the list stays as it was.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The open folder: absolute, no trailing separator except for "/".
    const QString& Directory() const { return FDirectory; }
    void SetDirectory(const QString& folder);

    // The mount point of the open folder's volume. Another one opens that volume's root;
    // the same one changes nothing.
    QString Drive() const;
    void SetDrive(const QString& root);

    // The folder that an item stands for.
    QString ItemPath(int row) const;

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void BuildList();

    QString FDirectory;
    int FItemHeight = 16;
};
