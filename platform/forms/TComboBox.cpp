/*
 * Adapts Qt's combo box to the form library's index, item height and change event. Only the user's
 * picks lead to OnChange, while the row height reaches the drop-down list through a delegate that
 * reads it back from the box.
 */
#include "TComboBox.h"

#include "Application.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace {

// Gives the rows of the drop-down list the combo box's item height.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    // The list view is the delegate's parent and deletes it.
    ItemHeightDelegate(const TComboBox* box) : QStyledItemDelegate(box->view()), FBox(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0, the initial value, keeps the style's own row height.
        if (FBox->ItemHeight() > 0)
            size.setHeight(FBox->ItemHeight());
        return size;
    }

private:
    const TComboBox* FBox;
};

} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // Qt emits activated only for a pick by the user, so SetItemIndex does not run OnChange. It is
    // also emitted when the user picks the item that is already selected.
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange)
            Dispatch([this] { OnChange(this); });
    });
}

void TComboBox::SetItemIndex(int index) {
    if (index != currentIndex())
        setCurrentIndex(index);
}

// Among items that differ only in case, the first one wins.
int TComboBox::FindStringExact(const QString& text) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TComboBox::SetItemHeight(int height) {
    FItemHeight = height;
    // One delegate is enough, as it asks the box for the current height each time.
    if (!dynamic_cast<ItemHeightDelegate*>(view()->itemDelegate()))
        view()->setItemDelegate(new ItemHeightDelegate(this));
}

TEventField TComboBox::PublishedEvent(const QByteArray& name) {
    return name == "OnChange" ? TEventField(&OnChange) : TEventField();
}
