// The result document's text, composed from a finished run, with the core library alone.

#include "DocumentPicture.h"
#include "ExpectedText.h"
#include "FinishedRun.h"
#include "ScriptedRandom.h"
#include "document/DocumentText.h"
#include "result/ChakraCatalogue.h"

#include <QTest>

using Scores = Tallies;

namespace {
// Catalogue texts break their paragraphs with CR LF, so the expected text is built and the
// remedies are split with the same pair.
const QString crlf = QStringLiteral("\r\n");

ChakraCatalogue filledCatalogue()
{
    ChakraCatalogue cat;
    cat.Fill();
    return cat;
}

} // namespace

class DocumentTextTest final : public QObject
{
    Q_OBJECT

private slots:
    void documentText_data();
    void documentText();
};

void DocumentTextTest::documentText_data()
{
    // One entry per chakra, in catalogue order; a negative entry gives that chakra no section, and
    // zero still gives one.
    QTest::addColumn<QList<int>>("keyed");
    // One letter per section, used in chakra order: in the first row chakras 2, 3 and 6 take U, O
    // and V.
    QTest::addColumn<QString>("states");
    QTest::newRow("one chakra per state") << QList<int>{2, -1, -1, 3, -1, -1, 6} << "UOV";
    QTest::newRow("ticked, nothing matched") << QList<int>{-1, -1, -1, 0, -1, -1, -1} << "U";
    QTest::newRow("all seven") << QList<int>{1, 4, 7, 0, 5, 8, 2} << "UOVUOVU";
}

void DocumentTextTest::documentText()
{
    QFETCH(QList<int>, keyed);
    QFETCH(QString, states);
    const ChakraCatalogue cat = filledCatalogue();
    const auto [run, scores] = scoredRun(keyed);

    ExpectedLines expected;
    expected.add("regular black", cat.strChakraIntro + crlf + crlf);
    int section = 0;
    for (int c = 0; c < 7; ++c) {
        if (keyed[c] >= 0)
            addChakraSection(expected, cat, c, stateFromLetter(states[section++]));
    }
    // Every letter must be used, so a row with too many letters fails here.
    QCOMPARE(section, states.size());
    addQuestionsAnswers(expected, run);

    const QList<StyledRun> runs = documentTextRuns(run, scores, cat);
    // The introduction takes the document's default weight instead of setting one.
    QVERIFY(!runs.first().bold.has_value());
    const auto doc = render(runs);
    QCOMPARE(styleLines(*doc), expected.lines());

    // The remedies belong to the screen only.
    const QString plain = doc->toPlainText();
    QVERIFY(!plain.contains(QStringLiteral("This Chakra needs to be opened")));
    QVERIFY(!plain.contains(QStringLiteral("To open ")));
    QVERIFY(!plain.contains(QStringLiteral("Chant the sound")));
    for (const QString &remedy : cat.strRemedies) {
        // Each paragraph is checked on its own, so the failure names the paragraph that leaked.
        for (const QString &part : remedy.split(crlf, Qt::SkipEmptyParts))
            QVERIFY2(!plain.contains(part), qPrintable(part));
    }
}

QTEST_MAIN(DocumentTextTest)
#include "tst_document_text.moc"
