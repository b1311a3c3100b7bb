/*
 * Supplies Qt's accessibility layer with a factory that chooses an interface by class name, and
 * announces description changes through an event and the test hook.
 */
#include "Accessibility.h"

#include "Forms.h"

#include <QAccessibleWidget>

std::function<void(QWidget*)> DescriptionChangeHeard;

namespace {

class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    // Worked out at each query, not at construction, since IsModal() can change while the
    // interface lives.
    QAccessible::Role role() const override {
        return static_cast<const TForm*>(widget())->IsModal() ? QAccessible::Dialog
                                                              : QAccessible::Window;
    }
};

QAccessibleInterface* ProgramAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm"))
        return new TFormAccessible(static_cast<TForm*>(object));
    if (className == QLatin1String("TImage") || className == QLatin1String("TShape"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    // Null passes the object on. Qt asks again with each base class name, so a class derived from
    // TForm still matches "TForm".
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ProgramAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void SetAccessibleDescription(QWidget* widget, const QString& description) {
    // An unchanged text sends no event, so a hint set repeatedly is not announced repeatedly.
    if (widget->accessibleDescription() == description)
        return;
    widget->setAccessibleDescription(description);
    QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    if (DescriptionChangeHeard)
        DescriptionChangeHeard(widget);
}
