// The result document out of the window: its pages, its PDF and its RTF, built from the
// composed runs with the core library alone, and read back with poppler and LibreOffice.

#include "DocumentPicture.h"
#include "Files.h"
#include "Printing.h"
#include "RtfReaders.h"
#include "document/DocumentOutput.h"
#include "document/DocumentText.h"
#include "document/ResultDocument.h"
#include "result/ChakraCatalogue.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <random>

namespace {
// The runs of the document of a run of all seven chakras, asked in a shuffled order, with
// tallies across the three states and every kind of answer.
QList<StyledRun> sevenChakraDocument(QStringList *questions = nullptr,
                                     QStringList *answers = nullptr)
{
    modChakra run;
    run.LoadQuestionBank();
    std::array<bool, modChakra::ChakraCount> all{};
    all.fill(true);
    run.selectChakras(all);
    QList<qint16> order;
    for (qint16 q = 0; q < 8 * modChakra::ChakraCount; ++q)
        order << q;
    std::shuffle(order.begin(), order.end(), std::mt19937(20261213));
    const int n = int(order.size());
    run.intQuestionOrder = order << 0; // the spare slot
    run.strAskedQuestions = QList<QString>(n + 1);
    run.strAskedAnswerKeys = QList<QString>(n + 1);
    run.strAnswers = QList<QString>(n + 1);
    run.copyRunTexts();
    const QStringList words = {QStringLiteral("Yes"), QStringLiteral("No"),
                               QStringLiteral("Not Sure")};
    for (int p = 0; p < n; ++p) {
        run.strAnswers[p] = words.at((p * 7 + order[p]) % 3);
        if (questions)
            *questions << run.strAskedQuestions[p];
        if (answers)
            *answers << run.strAnswers[p];
    }
    Tallies scores{};
    ScoreTestRun(run, scores);
    ChakraCatalogue catalogue;
    catalogue.Fill();
    return documentTextRuns(run, scores, catalogue);
}

QString pdfText(const QString &pdf, QString &error)
{
    // Raw: otherwise pdftotext joins a word broken after its hyphen at a line end.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")},
                   error)
        .normalized(QString::NormalizationForm_KC); // "fi" printed as one ligature, spelled out
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}
} // namespace

class DocumentOutputTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_keepHeadingsAndQuestionsWithWhatFollows_data();
    void pages_keepHeadingsAndQuestionsWithWhatFollows();
    void exportPdf_namesTheMomentInItsTitleAndFirstLine();
    void rtf_creationTimeReadsBackAndTextStaysAsComposed();
};

