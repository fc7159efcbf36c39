#include "DialogDriver.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

DialogDriver::DialogDriver()
{
    QTimer::singleShot(20, this, &DialogDriver::step);
}

void DialogDriver::step()
{
    // The next look is due even while this one waits in a dialog's own event loop (a timer
    // does not fire again while its handler runs).
    QTimer::singleShot(20, this, &DialogDriver::step);
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        messages << box->text();
        if (!answers.isEmpty())
            box->button(answers.takeFirst())->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        ++fileDialogs;
        title = dialog->windowTitle();
        nameFilters = dialog->nameFilters();
        defaultSuffix = dialog->defaultSuffix();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (names.isEmpty() || !edit || !buttons) {
            dialog->reject();
            return;
        }
        edit->setText(names.takeFirst());
        buttons->button(QDialogButtonBox::Save)->click();
    }
}
