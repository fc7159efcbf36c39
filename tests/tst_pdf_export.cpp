// Exporting the result document as PDF: the same pages as printing, read back with poppler.

#include "Fakes.h"
#include "Printing.h"
#include "document/frmSave.h"
#include "result/frmMDI.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {
QStringList words(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // NFKC undoes the ligatures the PDF text carries ("fi" as one character).
    return text.normalized(QString::NormalizationForm_KC).split(space, Qt::SkipEmptyParts);
}
} // namespace

class PdfExportTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void export_writesTheWholeDocument();
    void export_cancelOrFailureWritesNothing_data();
    void export_cancelOrFailureWritesNothing();
    void export_namesTheMomentOfTheResult_data();
    void export_namesTheMomentOfTheResult();

private:
    std::unique_ptr<ProgramFixture> m_fixture;
    frmSave *m_form = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void PdfExportTest::init()
{
    // A finished run of three chakras, one in each state.
    m_fixture = std::make_unique<ProgramFixture>();
    Program &program = *m_fixture->program;
    finishRun(program, m_fixture->random, {1, -1, -1, 4, -1, -1, 7});
    m_form = program.form<frmSave>();
    m_folder = std::make_unique<QTemporaryDir>();
}

void PdfExportTest::cleanup()
{
    m_fixture.reset();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void PdfExportTest::export_writesTheWholeDocument()
{
    QCOMPARE(m_form->cmdExportPdf->text(), QStringLiteral("&Export PDF"));
    const QString path = m_folder->filePath(QStringLiteral("result"));
    m_fixture->prompts.savePaths.enqueue(path);
    QTest::mouseClick(m_form->cmdExportPdf, Qt::LeftButton);
    QVERIFY(m_fixture->prompts.calls.isEmpty());

    QFile pdf(path + QStringLiteral(".pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QString error;
    const QString text =
        runTool(QStringLiteral("pdftotext"), {pdf.fileName(), QStringLiteral("-")}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The line that names the moment of the result, then the whole document.
    const QStringList printed = words(text);
    const QStringList document = words(m_form->RTB->toPlainText());
    QVERIFY(printed.size() > document.size());
    QCOMPARE(printed.first(), QStringLiteral("Result"));
    QCOMPARE(printed.mid(printed.size() - document.size()), document);

    // The first page as a picture: the headings are teal, as on screen.
    const QString prefix = m_folder->filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-singlefile"), pdf.fileName(), prefix},
            error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int teal = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            teal += c.red() < 60 && c.green() > 100 && c.blue() > 100 &&
                    qAbs(c.green() - c.blue()) < 30;
        }
    }
    QVERIFY2(teal > 50, qPrintable(QString::number(teal)));
    if (qEnvironmentVariableIsSet("LOTUSWHEEL_KEEP_PDF"))
        QFile::copy(pdf.fileName(), qEnvironmentVariable("LOTUSWHEEL_KEEP_PDF"));
}

void PdfExportTest::export_cancelOrFailureWritesNothing_data()
{
    // How a failed write leaves the disk is the whole-file writer's (tst_common); the window
    // adds the message, or none when the user cancelled.
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("cancelled") << true;
    QTest::newRow("folder is a file") << false;
}

void PdfExportTest::export_cancelOrFailureWritesNothing()
{
    QFETCH(bool, cancelled);
    QFile blocker(m_folder->filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/result.pdf");
    if (!cancelled)
        m_fixture->prompts.savePaths.enqueue(path);
    QTest::mouseClick(m_form->cmdExportPdf, Qt::LeftButton);

    QCOMPARE(m_fixture->prompts.saveDialogs, 1);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("not-a-folder")});
    if (cancelled) {
        QVERIFY(m_fixture->prompts.calls.isEmpty());
        return;
    }
    QCOMPARE(m_fixture->prompts.calls.size(), 1);
    QCOMPARE(m_fixture->prompts.calls[0].style, int(Prompts::Critical));
    QVERIFY(m_fixture->prompts.calls[0].text.contains(path));
}

void PdfExportTest::export_namesTheMomentOfTheResult_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstLine");
    // Today's run is taken when its result is shown (the clock reads 13 December, 9:30); a
    // stored one when it was recorded.
    QTest::newRow("today's run") << false << QStringLiteral("Chakra Result of 13/12/2026 09:30")
                                 << QStringLiteral("Result of Sunday, 13 December 2026 09:30");
    QTest::newRow("from the history")
        << true << QStringLiteral("Chakra Result of 03/12/2026 14:05")
        << QStringLiteral("Result of Thursday, 3 December 2026 14:05");
}

void PdfExportTest::export_namesTheMomentOfTheResult()
{
    QFETCH(bool, stored);
    QFETCH(QString, title);
    QFETCH(QString, firstLine);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto locale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    Program &program = *m_fixture->program;
    FormRegistry::unload(m_form); // composed before the result was shown
    m_fixture->clock.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 12));
    program.navigation().showResult();
    ResultContext context = program.resultContext();
    if (stored) {
        context.takenAt = QDateTime(QDate(2026, 12, 3), QTime(14, 5, 40));
        context.stored = true;
    }
    frmSave form(context);
    const QString path = m_folder->filePath(QStringLiteral("result.pdf"));
    m_fixture->prompts.savePaths.enqueue(path);
    QTest::mouseClick(form.cmdExportPdf, Qt::LeftButton);
    QVERIFY(m_fixture->prompts.calls.isEmpty());

    QString error;
    const QString shownTitle = pdfTitle(path, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(shownTitle, title);
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(text.section(u'\n', 0, 0), firstLine);
    // Printing stays as it was: the job carries no date (see the print tests).
}

QTEST_MAIN(PdfExportTest)
#include "tst_pdf_export.moc"
