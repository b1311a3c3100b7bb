/*
 * Connects the handler names that a layout stored as dynamic properties to slots of the form. The
 * walk over the form and its children asks each publisher of events for the field behind a
 * property name; the field's type then selects the parameter list the slot must have. The slot is
 * looked up by its full signature, and the field receives a function that calls it by index. The
 * properties must therefore be in place before binding starts.
 */
#include "PublishedEvents.h"

#include <QObject>
#include <QVariant>
#include <QtGlobal>

namespace {

// The parameters of a handler slot for each kind of event, as moc spells them.
template <class TEvent> constexpr const char* HandlerParameters = nullptr;
template <> constexpr const char* HandlerParameters<TNotifyEvent> = "(QObject*)";
template <> constexpr const char* HandlerParameters<TCloseEvent> = "(QObject*,TCloseAction&)";
template <>
constexpr const char* HandlerParameters<TMouseEvent> =
    "(QObject*,TMouseButton,TShiftState,int,int)";
template <>
constexpr const char* HandlerParameters<TMouseMoveEvent> = "(QObject*,TShiftState,int,int)";
template <> constexpr const char* HandlerParameters<TKeyEvent> = "(QObject*,int&,TShiftState)";

// A handler that calls the form's slot at that index; moc's call reads each argument
// through its address, so a reference parameter reaches the caller's variable.
template <class... TArgs>
std::function<void(TArgs...)> SlotCaller(QObject* form, int index,
                                         const std::function<void(TArgs...)>&) {
    // The first entry of argv is the place for a return value, which is not wanted here. The call
    // checks no argument types, so the index must belong to a slot with exactly these parameters;
    // Bind ensures that by its signature lookup.
    return [form, index](TArgs... args) {
        void* argv[] = {nullptr, &args...};
        QMetaObject::metacall(form, QMetaObject::InvokeMetaMethod, index, argv);
    };
}

template <class TEvent>
void Bind(QObject* form, const QByteArray& handler, const QByteArray& event, TEvent& field) {
    // The name and the parameters form one signature, for example btnPhotoClick with (QObject*),
    // normalized because indexOfMethod compares the text exactly.
    const QByteArray signature =
        QMetaObject::normalizedSignature(handler + HandlerParameters<TEvent>);
    const int index = form->metaObject()->indexOfMethod(signature);
    if (index < 0)
        qFatal("%s has no handler slot %s for %s", form->metaObject()->className(),
               signature.constData(), event.constData());
    // The old value of the field is passed only so that the argument types can be deduced from it.
    field = SlotCaller(form, index, field);
}

} // namespace

void BindPublishedHandlers(QObject* form) {
    QList<QObject*> objects = form->findChildren<QObject*>();
    // findChildren does not include the form itself, whose own events are bound as well.
    objects.prepend(form);
    for (QObject* object : objects) {
        auto* events = dynamic_cast<TPublishedEvents*>(object);
        if (!events)
            continue;
        for (const QByteArray& event : object->dynamicPropertyNames()) {
            const TEventField field = events->PublishedEvent(event);
            // A property that the object does not publish as an event is left alone.
            if (std::holds_alternative<std::monostate>(field))
                continue;
            const QByteArray handler = object->property(event).toString().toLatin1();
            std::visit(
                [&](auto target) {
                    // The visitor is compiled for every alternative of the variant, including
                    // monostate, which cannot be dereferenced.
                    if constexpr (std::is_pointer_v<decltype(target)>)
                        Bind(form, handler, event, *target);
                },
                field);
        }
    }
}
