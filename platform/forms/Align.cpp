/*
 * Lays out child widgets from settings kept in their dynamic properties. Realign treats each
 * container in two passes: aligned children cut strips off a shrinking free rectangle, then
 * anchored children are placed from their recorded margins. It then goes down into the children.
 * The margins must be recorded while the parent still has its designed size, because the anchor
 * pass derives each new position from them.
 */
#include "Align.h"

#include <QRect>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

const char* const alignProperty = "Align";
const char* const anchorsProperty = "Anchors";
const char* const marginsProperty = "_anchorMargins"; // right and bottom distances

struct AlignName {
    TAlign align;
    const char* name;
};
constexpr AlignName alignNames[] = {{TAlign::alTop, "alTop"},
                                    {TAlign::alBottom, "alBottom"},
                                    {TAlign::alLeft, "alLeft"},
                                    {TAlign::alRight, "alRight"},
                                    {TAlign::alClient, "alClient"}};

struct AnchorName {
    TAnchorKind kind;
    const char* name;
};
constexpr AnchorName anchorNames[] = {
    {akLeft, "akLeft"}, {akTop, "akTop"}, {akRight, "akRight"}, {akBottom, "akBottom"}};

QList<QWidget*> childControls(QWidget* container) {
    return container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Tops and bottoms go first and take the full width; lefts and rights share the height left over;
// the client gets the rest. In a 400x300 container, a top 30 high, a bottom 20 high and a left 100
// wide leave the client 300x250 at (100, 30).
void alignChildren(QWidget* container) {
    QRect free = container->contentsRect();
    auto children = childControls(container);
    auto take = [&](TAlign align) {
        std::vector<QWidget*> list;
        // Child windows are placed on the screen, not in the container, so they are left out.
        // Visibility is not tested: a hidden aligned child still takes its strip.
        for (QWidget* child : children)
            if (!child->isWindow() && GetAlign(child) == align)
                list.push_back(child);
        return list;
    };
    // Stable order: tops from the top down, bottoms from the bottom up, as placed.
    auto tops = take(TAlign::alTop);
    std::stable_sort(tops.begin(), tops.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    for (QWidget* c : tops) {
        c->setGeometry(free.left(), free.top(), free.width(), c->height());
        free.setTop(free.top() + c->height());
    }
    auto bottoms = take(TAlign::alBottom);
    std::stable_sort(bottoms.begin(), bottoms.end(),
                     [](auto* a, auto* b) { return a->y() > b->y(); });
    for (QWidget* c : bottoms) {
        // QRect::bottom() is the last row inside, hence the + 1: with bottom() at 299, a control
        // 20 high starts at 280 and the free area then ends at 279.
        c->setGeometry(free.left(), free.bottom() + 1 - c->height(), free.width(), c->height());
        free.setBottom(free.bottom() - c->height());
    }
    auto lefts = take(TAlign::alLeft);
    std::stable_sort(lefts.begin(), lefts.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    for (QWidget* c : lefts) {
        // Tops and bottoms together may be higher than the container, which makes the free height
        // negative.
        c->setGeometry(free.left(), free.top(), c->width(), std::max(0, free.height()));
        free.setLeft(free.left() + c->width());
    }
    auto rights = take(TAlign::alRight);
    std::stable_sort(rights.begin(), rights.end(),
                     [](auto* a, auto* b) { return a->x() > b->x(); });
    for (QWidget* c : rights) {
        c->setGeometry(free.right() + 1 - c->width(), free.top(), c->width(),
                       std::max(0, free.height()));
        free.setRight(free.right() - c->width());
    }
    // The free rectangle is not reduced here, so several client children would all get the same
    // area.
    for (QWidget* c : take(TAlign::alClient))
        c->setGeometry(free.left(), free.top(), std::max(0, free.width()),
                       std::max(0, free.height()));
}

// Both opposite anchors stretch a control, the far one alone moves it. With a right margin of 10
// and a parent now 500 wide, a control at left 20 with both becomes 470 wide; one 80 wide with
// akRight alone moves to left 410.
void anchorChildren(QWidget* container) {
    const QSize size = container->size();
    for (QWidget* child : childControls(container)) {
        if (child->isWindow() || GetAlign(child) != TAlign::alNone)
            continue;
        const QVariant margins = child->property(marginsProperty);
        // Without recorded margins there is nothing to measure from, so the control keeps its
        // geometry.
        if (!margins.isValid())
            continue;
        const QPoint m = margins.toPoint();
        const TAnchors anchors = GetAnchors(child);
        QRect r = child->geometry();
        if (anchors & akRight) {
            if (anchors & akLeft)
                r.setWidth(std::max(0, size.width() - m.x() - r.left()));
            else
                r.moveLeft(size.width() - m.x() - r.width());
        }
        if (anchors & akBottom) {
            if (anchors & akTop)
                r.setHeight(std::max(0, size.height() - m.y() - r.top()));
            else
                r.moveTop(size.height() - m.y() - r.height());
        }
        child->setGeometry(r);
    }
}

// Stores the right distance as x and the bottom distance as y. QRect::right() is the last column
// inside, hence the - 1: a control at 20, 370 wide, in a parent of 400 has right() 389 and a
// margin of 10.
void recordMargins(QWidget* control, const QSize& parentSize) {
    const QRect r = control->geometry();
    control->setProperty(marginsProperty, QPoint(parentSize.width() - r.right() - 1,
                                                 parentSize.height() - r.bottom() - 1));
}

} // namespace

void SetAlign(QWidget* control, TAlign align) {
    for (const auto& entry : alignNames)
        if (entry.align == align) {
            control->setProperty(alignProperty, QString::fromLatin1(entry.name));
            return;
        }
    // alNone has no entry in the table; setting an invalid QVariant removes the dynamic property.
    control->setProperty(alignProperty, QVariant());
}

TAlign GetAlign(const QWidget* control) {
    const QString name = control->property(alignProperty).toString();
    for (const auto& entry : alignNames)
        if (name == QLatin1String(entry.name))
            return entry.align;
    return TAlign::alNone;
}

void SetAnchors(QWidget* control, TAnchors anchors) {
    QStringList names;
    for (const auto& entry : anchorNames)
        if (anchors & entry.kind)
            names << QString::fromLatin1(entry.name);
    control->setProperty(anchorsProperty, names.join(u','));
}

TAnchors GetAnchors(const QWidget* control) {
    const QVariant value = control->property(anchorsProperty);
    // A control without the property stays at its place from the top left, whatever its parent's
    // size.
    if (!value.isValid())
        return TAnchors(akLeft) | akTop;
    TAnchors anchors;
    for (const QString& part : value.toString().split(u',', Qt::SkipEmptyParts))
        for (const auto& entry : anchorNames)
            if (part.trimmed() == QLatin1String(entry.name))
                anchors |= entry.kind;
    return anchors;
}

// Margins already recorded are kept, so a later call at another parent size does not replace the
// designed distances.
void RecordAnchors(QWidget* container) {
    const QSize size = container->size();
    for (QWidget* child : childControls(container)) {
        if (child->isWindow())
            continue;
        const TAnchors anchors = GetAnchors(child);
        if ((anchors & (akRight | akBottom)) && !child->property(marginsProperty).isValid())
            recordMargins(child, size);
        RecordAnchors(child);
    }
}

void RecordAnchorsAgain(QWidget* control) {
    if (control->parentWidget() && (GetAnchors(control) & (akRight | akBottom)))
        recordMargins(control, control->parentWidget()->size());
}

// Parents come before children: a nested container must have its final size before its own
// children are placed in it.
void Realign(QWidget* container) {
    alignChildren(container);
    anchorChildren(container);
    for (QWidget* child : childControls(container))
        if (!child->isWindow())
            Realign(child);
}
