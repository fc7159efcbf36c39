#pragma once

#include <QString>

class QWidget;

// The questions the program puts to the user, behind one seam so that tests can answer them.
// Styles follow the classic numbering: 64 information icon with OK, 68 information icon with
// Yes and No (Yes the default), 16 critical icon with OK, 292 question icon with Yes and No (No
// the default, for questions whose Yes cannot be undone). The answer codes are 1 (OK), 6 (Yes)
// and 7 (No).
class Prompts
{
public:
    enum Style {
        Information = 64,
        InformationYesNo = 68,
        Critical = 16,
        QuestionYesNoDefaultNo = 292
    };
    enum Answer { Ok = 1, Yes = 6, No = 7 };

    virtual ~Prompts() = default;
    // A modal message box titled "Lotuswheel".
    virtual int MsgBox(const QString &text, int style) = 0;
    // The save dialog, proposing a file name when one is given: returns the chosen path, or an
    // empty string when the user cancels.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &defaultSuffix,
                                 const QString &proposedName = QString()) = 0;
};

// The real prompts: QMessageBox and the platform's file dialog (a portal's or the desktop's
// where there is one, Qt's own elsewhere). Each kind of file (by its default suffix) starts in
// the folder it was last saved in, kept in the settings file named settingsName (the reminder's
// file), else in the user's Documents folder; an empty settingsName remembers nothing.
class WidgetPrompts final : public Prompts
{
public:
    explicit WidgetPrompts(const QString &settingsName = QString());

    int MsgBox(const QString &text, int style) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &defaultSuffix, const QString &proposedName) override;

private:
    QString startFolder(const QString &suffix) const;
    void rememberFolder(const QString &suffix, const QString &folder) const;

    QString m_settingsName;
};
