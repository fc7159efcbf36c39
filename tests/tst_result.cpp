/*
 * Checks the result stage's parts that need no window: the texts the catalogue fills in, how
 * styled runs become blocks and character formats in a text document, the full styled result text
 * for a scored run, and the chart's bar geometry and percentages. Catalogue checks fill a fresh
 * catalogue each time through filledCatalogue and compare it with literal fragments or with
 * fixtures/catalogue.txt as read by pinnedTexts. Rendering checks hand a list of StyledRun values
 * to render or appendRuns and read the document back block by block or through styleLines. The bar
 * checks take their rows from the shared addBarRows table.
 */
#include "BarHeights.h"
#include "DocumentPicture.h"
#include "ExpectedText.h"
#include "FinishedRun.h"
#include "ScriptedRandom.h"
#include "result/BarChart.h"
#include "result/ChakraCatalogue.h"
#include "result/ResultText.h"
#include "result/StyledRun.h"
#include "run/Scoring.h"
#include "run/modChakra.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cfenv>
#include <memory>

using Scores = Tallies;

namespace {
const QString crlf = QStringLiteral("\r\n");

// The short names as they appear in the opening prefixes and the chart captions.
const QStringList chakraWords = {QStringLiteral("Root"),   QStringLiteral("Sacral"),
                                 QStringLiteral("Navel"),  QStringLiteral("Heart"),
                                 QStringLiteral("Throat"), QStringLiteral("Third Eye"),
                                 QStringLiteral("Crown")};

// Returns a catalogue after one Fill, so each test starts from the same texts and none sees
// changes another test made.
ChakraCatalogue filledCatalogue()
{
    ChakraCatalogue cat;
    cat.Fill();
    return cat;
}

// Gathers the seven per-chakra tables in a fixed order so that two catalogues can be compared in
// one QCOMPARE; strChakraIntro is a single string, so callers compare it separately.
QList<std::array<QString, 8>> allTables(const ChakraCatalogue &cat)
{
    return {cat.strChakraNames,     cat.strChakraDescriptions, cat.strOpenTexts,
            cat.strOverActiveTexts, cat.strUnderActiveTexts,   cat.strOpeningHeadings,
            cat.strRemedies};
}

// fixtures/catalogue.txt holds every text of the catalogue as the program shows it, one a line:
// table, chakra, text with \r, \n and \\ escaped. None when a line is broken.
struct PinnedText
{
    // Catalogue member name as written in the fixture, such as strRemedies; the value
    // strChakraIntro stands for the single introduction string.
    QString table;
    // Slot index kept as text and turned into a number with toInt only when compared; it is not
    // read for the introduction line.
    QString chakra;
    // The text after unescaping, holding real CR, LF and backslash characters.
    QString text;
};

// A file that cannot be opened also yields an empty list, so catalogue_matchesThePinnedTexts then
// fails on its count of 50 instead of passing with nothing checked.
QList<PinnedText> pinnedTexts()
{
    QFile pinned(QFINDTESTDATA("fixtures/catalogue.txt"));
    if (!pinned.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<PinnedText> texts;
    while (!pinned.atEnd()) {
        // chopped(1) drops the newline that readLine keeps, so every fixture line, the last one
        // included, must end in a newline; text mode has already turned CRLF into LF.
        const QStringList fields = QString::fromUtf8(pinned.readLine()).chopped(1).split(u'\t');
        if (fields.size() != 3)
            return {};
        QString text = fields[2];
        // Undoes the three escapes, turning the two-character sequences back into CR, LF and a
        // single backslash.
        text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
            .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        texts.append({fields[0], fields[1], text});
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a matching _data slot runs once per row
// that slot adds.
class ResultTest final : public QObject
{
    Q_OBJECT

private slots:
    void remedies_data();
    void remedies();
    void singleTexts_haveNoStrayWhitespace();
    void intro_paragraphsSeparatedByCrCrLfCrLf();
    void introCaption_spacesBetweenParagraphs();
    void fill_leavesSlotSevenEmptyAndRefillsIdentically();

    void appendRuns_lineBreaks_data();
    void appendRuns_lineBreaks();
    void appendRuns_unsetFieldsCarryOver();
    void appendRuns_keepsCursorFont();

    void resultText_data();
    void resultText();

    void barForTally_data();
    void barForTally();
    void barForTally_scalesFromCurrentHeight();
    void percentOfTally_ignoresRoundingMode();
    void catalogue_matchesThePinnedTexts();
};

// One row per chakra, named by its short word; Root's remedy has two paragraphs and every other
// chakra's has three.
void ResultTest::remedies_data()
{
    QTest::addColumn<int>("chakra");
    QTest::addColumn<int>("parts");
    for (int c = 0; c < 7; ++c)
        QTest::addRow("%s", qPrintable(chakraWords[c])) << c << (c == 0 ? 2 : 3);
}

// Splits the remedy at blank lines and checks the paragraph count, that no paragraph is empty, and
// that none holds a CR or LF.
void ResultTest::remedies()
{
    QFETCH(int, chakra);
    QFETCH(int, parts);
    const QString remedy = filledCatalogue().strRemedies[chakra];

    QVERIFY(remedy.endsWith(QStringLiteral("\r\n\r\n")));
    // Because the text ends in the separator, split yields one empty last piece: a Root remedy
    // "P1\r\n\r\nP2\r\n\r\n" gives P1, P2 and "", and takeLast removes the "" before the count.
    QStringList pieces = remedy.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(pieces.takeLast(), QString()); // after the final two CRLF
    QCOMPARE(pieces.size(), parts);
    for (const QString &piece : pieces) {
        QVERIFY2(!piece.isEmpty() && !piece.contains(QLatin1Char('\r')) &&
                     !piece.contains(QLatin1Char('\n')),
                 qPrintable(piece));
    }
    // Hand position, then (except for Root) where to concentrate, then the chant.
    QVERIFY(!pieces.first().startsWith(QStringLiteral("Concentrate")));
    // Only three-part remedies have the middle concentrate paragraph; the chakra name in it must
    // match this row's short word and be followed by " Chakra ".
    if (parts == 3) {
        QVERIFY2(pieces[1].startsWith(QStringLiteral("Concentrate on the ") + chakraWords[chakra] +
                                      QStringLiteral(" Chakra ")),
                 qPrintable(pieces[1]));
    }
    QVERIFY2(pieces.last().startsWith(QStringLiteral("Chant the sound ")),
             qPrintable(pieces.last()));
}

void ResultTest::singleTexts_haveNoStrayWhitespace()
{
    // Only Root's OverActive text ends in a space; it is kept, as the text always had it.
    const ChakraCatalogue cat = filledCatalogue();
    // Opening headings and remedies are left out here; remedies end in CRLF pairs, as the remedies
    // test checks.
    const QList<std::array<QString, 8>> tables = {cat.strChakraNames, cat.strChakraDescriptions,
                                                  cat.strOpenTexts, cat.strOverActiveTexts,
                                                  cat.strUnderActiveTexts};
    for (int t = 0; t < tables.size(); ++t) {
        for (int c = 0; c < 7; ++c) {
            const QString &text = tables[t][c];
            const bool trailingSpaceWanted = t == 3 && c == 0; // strOverActiveTexts, Root
            // The expected value is the trimmed text, with the one space put back only for that
            // slot, so any other leading or trailing whitespace, tabs and line breaks included,
            // makes the compare fail.
            const QString expected =
                trailingSpaceWanted ? text.trimmed() + QLatin1Char(' ') : text.trimmed();
            QVERIFY2(!text.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("table %1 slot %2").arg(t).arg(c)));
            QCOMPARE(text, expected);
            QVERIFY(!text.contains(QLatin1String("  ")));
        }
    }
    // Ties the exception to the known ending of that one text.
    QVERIFY(cat.strOverActiveTexts[0].endsWith(QStringLiteral("physical and violent. ")));
}

// Rebuilds the introduction from its two paragraph accessors and checks that the separator between
// them is exactly CR, CR LF, CR LF; the counts of three CR and two LF show that no other break
// lies anywhere in the text.
void ResultTest::intro_paragraphsSeparatedByCrCrLfCrLf()
{
    const QString intro = filledCatalogue().strChakraIntro;
    const QString first = ChakraCatalogue::introFirstParagraph();
    const QString second = ChakraCatalogue::introSecondParagraph();

    QVERIFY(first.startsWith(QStringLiteral("Chakras are energy centers aligned")));
    QVERIFY(first.endsWith(QStringLiteral("high power of practicing meditation.")));
    QVERIFY(second.startsWith(QStringLiteral("It's very important that all Chakras")));
    QVERIFY(second.endsWith(QStringLiteral("over-active, open or under-active.")));
    QCOMPARE(intro, first + QStringLiteral("\r\r\n\r\n") + second);
    QCOMPARE(intro.count(QLatin1Char('\r')), 3);
    QCOMPARE(intro.count(QLatin1Char('\n')), 2);
}

void ResultTest::introCaption_spacesBetweenParagraphs()
{
    // The caption over the result shows the introduction on one line: 110 spaces stand where
    // the paragraph breaks are, and nothing else differs.
    const QString caption = ChakraCatalogue::introCaption();
    QVERIFY(caption.startsWith(QStringLiteral("Chakras are energy centers aligned in a vertical "
                                              "line through the center of the body")));
    QVERIFY(caption.endsWith(QStringLiteral("Chakras are over-active, open or under-active.")));
    // The capture group takes the run of spaces between the end of the first paragraph and the
    // start of the second, so its length is the width of the gap.
    static const QRegularExpression between(
        QStringLiteral("with high power of practicing meditation\\.( *)It's very important that "
                       "all Chakras are active"));
    const QRegularExpressionMatch match = between.match(caption);
    QVERIFY2(match.hasMatch(), qPrintable(caption));
    QCOMPARE(match.capturedLength(1), 110);
    // The caption is also compared whole with the pinned introduction after its one separator is
    // swapped for 110 spaces; pinnedIntro stays empty if the fixture has no strChakraIntro line,
    // and the count check below then fails.
    QString pinnedIntro;
    for (const PinnedText &pinned : pinnedTexts()) {
        if (pinned.table == u"strChakraIntro")
            pinnedIntro = pinned.text;
    }
    QCOMPARE(pinnedIntro.count(QStringLiteral("\r\r\n\r\n")), 1);
    QCOMPARE(caption, pinnedIntro.replace(QStringLiteral("\r\r\n\r\n"), QString(110, u' ')));
}

// Checks three things: slot 7 of every table stays empty, a second Fill yields the same texts, and
// Fill replaces whatever slots 0 to 6 and the introduction held.
void ResultTest::fill_leavesSlotSevenEmptyAndRefillsIdentically()
{
    const ChakraCatalogue once = filledCatalogue();
    // Each table has eight slots but only seven chakras, so index 7 must remain a
    // default-constructed empty string.
    for (const auto &table : allTables(once))
        QCOMPARE(table[7], QString());

    ChakraCatalogue twice;
    twice.Fill();
    // Filling twice in a row must leave every text exactly as a single Fill does.
    twice.Fill();
    QCOMPARE(allTables(twice), allTables(once));
    QCOMPARE(twice.strChakraIntro, once.strChakraIntro);

    // Filling overwrites slots 0 to 6 whatever they held.
    ChakraCatalogue stale;
    for (std::array<QString, 8> *table :
         {&stale.strChakraNames, &stale.strChakraDescriptions, &stale.strOpenTexts,
          &stale.strOverActiveTexts, &stale.strUnderActiveTexts, &stale.strOpeningHeadings,
          &stale.strRemedies})
        std::fill(table->begin(), table->begin() + 7, QStringLiteral("stale"));
    stale.strChakraIntro = QStringLiteral("stale");
    stale.Fill();
    QCOMPARE(allTables(stale), allTables(once));
    QCOMPARE(stale.strChakraIntro, once.strChakraIntro);
}

// Each row gives a run text and the blocks expected from it. CRLF and a lone CR each end a block,
// so CR followed by CRLF counts as two breaks: "A\r\r\n\r\nB" has three breaks and gives the
// blocks A, empty, empty, B.
void ResultTest::appendRuns_lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("CRLF and lone CR") << QStringLiteral("A\r\nB\rC") << QStringList{"A", "B", "C"};
    QTest::newRow("two CRLF leave a blank line")
        << QStringLiteral("A\r\n\r\nB") << QStringList{"A", "", "B"};
    QTest::newRow("CR then CRLF, as in the introduction")
        << QStringLiteral("A\r\r\n\r\nB") << QStringList{"A", "", "", "B"};
    // A trailing break still opens a final empty block.
    QTest::newRow("ending in CRLF") << QStringLiteral("A\r\n") << QStringList{"A", ""};
    QTest::newRow("no break") << QStringLiteral("A B") << QStringList{"A B"};
}

void ResultTest::appendRuns_lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, blocks);
    // One bold teal run holds the whole text; this test checks only the block structure, not the
    // style.
    const auto doc = render({StyledRun{true, RichTextColours::teal(), text}});
    QCOMPARE(doc->blockCount(), blocks.size());
    QStringList actual;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        actual << block.text();
    QCOMPARE(actual, blocks);
}

