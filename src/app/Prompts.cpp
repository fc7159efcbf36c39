/*
 * Shows the program's prompts as modal Qt dialogs. MsgBox turns a style code into an icon and a
 * set of buttons, then reduces the pressed button to the Prompts answer codes. saveFileName asks
 * for a path to save to and returns an empty string when none is chosen.
 */
#include "Prompts.h"

#include "AppInfo.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

int WidgetPrompts::MsgBox(const QString &text, int style)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(AppInfo::title());
    // A CR, alone or before an LF, starts a new line; a label needs an LF for that.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    // Any style other than InformationYesNo and Critical gets the plain Information box with a
    // single OK button.
    switch (style) {
    case InformationYesNo:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape or the close box answers No rather than leaving the question open.
        box.setEscapeButton(QMessageBox::No);
        break;
    case Critical:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    const int pressed = box.exec();
    // Only the yes/no style reports which button was pressed; every other style answers Ok,
    // whatever closed the box.
    if (style == InformationYesNo)
        return pressed == QMessageBox::Yes ? Yes : No;
    return Ok;
}

QString WidgetPrompts::saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                    const QString &defaultSuffix)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog, or an accepted one with no selected file, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
