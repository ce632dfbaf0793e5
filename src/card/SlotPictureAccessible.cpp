/*
 * Supplies Qt with an accessible button for each slot picture view, and turns its press action
 * into the view's clicked() signal.
 */
#include "card/SlotPictureAccessible.h"

#include "card/SlotPictureView.h"

namespace {

QAccessibleInterface *slotPictureFactory(const QString &className, QObject *object)
{
    // The cast relies on this name check; null lets Qt try other factories.
    if (className == QLatin1String("SlotPictureView") && object && object->isWidgetType())
        return new SlotPictureAccessible(static_cast<SlotPictureView *>(object));
    return nullptr;
}

} // namespace

SlotPictureAccessible::SlotPictureAccessible(SlotPictureView *view)
    : QAccessibleWidget(view, QAccessible::Button)
{}

void SlotPictureAccessible::install()
{
    // A static's initialiser runs once, so every view's constructor may call this without
    // registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(slotPictureFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QStringList SlotPictureAccessible::actionNames() const
{
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void SlotPictureAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        emit static_cast<SlotPictureView *>(widget())->clicked();
    else
        QAccessibleWidget::doAction(actionName);
}
