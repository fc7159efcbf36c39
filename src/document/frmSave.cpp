#include "frmSave.h"

#include "CupsPrintSystem.h"
#include "DocumentText.h"
#include "RtfWriter.h"
#include "common/AppInfo.h"
#include "common/ClickableLabel.h"
#include "common/FormParts.h"
#include "common/Prompts.h"
#include "common/Surface.h"
#include "common/Twips.h"
#include "common/WholeFile.h"
#include "common/WindowContext.h"
#include "common/modHelp.h"
#include "common/modRTB.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextFrame>
#include <memory>

namespace {
// The margin QTextDocument::print itself would leave around the text: 2 cm, in the 96 dpi
// units a document is laid out in.
constexpr qreal PrintMargin = 2.0 / 2.54 * 96.0;
} // namespace

frmSave::frmSave(const ResultContext &context)
    : QDialog(nullptr), m_context(context), m_printSystem(std::make_unique<CupsPrintSystem>())
{
    setObjectName(QStringLiteral("frmSave"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppInfo::caption());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(AppInfo::formFont());
    setFixedSize(Twips::toPixels(9480), Twips::toPixels(6930));

    Label3 = FormParts::addDiscussionLabel(this, 120, 120, 9240);
    Label3->setObjectName(QStringLiteral("Label3"));

    RTB = new QTextEdit(this);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setAccessibleName(tr("Your chakra result"));
    RTB->setGeometry(Twips::rect(120, 480, 9240, 4800));
    RTB->setReadOnly(true);
    // The result is the user's to read, not to copy out. With no text interaction at all the
    // control never holds a selection, so none of its text can reach the clipboard, the X11
    // primary selection or a drag, and it has no context menu; the keys, the wheel and the
    // scroll bar still scroll it, and links still open (link detection handles the clicks).
    // Any interaction flag would bring copying back: the control copies on Ctrl+C and selects
    // all on Ctrl+A whatever flags it has, unless it has none.
    RTB->setTextInteractionFlags(Qt::NoTextInteraction);
    RTB->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The document is black on white whatever the desktop's colours, as it is printed.
    Surface::fix(RTB, Qt::white, Qt::black);
    QFont documentFont(QStringLiteral("Verdana"));
    documentFont.setPointSizeF(9.75);
    RTB->setFont(documentFont);
    RTB->document()->setDefaultFont(documentFont);
    QTextCharFormat regular;
    regular.setFont(documentFont);
    regular.setFontWeight(QFont::Normal);
    regular.setForeground(QColor(0, 0, 0));
    RTB->setCurrentCharFormat(regular);

    // Enter in the document must not save or print: neither button is a default button.
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(Twips::rect(120, 5400, 1335, 435));
    cmdSave->setAutoDefault(false);
    connect(cmdSave, &QPushButton::clicked, this, &frmSave::cmdSave_Click);

    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(Twips::rect(1575, 5400, 1335, 435));
    cmdPrint->setAutoDefault(false);
    connect(cmdPrint, &QPushButton::clicked, this, &frmSave::cmdPrint_Click);

    cmdExportPdf = new QPushButton(tr("&Export PDF"), this);
    cmdExportPdf->setObjectName(QStringLiteral("cmdExportPdf"));
    cmdExportPdf->setGeometry(Twips::rect(3030, 5400, 1335, 435));
    cmdExportPdf->setAutoDefault(false);
    connect(cmdExportPdf, &QPushButton::clicked, this, &frmSave::cmdExportPdf_Click);

    Label14 = new ClickableLabel(
        tr("Questions about your chakras? Ask them on our discussion board."), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setGeometry(Twips::rect(4560, 5385, 4800, 465));
    connect(Label14, &ClickableLabel::clicked, this, [] { modHelp::OpenHomePage(); });

    const FormParts::PromotionLabels promotion =
        FormParts::addPromotionLabels(this, 120, 5955, 9240);
    fraFullBrand = promotion.fraFullBrand;
    lblCobrand = promotion.lblCobrand;
    lblFullBrand = promotion.lblFullBrand;

    Form_Load();
    RTB->setFocus();
    // On a screen smaller than the window, its content scrolls so the buttons stay in reach.
    FormParts::fitToScreen(this);
    centreOnScreen();
}

void frmSave::Form_Load()
{
    // Attached first, so that the links are found as the text goes in.
    modRTB::AttachLinkDetection(RTB, this);
    QTextCursor cursor = RTB->textCursor();
    appendRuns(cursor,
               documentTextRuns(m_context.chakra, m_context.intChakraScores, m_context.catalogue));
    // The insertion point stays at the end, with nothing selected.
    RTB->setTextCursor(cursor);
}

void frmSave::openModal(QWidget *over)
{
    if (over && parentWidget() != over) {
        setParent(over, windowFlags()); // stays above the frame
        centreOnScreen();
    }
    exec();
}

void frmSave::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmSave::withDefaultSuffix(const QString &path, const QString &suffix)
{
    // As the file dialog does it: a dot anywhere in the name counts as an extension.
    if (QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

bool frmSave::saveAsRtf(const QTextDocument &document, const QString &path, QString &reason)
{
    return writeWholeFile(RtfWriter::toRtf(document), path, reason);
}

bool frmSave::exportPdf(const QTextDocument &document, const QString &path, QString &reason)
{
    // The printer writes its file as it goes; it writes into a scratch folder, and the target
    // receives the finished file in one piece.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        reason = scratch.errorString();
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.filePath(QStringLiteral("result.pdf")));
    printer.setDocName(tr("Chakra Result"));
    if (!printDocument(document, printer, reason))
        return false;
    QFile printed(printer.outputFileName());
    if (!printed.open(QIODevice::ReadOnly)) {
        reason = printed.errorString();
        return false;
    }
    return writeWholeFile(printed.readAll(), path, reason);
}

void frmSave::cmdSave_Click()
{
    QString path = m_context.window.prompts.saveFileName(
        this, QStringLiteral("Save Your Chakra Result ...."),
        QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("rtf"));
    if (path.isEmpty())
        return; // cancelled
    // The dialog adds the suffix itself; this covers any other way a name arrives.
    path = withDefaultSuffix(path);
    QString reason;
    if (!saveAsRtf(*RTB->document(), path, reason)) {
        if (reason.isEmpty())
            reason = tr("Unknown error");
        m_context.window.prompts.MsgBox(tr("Your chakra result could not be saved as\n%1\n\n%2")
                                            .arg(QDir::toNativeSeparators(path), reason),
                                        Prompts::Critical);
    }
}

void frmSave::cmdExportPdf_Click()
{
    QString path =
        m_context.window.prompts.saveFileName(this, tr("Export Your Chakra Result as PDF"),
                                              QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return; // cancelled
    path = withDefaultSuffix(path, QStringLiteral("pdf"));
    QString reason;
    if (!exportPdf(*RTB->document(), path, reason)) {
        if (reason.isEmpty())
            reason = tr("Unknown error");
        m_context.window.prompts.MsgBox(tr("Your chakra result could not be exported as\n%1\n\n%2")
                                            .arg(QDir::toNativeSeparators(path), reason),
                                        Prompts::Critical);
    }
}

bool frmSave::printDocument(const QTextDocument &document, QPrinter &printer, QString &reason)
{
    if (!printer.isValid()) {
        reason = tr("The printer is not available.");
        return false;
    }
    // A document without pages of its own gets page numbers from QTextDocument::print; a copy
    // laid out on pages of the printer's size prints just the text.
    const std::unique_ptr<QTextDocument> pages(document.clone());
    QTextFrameFormat frame = pages->rootFrame()->frameFormat();
    frame.setMargin(PrintMargin);
    pages->rootFrame()->setFrameFormat(frame);
    pages->setPageSize(printer.pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0));
    pages->print(&printer);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        reason = tr("The printer did not accept the document.");
        return false;
    }
    return true;
}

void frmSave::setPrintSystem(std::unique_ptr<PrintSystem> printSystem)
{
    m_printSystem = std::move(printSystem);
}

bool frmSave::printToPdf(const QTextDocument &document, const QString &printerName,
                         const QString &path, QString &reason)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setDocName(tr("Chakra Result"));
    // On the printer's own paper and margins, as Qt would lay it out to print there directly.
    if (const QPrinterInfo info = QPrinterInfo::printerInfo(printerName); !info.isNull())
        pdf.setPageLayout(QPrinter(info, QPrinter::HighResolution).pageLayout());
    return printDocument(document, pdf, reason);
}

void frmSave::cmdPrint_Click()
{
    // Nothing stays selected; the cursor is set only when something was, as setting it
    // scrolls it into view. The whole document prints either way.
    if (QTextCursor cursor = RTB->textCursor(); cursor.hasSelection()) {
        cursor.clearSelection();
        RTB->setTextCursor(cursor);
    }

    // Qt prints without saying whether the print service took the job, and with no default
    // printer it quietly prints on the first queue there is. So the print service is asked
    // for the default itself, and handed the document, laid out as a PDF file, as one job
    // whose answer it gives.
    const PrintSystem::Answer destination = m_printSystem->defaultPrinter();
    if (destination.status != PrintSystem::Status::Accepted) {
        tellNotPrinted(destination);
        return;
    }
    QString reason;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        reason = scratch.errorString();
    } else {
        const QString pdf = scratch.filePath(QStringLiteral("result.pdf"));
        if (printToPdf(*RTB->document(), destination.printer, pdf, reason)) {
            tellNotPrinted(m_printSystem->printPdf(destination.printer, pdf, tr("Chakra Result")));
            return;
        }
    }
    m_context.window.prompts.MsgBox(
        tr("Your chakra result could not be printed on %1.\n\n%2").arg(destination.printer, reason),
        Prompts::Critical);
}

