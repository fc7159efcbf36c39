#include "frmFarewell.h"

#include "common/AppInfo.h"
#include "common/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

frmFarewell::frmFarewell() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmFarewell"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppInfo::caption());
    setFont(AppInfo::formFont());
    setFixedSize(Twips::toPixels(5400), Twips::toPixels(2160));

    lblFarewell = new QLabel(
        tr("Thank you for taking the chakra test. May your energy stay in balance. Goodbye!"),
        this);
    lblFarewell->setObjectName(QStringLiteral("lblFarewell"));
    lblFarewell->setWordWrap(true);
    lblFarewell->setAlignment(Qt::AlignCenter);
    lblFarewell->setGeometry(Twips::rect(240, 240, 4920, 900));

    cmdExit = new QPushButton(tr("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(Twips::rect(2070, 1380, 1260, 435));
    cmdExit->setFocus();
    // The focus lands on the button as the window appears, and a screen reader speaks the
    // focused control: with the message as its description, the goodbye is read out too.
    cmdExit->setAccessibleDescription(lblFarewell->text());
    connect(cmdExit, &QPushButton::clicked, this, &frmFarewell::cmdExit_Click);
}

void frmFarewell::cmdExit_Click()
{
    emit dismissed();
}

void frmFarewell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        cmdExit_Click();
    else
        QDialog::keyPressEvent(event);
}

void frmFarewell::closeEvent(QCloseEvent *event)
{
    emit dismissed();
    // Reached only when the process-ending seam returns, that is in tests.
    emit unloaded();
    event->accept();
}
