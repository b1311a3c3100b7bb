#pragma once

#include "PublishedEvents.h"

#include <QComboBox>

// A drop-down list (csDropDownList): the user picks an item and cannot type. With no
// item selected the box shows an empty text. OnChange runs when the user picks an item.
class TComboBox : public QComboBox, public TPublishedEvents {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    // -1 removes the selection. An equal index changes nothing.
    void SetItemIndex(int index);
    // The selected item's text, or "" with no selection.
    QString Text() const { return currentText(); }

    // The index of the item equal to text regardless of letter case, or -1.
    int FindStringExact(const QString& text) const;

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);

    TNotifyEvent OnChange;
    TEventField PublishedEvent(const QByteArray& name) override;

private:
    int FItemHeight = 0;
};
