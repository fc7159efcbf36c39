/*
 * Gives every ClickableLabel an accessibility interface with the Link role: a factory registered
 * once answers for that class, and the interface lists press first among its actions, which clicks
 * the label.
 */
#include "AccessibleLink.h"

#include "ClickableLabel.h"

namespace {
QAccessibleInterface *linkFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClickableLabel") && object && object->isWidgetType())
        return new AccessibleLink(static_cast<ClickableLabel *>(object));
    return nullptr;
}
} // namespace

AccessibleLink::AccessibleLink(ClickableLabel *label) : QAccessibleWidget(label, QAccessible::Link)
{
}

void AccessibleLink::installFactory()
{
    // A function-local static is initialized only once, so the call from each label's constructor
    // registers the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(linkFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ClickableLabel *AccessibleLink::label() const
{
    return static_cast<ClickableLabel *>(widget());
}

QStringList AccessibleLink::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleLink::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        label()->click();
    else
        QAccessibleWidget::doAction(actionName);
}