// A StyledRun field left as nullopt keeps the weight or colour of the run before it, and a run
// with empty text only changes that carried state for the next run.
void ResultTest::appendRuns_unsetFieldsCarryOver()
{
    using namespace RichTextColours;
    const auto doc = render({
        StyledRun{true, teal(), QStringLiteral("a\r\n")},
        StyledRun{std::nullopt, std::nullopt, QStringLiteral("b\r\n")},
        StyledRun{false, std::nullopt, QStringLiteral("c\r\n")},
        StyledRun{std::nullopt, maroon(), QStringLiteral("d")},
        StyledRun{true, std::nullopt, QString()}, // only changes the weight
        StyledRun{std::nullopt, std::nullopt, QStringLiteral("e")},
    });
    // Each expected string is one block, with a bracket wherever the style changes. The fifth run
    // sets bold without any text, so e joins d's block as bold maroon, while c turns regular and
    // keeps teal from a.
    QCOMPARE(styleLines(*doc), (QStringList{"[bold teal]a", "[bold teal]b", "[regular teal]c",
                                            "[regular maroon]d[bold maroon]e"}));
}

// The runs set weight and colour, and the Verdana 9.75 font set on the cursor beforehand must
// still be on every fragment appendRuns writes.
void ResultTest::appendRuns_keepsCursorFont()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Verdana")});
    base.setFontPointSize(9.75);
    cursor.setCharFormat(base);
    appendRuns(cursor, {StyledRun{true, RichTextColours::teal(), QStringLiteral("a\r\n")},
                        StyledRun{false, RichTextColours::black(), QStringLiteral("b")}});

    int fragments = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it, ++fragments) {
            const QTextCharFormat format = it.fragment().charFormat();
            QCOMPARE(format.fontFamilies().toStringList(), QStringList{"Verdana"});
            QCOMPARE(format.fontPointSize(), 9.75);
        }
    }
    // Exactly two fragments, a and b, one per block, so no run was split by a format change.
    QCOMPARE(fragments, 2);
}

