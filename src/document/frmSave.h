#pragma once

#include "PrintSystem.h"
#include "result/ResultContext.h"

#include <QDialog>
#include <memory>

class ClickableLabel;
class QGroupBox;
class QPrinter;
class QPushButton;
class QTextDocument;
class QTextEdit;

// The result document window: composes the current run's result as a formatted document when
// it loads, and saves it as RTF or prints it on the default printer. Modal; every opening
// composes afresh, since closing unloads it.
class frmSave final : public QDialog
{
    Q_OBJECT

public:
    explicit frmSave(const ResultContext &context);
    // Shows the window modally over `over`; returns when it has been unloaded.
    void openModal(QWidget *over);

    // Writes the document as RTF to path through a temporary file, so that a failure leaves
    // whatever was at path untouched. On failure returns false and says why in reason.
    static bool saveAsRtf(const QTextDocument &document, const QString &path, QString &reason);
    // Prints the whole document on the printer's pages, with no page numbers or other
    // additions, whatever the printer's output (a queue or a PDF file). On failure returns
    // false and says why in reason.
    static bool printDocument(const QTextDocument &document, QPrinter &printer, QString &reason);
    // Writes the document as a PDF file through the printing path, then puts it in place
    // whole, so that a failure leaves no partial file. On failure returns false with a reason.
    static bool exportPdf(const QTextDocument &document, const QString &path, QString &reason);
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
    static bool printToPdf(const QTextDocument &document, const QString &printerName,
                           const QString &path, QString &reason);
    void tellNotPrinted(const PrintSystem::Answer &answer);
    void Form_Load();
    void centreOnScreen();

    ResultContext m_context;
    std::unique_ptr<PrintSystem> m_printSystem;
};
