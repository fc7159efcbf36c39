/*
 * Holds the loaded forms as weak pointers, so a deleted form drops out of forms() and is pruned
 * later.
 */
#include "FormRegistry.h"

QList<QWidget *> FormRegistry::forms() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &widget : m_forms) {
        if (widget)
            result.append(widget.data());
    }
    return result;
}

void FormRegistry::add(QWidget *form)
{
    m_forms.append(form);
}

void FormRegistry::forget(QWidget *form)
{
    // Entries of deleted forms are cleared too.
    m_forms.removeIf([form](const QPointer<QWidget> &widget) { return widget == form || !widget; });
}

void FormRegistry::unload(QWidget *form)
{
    if (form)
        form->close();
}