void ResultTest::resultText_data()
{
    // keyed: per chakra how many answers match, -1 for an unticked chakra. states: one letter
    // per ticked chakra in index order: U UnderActive, O Open, V OverActive.
    QTest::addColumn<QList<int>>("keyed");
    QTest::addColumn<QString>("states");
    QTest::newRow("Root 1, UnderActive") << QList<int>{1, -1, -1, -1, -1, -1, -1} << "U";
    QTest::newRow("Navel 0, UnderActive") << QList<int>{-1, -1, 0, -1, -1, -1, -1} << "U";
    QTest::newRow("Heart 3, Open") << QList<int>{-1, -1, -1, 3, -1, -1, -1} << "O";
    QTest::newRow("Third Eye 6, OverActive") << QList<int>{-1, -1, -1, -1, -1, 6, -1} << "V";
    // Together the rows imply these bands: 0 to 2 matches read UnderActive, 3 to 5 Open, and 6 and
    // 8 OverActive. For example, Sacral at 5 gives O and Third Eye at 6 gives V.
    QTest::newRow("all seven") << QList<int>{2, 5, 8, 0, 3, 6, 4} << "UOVUOVO";
}

// Builds the expected styled lines by hand and compares them with the rendered result text: one
// chakra section per ticked chakra in index order, the way-to-open paragraphs only for states
// other than Open, then the questions and answers.
void ResultTest::resultText()
{
    QFETCH(QList<int>, keyed);
    QFETCH(QString, states);
    const ChakraCatalogue cat = filledCatalogue();
    const auto [run, scores] = scoredRun(keyed);

    ExpectedLines expected;
    int section = 0;
    for (int c = 0; c < 7; ++c) {
        if (keyed[c] < 0)
            continue;
        // section advances only on ticked chakras, so states is read one letter per ticked chakra;
        // the check after the loop makes sure no letter is left over.
        const ChakraState state = stateFromLetter(states[section++]);
        addChakraSection(expected, cat, c, state);
        // Under-active: the way to open it in maroon; over-active: in the black of the text
        // before it, since those runs set no colour of their own.
        if (state == ChakraState::UnderActive) {
            expected.add("bold maroon", cat.strOpeningHeadings[c]);
            expected.add("regular maroon", cat.strRemedies[c]);
        } else if (state == ChakraState::OverActive) {
            expected.add("bold black", cat.strOpeningHeadings[c]);
            expected.add("regular black", cat.strRemedies[c]);
        }
    }
    QCOMPARE(section, states.size());
    addQuestionsAnswers(expected, run);

    const auto doc = render(resultTextRuns(run, scores, cat));
    QCOMPARE(styleLines(*doc), expected.lines());
}

