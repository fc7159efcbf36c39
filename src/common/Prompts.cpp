/*
 * Puts the program's questions to the user through Qt widgets. MsgBox turns a numeric style into a
 * QMessageBox's icon and buttons, then maps the button pressed back to an answer code.
 * saveFileName reruns a save dialog until it gets a usable path or a cancel. The dialog opens in
 * startFolder for the file's default suffix, and only an accepted path reaches rememberFolder, so
 * the next save of that suffix starts there.
 */
#include "Prompts.h"

#include "AppInfo.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

WidgetPrompts::WidgetPrompts(const QString &settingsName) : m_settingsName(settingsName) {}

int WidgetPrompts::MsgBox(const QString &text, int style)
{
    // Parented to whichever window is active, which may be none; the title is the program's.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(AppInfo::title());
    // A CR, alone or before an LF, starts a new line; a label needs an LF for that.
    QString shown = text;
    // CRLF pairs go first: replacing lone CRs before them would turn "a\r\nb" into "a\n\nb", an
    // extra blank line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (style) {
    case InformationYesNo:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case QuestionYesNoDefaultNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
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
    // Escape or closing the box counts as No for the Yes/No styles, and the OK styles report Ok
    // however the box was closed.
    if (style == InformationYesNo || style == QuestionYesNoDefaultNo)
        return pressed == QMessageBox::Yes ? Yes : No;
    return Ok;
}

QString WidgetPrompts::saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                    const QString &defaultSuffix, const QString &proposedName)
{
    QFileDialog dialog(parent, title, startFolder(defaultSuffix), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    // The dialog asks before replacing a file, but takes a name in a folder that does not exist
    // or one that cannot be written; those are refused here and the dialog comes back.
    for (;;) {
        // A cancel, or an accept with no file selected, yields the empty string that callers read
        // as a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString path = dialog.selectedFiles().constFirst();
        const QFileInfo file(path);
        const QFileInfo folder(file.absolutePath());
        QString problem;
        // An existing file must itself be writable, while a new one needs a writable folder.
        if (!folder.isDir())
            problem =
                QStringLiteral("%1\nThe folder does not exist. Check the path and try again.");
        else if (file.exists() ? !file.isWritable() : !folder.isWritable())
            problem = QStringLiteral("%1\nThis file is read-only or its folder is write-protected. "
                                     "Choose another name or folder.");
        if (problem.isEmpty()) {
            // Only a path that passed both checks moves the remembered start folder for this
            // suffix.
            rememberFolder(defaultSuffix, file.absolutePath());
            return path;
        }
        QMessageBox::warning(parent, title, problem.arg(QDir::toNativeSeparators(path)));
        // Keeps the refused name proposed when the loop shows the dialog again.
        dialog.selectFile(file.fileName());
    }
}

namespace {
QString folderKey(const QString &suffix)
{
    return QStringLiteral("Folders/") + suffix;
}
} // namespace

QString WidgetPrompts::startFolder(const QString &suffix) const
{
    if (!m_settingsName.isEmpty()) {
        const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_settingsName);
        const QString last = settings.value(folderKey(suffix)).toString();
        // A remembered folder that has since gone is passed over for the default.
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void WidgetPrompts::rememberFolder(const QString &suffix, const QString &folder) const
{
    // With no settings name nothing is stored, and startFolder likewise reads nothing.
    if (m_settingsName.isEmpty())
        return;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, m_settingsName);
    settings.setValue(folderKey(suffix), folder);
    // The program may end without unwinding (EndProgram), so the value is written now.
    settings.sync();
}