void frmSave::tellNotPrinted(const PrintSystem::Answer &answer)
{
    const QString detail = answer.detail.isEmpty() ? tr("Unknown error") : answer.detail;
    QString text;
    int style = Prompts::Critical;
    switch (answer.status) {
    case PrintSystem::Status::Accepted:
        return;
    case PrintSystem::Status::NoDefaultPrinter:
        text = tr("Your chakra result was not printed: there is no default printer.\n\nSet up a "
                  "printer as the default printer, then press Print again.");
        style = Prompts::Information;
        break;
    case PrintSystem::Status::Unreachable:
        text = tr("Your chakra result was not printed: the print service cannot be reached."
                  "\n\nMake sure that the print service is running, then press Print again.");
        break;
    case PrintSystem::Status::NotAcceptingJobs:
        text = tr("Your chakra result was not printed: the printer \"%1\" is not accepting jobs."
                  "\n\nLet it accept jobs again, or make another printer the default printer, "
                  "then press Print again.")
                   .arg(answer.printer);
        break;
    case PrintSystem::Status::Refused:
        text = tr("Your chakra result was not printed: the printer \"%1\" did not take it."
                  "\n\n%2")
                   .arg(answer.printer, detail);
        break;
    case PrintSystem::Status::Unavailable:
        text = tr("Your chakra result was not printed: the printing library could not be "
                  "loaded.\n\n%1")
                   .arg(detail);
        break;
    }
    m_context.window.prompts.MsgBox(text, style);
}

void frmSave::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The document control has just scrolled to its insertion point at the end; the reader
    // starts at the top.
    RTB->verticalScrollBar()->setValue(0);
}

void frmSave::reject()
{
    close();
}

void frmSave::closeEvent(QCloseEvent *event)
{
    // Unloading: the form is forgotten and goes; the link attachment goes with it.
    emit unloaded();
    event->accept();
}