void ResultTest::barForTally_data()
{
    addBarRows();
}

// Only rows marked visible have a bar; for those the percent, height and top must match the row
// exactly.
void ResultTest::barForTally()
{
    QFETCH(int, tally);
    QFETCH(bool, visible);
    QFETCH(int, percent);
    QFETCH(double, height);
    QFETCH(double, top);

    const std::optional<BarChart::BarGeometry> bar = BarChart::barForTally(qint16(tally));
    QCOMPARE(bar.has_value(), visible);
    if (!visible)
        return;
    QCOMPARE(BarChart::percentOfTally(qint16(tally)), percent);
    QCOMPARE(bar->height, height);
    QCOMPARE(bar->top, top);
    // Every bar shares one baseline, so top plus height is 2745 whatever the tally.
    QCOMPARE(bar->top + bar->height, 2745.0);
}

void ResultTest::barForTally_scalesFromCurrentHeight()
{
    // Only a fresh form's bar is 1995 high; the top still counts from the designed height.
    const std::optional<BarChart::BarGeometry> bar = BarChart::barForTally(4, 1000.0);
    QVERIFY(bar.has_value());
    QCOMPARE(bar->height, 500.0);
    QCOMPARE(bar->top, 2245.0);
}

// percentOfTally must give the same percentage of a tally out of 8 under every floating-point
// rounding mode. Halves go to the even neighbour: 12.5 gives 12, 37.5 gives 38, 62.5 gives 62 and
// 87.5 gives 88, even in upward or downward mode.
void ResultTest::percentOfTally_ignoresRoundingMode()
{
    const QList<int> expected = {12, 25, 38, 50, 62, 75, 88, 100};
    const int savedMode = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        QList<int> percents;
        for (qint16 tally = 1; tally <= 8; ++tally)
            percents << BarChart::percentOfTally(tally);
        // The mode is restored before each QCOMPARE, because a failing compare returns from the
        // test and would otherwise leave the process in a changed mode.
        std::fesetround(savedMode);
        QCOMPARE(percents, expected);
    }
}

