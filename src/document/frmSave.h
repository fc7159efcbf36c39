#pragma once

#include "PrintSystem.h"
#include "result/ResultContext.h"
#include "result/StyledRun.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <memory>

class ClickableLabel;
class DocumentPrinter;
class QGroupBox;
class QPushButton;
class QTextEdit;

// The result document window: composes the run's result as a formatted document when it
// loads and shows it; Save, Export PDF and Print hand the composed document to the outputs of
// DocumentOutput and DocumentPrinter. Modal; every opening composes afresh, since closing
// unloads it. A stored run's window names the moment of its result in its title.
class frmSave final : public QDialog
{
    Q_OBJECT

public:
    explicit frmSave(const ResultContext &context);
    // Shows the window modally over `over`; returns when it has been unloaded.
    void openModal(QWidget *over);

    // The name the save dialog would give: a file name with no dot at all gets the suffix.
    static QString withDefaultSuffix(const QString &path,
                                     const QString &suffix = QStringLiteral("rtf"));

    QTextEdit *RTB = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExportPdf = nullptr;
    ClickableLabel *Label3 = nullptr;
    ClickableLabel *Label14 = nullptr;
    QGroupBox *fraFullBrand = nullptr;
    ClickableLabel *lblCobrand = nullptr;
    ClickableLabel *lblFullBrand = nullptr;

    // Print hands its job to this print system; tests put a scripted one in place of CUPS.
    // Printing finishes after the click, once the print service has answered.
    void setPrintSystem(std::unique_ptr<PrintSystem> printSystem);

    void cmdSave_Click();
    void cmdPrint_Click();
    void cmdExportPdf_Click();
    // Escape unloads the window like its close box.
    void reject() override;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void printFinished(const QString &message, int style);
    void Form_Load();
    void centreOnScreen();

    ResultContext m_context;
    const QDateTime m_takenAt;
    QList<StyledRun> m_runs;
    DocumentPrinter *m_printer;
};
