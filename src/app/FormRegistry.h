#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The program's loaded forms, in the order they were loaded. Each form exists at most once:
// it is created on first use, and using it after it was unloaded creates it afresh.
class FormRegistry final
{
public:
    template <class Form> Form *loaded() const
    {
        for (const QPointer<QWidget> &widget : m_forms) {
            if (auto *form = qobject_cast<Form *>(widget.data()))
                return form;
        }
        return nullptr;
    }

    QList<QWidget *> forms() const;
    void add(QWidget *form);
    // Called by a form's unload handler once the unload goes ahead.
    void forget(QWidget *form);
    // Unloads a form: its unload handler runs, then the window goes.
    static void unload(QWidget *form);

private:
    QList<QPointer<QWidget>> m_forms;
};