// Looks up every pinned line in the matching catalogue table and compares it exactly, CRs and
// trailing spaces included.
void ResultTest::catalogue_matchesThePinnedTexts()
{
    const ChakraCatalogue cat = filledCatalogue();
    const QMap<QString, const std::array<QString, 8> *> tables{
        {QStringLiteral("strChakraNames"), &cat.strChakraNames},
        {QStringLiteral("strChakraDescriptions"), &cat.strChakraDescriptions},
        {QStringLiteral("strOpenTexts"), &cat.strOpenTexts},
        {QStringLiteral("strOverActiveTexts"), &cat.strOverActiveTexts},
        {QStringLiteral("strUnderActiveTexts"), &cat.strUnderActiveTexts},
        {QStringLiteral("strOpeningHeadings"), &cat.strOpeningHeadings},
        {QStringLiteral("strRemedies"), &cat.strRemedies}};
    const QList<PinnedText> texts = pinnedTexts();
    // Seven tables of seven chakras plus the one introduction line make 50; an empty or short
    // fixture fails here.
    QCOMPARE(texts.size(), 7 * 7 + 1);
    for (const PinnedText &pinned : texts) {
        // The introduction line has no entry in the map, so it is picked out by name before the
        // map is used.
        const QString actual = pinned.table == u"strChakraIntro"
                                   ? cat.strChakraIntro
                                   : tables.value(pinned.table)->at(pinned.chakra.toInt());
        QCOMPARE(actual, pinned.text);
    }
}

// QTEST_MAIN creates the main function that runs every slot; the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(ResultTest)
#include "tst_result.moc"
