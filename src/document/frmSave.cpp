#include "frmSave.h"

#include "CupsPrintSystem.h"
#include "DocumentOutput.h"
#include "DocumentPrinter.h"
#include "DocumentText.h"
#include "ResultDocument.h"
#include "common/AppInfo.h"
#include "common/ClickableLabel.h"
#include "common/FormParts.h"
#include "common/Prompts.h"
#include "common/Surface.h"
#include "common/Twips.h"
#include "common/WindowContext.h"
#include "common/modHelp.h"
#include "common/modRTB.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <memory>

frmSave::frmSave(const ResultContext &context)
    : QDialog(nullptr), m_context(context),
      // A result shown without its moment is taken to be from now.
      m_takenAt(context.takenAt.isValid() ? context.takenAt : QDateTime::currentDateTime()),
      m_printer(new DocumentPrinter(std::make_unique<CupsPrintSystem>(), this))
{
    setObjectName(QStringLiteral("frmSave"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A stored result says when it was taken; today's keeps the designed caption.
    setWindowTitle(context.stored
                       ? tr("%1 \u2014 result of %2")
                             .arg(AppInfo::caption(), DocumentOutput::shortMoment(m_takenAt))
                       : AppInfo::caption());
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
    RTB->setFont(ResultDocument::font());
    ResultDocument::setUp(*RTB->document());
    RTB->setCurrentCharFormat(ResultDocument::startFormat());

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
    connect(m_printer, &DocumentPrinter::finished, this, &frmSave::printFinished);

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
    // Composed once: the window shows these runs, and saving, exporting and printing build
    // their documents from them, never from the text on screen.
    m_runs = documentTextRuns(m_context.chakra, m_context.intChakraScores, m_context.catalogue);
    QTextCursor cursor = RTB->textCursor();
    appendRuns(cursor, m_runs);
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
    if (!DocumentOutput::saveRtf(m_runs, m_takenAt, path, reason)) {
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
    if (!DocumentOutput::exportPdf(m_runs, m_takenAt, path, reason)) {
        if (reason.isEmpty())
            reason = tr("Unknown error");
        m_context.window.prompts.MsgBox(tr("Your chakra result could not be exported as\n%1\n\n%2")
                                            .arg(QDir::toNativeSeparators(path), reason),
                                        Prompts::Critical);
    }
}

void frmSave::setPrintSystem(std::unique_ptr<PrintSystem> printSystem)
{
    m_printer->setPrintSystem(std::move(printSystem));
}

void frmSave::cmdPrint_Click()
{
    // Nothing stays selected; the cursor is set only when something was, as setting it
    // scrolls it into view. The whole document prints either way.
    if (QTextCursor cursor = RTB->textCursor(); cursor.hasSelection()) {
        cursor.clearSelection();
        RTB->setTextCursor(cursor);
    }
    if (m_printer->isBusy())
        return; // one job at a time
    // The window goes on answering while the job is handed over; the cursor says it is busy.
    setCursor(Qt::BusyCursor);
    m_printer->print(m_runs);
}

void frmSave::printFinished(const QString &message, int style)
{
    unsetCursor();
    if (!message.isEmpty())
        m_context.window.prompts.MsgBox(message, style);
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
