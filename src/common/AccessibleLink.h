#pragma once

#include <QAccessibleWidget>

class ClickableLabel;

// What assistive technology sees of a ClickableLabel: a link, named by its text, whose press
// action opens it as a click does. A plain label would be read as static text, and a screen
// reader user would never learn that it can be followed.
class AccessibleLink final : public QAccessibleWidget
{
public:
    explicit AccessibleLink(ClickableLabel *label);

    // Registers the interface for every ClickableLabel; once is enough, more is harmless.
    static void installFactory();

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    ClickableLabel *label() const;
};