void DocumentOutputTest::initTestCase()
{
    // Dates are written in the locale's words; these tests read them in British English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void DocumentOutputTest::pages_keepHeadingsAndQuestionsWithWhatFollows_data()
{
    QTest::addColumn<QPageLayout>("paper");
    const auto row = [](const char *name, QPageSize::PageSizeId size, qreal margin) {
        QTest::newRow(name) << QPageLayout(QPageSize(size), QPageLayout::Portrait,
                                           QMarginsF(margin, margin, margin, margin),
                                           QPageLayout::Millimeter);
    };
    row("A4, as exported", QPageSize::A4, 0);
    row("Letter, a printer's margins", QPageSize::Letter, 4.2);
    row("A5", QPageSize::A5, 3);
    // Smaller than some of the sections: those break inside their text.
    row("A6", QPageSize::A6, 0);
}

void DocumentOutputTest::pages_keepHeadingsAndQuestionsWithWhatFollows()
{
    QFETCH(QPageLayout, paper);
    QStringList questions, answers;
    const QList<StyledRun> runs = sevenChakraDocument(&questions, &answers);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("result.pdf"));
    QVERIFY(writeFile(file, DocumentOutput::pdf(runs, paper, QStringLiteral("Chakra Result"))));
    QString error;
    const QString text = pdfText(file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));

    // Nothing lost or added on the way to the pages.
    const auto composed = ResultDocument::compose(runs);
    const QString lost = whereTheyDiffer(withoutWhiteSpace(pages.join(QString())),
                                         withoutWhiteSpace(composed->toPlainText()));
    QVERIFY2(lost.isEmpty(), qPrintable(lost));

    // The bold paragraphs: the chakras' headings, their state lines, the last section's
    // heading and the questions. None of them ends a page.
    QStringList bold;
    for (QTextBlock block = composed->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty() && block.begin().fragment().charFormat().font().bold())
            bold << withoutWhiteSpace(block.text());
    }
    QCOMPARE(bold.size(), 7 * 2 + 1 + questions.size());
    // Where the text ends on each page, in points from the top.
    const QList<PrintedWord> words = printedWords(file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<qreal> textEnds(pages.size(), 0.0);
    for (const PrintedWord &word : words)
        textEnds[word.page - 1] = std::max(textEnds[word.page - 1], word.box.bottom());
    // 2 cm inside the paper's printable area.
    const qreal textBottom = paper.paintRect(QPageLayout::Point).bottom() - 2.0 / 2.54 * 72.0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString where = QStringLiteral("page %1: ").arg(i + 1);
        const QStringList lines = nonEmptyLines(pages.at(i));
        QVERIFY2(!answers.contains(lines.first()), qPrintable(where + lines.first()));
        if (i + 1 == pages.size())
            break;
        const QString page = withoutWhiteSpace(pages.at(i));
        for (const QString &heading : std::as_const(bold))
            QVERIFY2(!page.endsWith(heading), qPrintable(where + heading));
        // Only a heading or a question moves on, never a whole section: no page ends more than
        // a few lines (of about 12 points) short of the bottom.
        QVERIFY2(
            textEnds.at(i) > textBottom - 6 * 12,
            qPrintable(where +
                       QStringLiteral("ends at %1 of %2").arg(textEnds.at(i)).arg(textBottom)));
    }
    // Every question shares its page with its answer, right below it.
    for (qsizetype p = 0; p < questions.size(); ++p) {
        const QString pair = withoutWhiteSpace(questions.at(p) + answers.at(p));
        QVERIFY2(std::any_of(
                     pages.cbegin(), pages.cend(),
                     [&](const QString &page) { return withoutWhiteSpace(page).contains(pair); }),
                 qPrintable(questions.at(p)));
    }
}

void DocumentOutputTest::exportPdf_namesTheMomentInItsTitleAndFirstLine()
{
    const QList<StyledRun> runs = sevenChakraDocument();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("result.pdf"));
    const QDateTime takenAt(QDate(2026, 12, 3), QTime(14, 5, 31));
    QString reason;
    QVERIFY2(DocumentOutput::exportPdf(runs, takenAt, file, reason), qPrintable(reason));

    QString error;
    const QString title = pdfTitle(file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(title, QStringLiteral("Chakra Result of 03/12/2026 14:05"));

    const QString text = pdfText(file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList lines = nonEmptyLines(text.section(QLatin1Char('\f'), 0, 0));
    QCOMPARE(lines.first(), QStringLiteral("Result of Thursday, 3 December 2026 14:05"));
    // Then the document as composed.
    QCOMPARE(withoutWhiteSpace(text).mid(withoutWhiteSpace(lines.first()).size()),
             withoutWhiteSpace(ResultDocument::compose(runs)->toPlainText()));
}

void DocumentOutputTest::rtf_creationTimeReadsBackAndTextStaysAsComposed()
{
    const QList<StyledRun> runs = sevenChakraDocument();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("result.rtf"));
    const QDateTime takenAt(QDate(2026, 12, 3), QTime(14, 5, 31));
    QString reason;
    QVERIFY2(DocumentOutput::saveRtf(runs, takenAt, file, reason), qPrintable(reason));
    QVERIFY(contentOf(file).contains("{\\info{\\creatim\\yr2026\\mo12\\dy3\\hr14\\min5}}"));

    QString error;
    const QJsonObject read = readBackWithLibreOffice(dir.path(), {file}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject properties =
        read.value(u"properties").toObject().value(u"result.rtf").toObject();
    const QString created = properties.value(u"creation-date").toString();
    QVERIFY2(created.startsWith(u"2026-12-03T14:05"), qPrintable(created));
    // The information group adds nothing to what is shown.
    const QString diff = difference(paragraphsOf(*ResultDocument::compose(runs)),
                                    paragraphsFromReadBack(read.value(u"result.rtf").toArray()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(DocumentOutputTest)
#include "tst_document_output.moc"
