// The result document: the RTF writer read back by two independent readers, the document
// window with its links, and saving and printing it (on the real local queue).

#include "DialogDriver.h"
#include "DocumentPicture.h"
#include "ExpectedText.h"
#include "Fakes.h"
#include "Files.h"
#include "LinkWindow.h"
#include "Printing.h"
#include "RtfReaders.h"
#include "UrlCatcher.h"
#include "common/ClickableLabel.h"
#include "common/modRTB.h"
#include "document/DocumentText.h"
#include "document/DocumentPrinter.h"
#include "document/PrintSystem.h"
#include "document/RtfWriter.h"
#include "document/frmSave.h"
#include "history/HistoryStore.h"
#include "history/RunRecorder.h"
#include "result/StyledRun.h"

#include <QClipboard>
#include <QDrag>
#include <QGroupBox>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {
// Print hands the job over after the click; this waits until it has, or has failed.
bool printFinishes(frmSave *form, int timeoutMs = 60000)
{
    // Without a DocumentPrinter child there is nothing whose finished signal could be awaited, so
    // the helper fails at once and does not click Print.
    auto *printer = form->findChild<DocumentPrinter *>();
    if (!printer)
        return false;
    // The spy is made before the click, so a printer that finishes synchronously inside the click
    // is still counted.
    QSignalSpy finished(printer, &DocumentPrinter::finished);
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
    // If the signal was emitted during the click, one recorded emission is enough; otherwise it
    // waits up to timeoutMs and returns false if none arrives.
    return finished.size() == 1 || finished.wait(timeoutMs);
}
} // namespace

// QtTest runs each private slot as a test function and calls init before and cleanup after every
// one of them; a slot with the _data suffix fills the table rows that its namesake reads with
// QFETCH, once per row.
class DocumentTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // RTF writer
    void rtfLibreOfficeReadsTextBoldColourAndFont();
    void rtfRandomTextKeepsBalanceAndReadsBack();

    // The result document window
    void compose_windowShowsTheRunsDocument();
    void compose_reopeningComposesTheSameDocument();
    void window_designAndModalUnload();
    void window_titleNamesTheMomentOfAStoredResult_data();
    void window_titleNamesTheMomentOfAStoredResult();
    void clipboard_documentNeverCopiesNorEmpties_data();
    void clipboard_documentNeverCopiesNorEmpties();
    void document_readsWithKeysAndOpensLinks();

    // Saving
    void save_writesRtfUnderTheChosenName_data();
    void save_writesRtfUnderTheChosenName();
    void save_wordProcessorReadsTheSavedResult();
    void save_cancelOrFailureKeepsWhatWasThere_data();
    void save_cancelOrFailureKeepsWhatWasThere();
    void save_writesFromTheRunsWhatTheWindowShows_data();
    void save_writesFromTheRunsWhatTheWindowShows();
    void save_realFileDialog_data();
    void save_realFileDialog();

    // Printing
    void print_wholeDocumentOnTheDefaultPrinter();
    void print_noDefaultPrinterSaysSoAndPrintsNothing();
    void print_saysWhyThePrintSystemTookNoJob_data();
    void print_saysWhyThePrintSystemTookNoJob();
    void print_realPrintSystemSaysWhyNothingPrinted_data();
    void print_realPrintSystemSaysWhyNothingPrinted();
    void print_silentPrintServiceIsReportedWhileTheWindowAnswers();

private:
    // Created fresh in init and destroyed in cleanup, so each test starts with no recorded URLs;
    // document_readsWithKeysAndOpensLinks reads its urls after clicking a link.
    std::optional<UrlCatcher> m_pages;
};

// Writes five documents as RTF files into one folder, has the external word processor read them
// all back in a single call, and compares every paragraph's text and styles with the source
// document.
void DocumentTest::rtfLibreOfficeReadsTextBoldColourAndFont()
{
    // The folder and the written files are removed when dir goes out of scope at the end of the
    // test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Shaped like the result document: plain introduction, bold teal headings, regular black
    // texts, bold black questions, plus a maroon run as the result view has.
    auto result = newDocument();
    {
        QTextCursor cursor(result.get());
        // This run holds what an RTF writer has to escape: braces, backslashes, text that looks
        // like control words, non-ASCII letters and a CJK pair; all of it must come back as
        // literal text.
        insert(cursor,
               QStringLiteral("Chakras are centres: caf\u00e9 \u2013 na\u00efve \u20ac "
                              "\u65e5\u672c, {braces}, back\\slashes, \\par and \\'e9 stay "
                              "text.\r\n\r\n"),
               false, Black);
        // Each insert takes the text, whether it is bold, and its colour.
        insert(cursor, QStringLiteral("Heart Chakra (Anahata)\r\n"), true, Teal);
        // A tab and a U+2028 line separator inside one paragraph; the count of 14 checked below
        // implies the separator does not start a new paragraph.
        insert(cursor, QStringLiteral("Love and\tcompassion.\u2028Second line.\r\n\r\n"), false,
               Black);
        insert(cursor, QStringLiteral("Your Heart Chakra (Anahata) is Open\r\n"), true, Teal);
        // A colour change inside one paragraph: the maroon run and the black run that follows
        // share a line.
        insert(cursor, QStringLiteral("A maroon remark. "), false, Maroon);
        insert(cursor, QStringLiteral("Then black again.\r\n\r\n"), false, Black);
        insert(cursor, QStringLiteral("Questions-Answers\r\n\r\n"), true, Teal);
        insert(cursor, QStringLiteral("Do you feel \u201cstuck\u201d {often}?\r\n"), true, Black);
        insert(cursor, QStringLiteral("Not Sure\r\n\r\n"), false, Black);
    }
    // Every character of Windows-1252's upper half, the C1 controls that share its byte
    // values, and characters beyond the code page.
    auto charset = newDocument();
    {
        QString upper, controls;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            // Bytes that fromCp1252 maps to the replacement character are left out, so only the
            // code page's defined characters are written.
            if (fromCp1252(byte) != QChar::ReplacementCharacter)
                upper += fromCp1252(byte);
        }
        for (char16_t c = 0x80; c < 0xA0; ++c)
            controls += QChar(c);
        QTextCursor cursor(charset.get());
        insert(cursor, upper + QStringLiteral("\n") + controls, false, Black);
        // Greek, Polish, CJK, Hangul, a ligature, U+FFFD itself and two characters beyond the
        // Basic Multilingual Plane, which a UTF-16 string holds as surrogate pairs.
        insert(cursor,
               QStringLiteral("\n\u03a9\u03bb \u0141\u0151 \u65e5\u672c\u8a9e \uac00 \ufb01 "
                              "\ufffd \U0001D11E\U0001F600"),
               true, Teal);
    }

    // name is both the file name and the key the read-back object is looked up by; document points
    // into one of the documents above and does not own it.
    struct Case
    {
        QString name;
        const QTextDocument *document;
    };
    // Random documents with many runs and paragraphs (see the property test below).
    auto random5 = randomDocument(5);
    auto random7 = randomDocument(7);
    auto random34 = randomDocument(34);
    // The pointers in cases refer to documents owned by the unique pointers above, which live
    // until the test returns.
    const QList<Case> cases = {{QStringLiteral("result.rtf"), result.get()},
                               {QStringLiteral("charset.rtf"), charset.get()},
                               {QStringLiteral("random5.rtf"), random5.get()},
                               {QStringLiteral("random7.rtf"), random7.get()},
                               {QStringLiteral("random34.rtf"), random34.get()}};
    QStringList files;
    for (const Case &c : cases) {
        // writeFile returns false on failure, which QVERIFY turns into a test failure.
        QVERIFY(writeFile(dir.filePath(c.name), RtfWriter::toRtf(*c.document)));
        files.append(dir.filePath(c.name));
    }
    QString error;
    // One call reads every file and returns a JSON object keyed by file name; any failure of the
    // read-back is reported through error.
    const QJsonObject read = readBackWithLibreOffice(dir.path(), files, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const Case &c : cases) {
        QVERIFY2(read.contains(c.name), qPrintable(c.name));
        const Paragraphs actual = paragraphsFromReadBack(read.value(c.name).toArray());
        // difference returns an empty string when both paragraph lists agree and a description of
        // the first differences otherwise.
        const QString diff = difference(paragraphsOf(*c.document), actual);
        QVERIFY2(diff.isEmpty(), qPrintable(c.name + QStringLiteral(": ") + diff));
    }
    // The points that matter most, spelled out as well, so that a fault in the comparison
    // above cannot hide them.
    const Paragraphs shown = paragraphsFromReadBack(read.value(u"result.rtf").toArray());
    // The 13 CR LF pairs in the result document give 14 paragraphs: the introduction at 0, a blank
    // at 1, the teal heading at 2, and, counting on, the bold question at 10 and its answer at 11.
    QCOMPARE(shown.size(), 14);
    QCOMPARE(shown.at(2).text, QStringLiteral("Heart Chakra (Anahata)"));
    QVERIFY(shown.at(2).styles.first().bold);
    QCOMPARE(shown.at(2).styles.first().colour, Teal);
    QCOMPARE(shown.at(2).styles.first().family, QStringLiteral("Verdana"));
    QCOMPARE(shown.at(10).text, QStringLiteral("Do you feel \u201cstuck\u201d {often}?"));
    QVERIFY(shown.at(10).styles.first().bold);
    QCOMPARE(shown.at(10).styles.first().colour, Black);
    // The answer after the bold question must not be bold, so bold has to be switched off again
    // between the two paragraphs.
    QVERIFY(!shown.at(11).styles.first().bold);
}

// For 400 seeds the RTF must keep its braces balanced and read back, through the small reader,
// into the same paragraphs as the document it came from.
void DocumentTest::rtfRandomTextKeepsBalanceAndReadsBack()
{
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const auto document = randomDocument(seed);
        const QByteArray rtf = RtfWriter::toRtf(*document);
        // Every failure message starts with the seed, so the failing document can be made again
        // with randomDocument(seed).
        const QByteArray where = "seed " + QByteArray::number(seed) + ": ";
        // The whole RTF is in the message so that the unbalanced output can be seen.
        QVERIFY2(bracesBalance(rtf), where + rtf);
        QString error;
        const Paragraphs read = readMiniRtf(rtf, error);
        QVERIFY2(error.isEmpty(), where + error.toUtf8() + '\n' + rtf);
        const QString diff = difference(paragraphsOf(*document), read);
        QVERIFY2(diff.isEmpty(), where + diff.toUtf8() + '\n' + rtf);
    }
}

// ---- The result document window -----------------------------------------------------------

void DocumentTest::init()
{
    // A new catcher per test, so URLs opened in one test never show up in another.
    m_pages.emplace();
}

// The catcher goes first; then any top-level window still visible fails the test that left it
// open.
void DocumentTest::cleanup()
{
    m_pages.reset();
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

void DocumentTest::compose_windowShowsTheRunsDocument()
{
    // What the document says for each kind of run is composition's (tst_document_text); the
    // window shows that document of the program's run, in its font, the insertion point at
    // the end and its links live.
    ProgramFixture f;
    // finishRun completes a run of the program with these keyed answers; the same list in several
    // tests gives the same document.
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    // The expected document is composed directly from the program's chakra, scores and catalogue,
    // independently of the window, so the two are compared through styleLines.
    const auto composed = render(
        documentTextRuns(f.program->chakra(), f.program->intChakraScores(), f.program->catalogue()));

    auto *form = f.program->form<frmSave>();
    const QTextDocument &document = *form->RTB->document();
    QCOMPARE(styleLines(document), styleLines(*composed));

    // Every character in the document's font; the insertion point at the end, nothing selected.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QFont font = it.fragment().charFormat().font();
            QCOMPARE(font.family(), QStringLiteral("Verdana"));
            QCOMPARE(font.pointSizeF(), 9.75);
        }
    }
    QVERIFY(!form->RTB->textCursor().hasSelection());
    // characterCount counts the final paragraph separator, so characterCount() - 1 is the last
    // position a cursor can take, the end of the text.
    QCOMPARE(form->RTB->textCursor().position(), document.characterCount() - 1);
    // Checks that modRTB reports the form as attached, which the comment above ties to the links
    // being live.
    QVERIFY(modRTB::isAttached(form));
}

void DocumentTest::compose_reopeningComposesTheSameDocument()
{
    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    QPointer<frmSave> first = f.program->form<frmSave>();
    const QStringList before = styleLines(*first->RTB->document());
    // The HTML is kept as a second, finer comparison than the style lines.
    const QString html = first->RTB->toHtml();
    first->show();
    // Shown from the top, though the insertion point is at the end.
    QVERIFY(first->RTB->verticalScrollBar()->maximum() > 0);
    QCOMPARE(first->RTB->verticalScrollBar()->value(), 0);
    // Unloading must also drop the form from the registry, and the window deletes itself on close.
    FormRegistry::unload(first);
    QVERIFY(!f.program->forms().loaded<frmSave>());
    // Deletion happens later in the event loop, so QTRY_VERIFY turns the loop until the pointer is
    // cleared.
    QTRY_VERIFY(!first); // WA_DeleteOnClose

    f.program->catalogue().Fill(); // a result run fills the catalogue again
    auto *second = f.program->form<frmSave>();
    // The second window must compose the identical document: same style lines and same HTML.
    QCOMPARE(styleLines(*second->RTB->document()), before);
    QCOMPARE(second->RTB->toHtml(), html);
}

// openModal blocks until the window is unloaded, so everything is checked from a zero-delay timer
// that fires inside the modal event loop and then closes the window with Escape.
void DocumentTest::window_designAndModalUnload()
{
    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    QWidget frame;
    frame.resize(300, 200);
    frame.show();
    // Looked at while it is up, then closed with Escape; the checks follow once it is gone.
    QPointer<frmSave> shown;
    // minMax starts true and the rest false, so if the timer never finds the window every check
    // below fails.
    bool loaded = false, overFrame = false, fixedSize = false, minMax = true, readOnly = false;
    bool promotionInFrame = false, closedByEscape = false;
    QString title, captions;
    QRect geometry, clientGeometry;
    QStringList missing;
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        shown = qobject_cast<frmSave *>(modal);
        // Any other modal window is closed so that openModal returns and the test fails instead of
        // waiting forever.
        if (!shown) { // some other window: closed, so that the test fails instead of hanging
            if (modal)
                modal->close();
            return;
        }
        // The window that came up must be the one the registry holds as loaded.
        loaded = f.program->forms().loaded<frmSave>() == shown;
        overFrame = shown->parentWidget() == &frame;
        title = shown->windowTitle();
        geometry = shown->frameGeometry();
        clientGeometry = shown->geometry();
        fixedSize = shown->minimumSize() == shown->maximumSize();
        minMax =
            shown->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        // Each named control must exist and be visible while the window is shown.
        for (const char *name : {"RTB", "cmdSave", "cmdPrint", "Label3", "Label14", "fraFullBrand",
                                 "lblCobrand", "lblFullBrand"}) {
            auto *control = shown->findChild<QWidget *>(QString::fromLatin1(name));
            if (!control || !control->isVisible())
                missing << QString::fromLatin1(name);
        }
        captions = shown->cmdSave->text() + u'|' + shown->cmdPrint->text();
        promotionInFrame = shown->lblCobrand->parentWidget() == shown->fraFullBrand &&
                           shown->lblFullBrand->parentWidget() == shown->fraFullBrand;
        readOnly = shown->RTB->isReadOnly();
        // Escape should close the window; if it does not, it is closed here so the test can go on
        // and report it.
        QTest::keyClick(shown, Qt::Key_Escape);
        closedByEscape = !shown->isVisible();
        if (!closedByEscape)
            shown->close();
    });
    // frame is passed as the parent, which overFrame checks.
    f.program->form<frmSave>()->openModal(&frame); // returns once the window is unloaded
    frame.hide();

    QVERIFY(loaded);
    QVERIFY(closedByEscape);
    QVERIFY(!f.program->forms().loaded<frmSave>());
    QVERIFY(!shown); // unloading deleted it
    QVERIFY(overFrame);
    QCOMPARE(title, QStringLiteral("Lotuswheel v1.95"));
    // The frame's centre is measured against the centre of the primary screen's available area.
    const QPoint offCentre =
        geometry.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centred up to the window frame, whose size only the window system knows.
    const QSize border = geometry.size() - clientGeometry.size();
    // The allowed offset is the frame's size beyond the client area plus one pixel; for example a
    // 602 by 432 frame around a 600 by 400 client allows 3 pixels across and 33 down.
    QVERIFY(qAbs(offCentre.x()) <= border.width() + 1 &&
            qAbs(offCentre.y()) <= border.height() + 1);
    QVERIFY(fixedSize);
    QVERIFY(!minMax);
    QCOMPARE(missing, QStringList());
    // The ampersands mark the access keys S and P.
    QCOMPARE(captions, QStringLiteral("&Save|&Print"));
    QVERIFY(promotionInFrame);
    QVERIFY(readOnly);
}

void DocumentTest::window_titleNamesTheMomentOfAStoredResult_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("title");
    // The first row's title has no moment in it; the second adds the stored run's date and time,
    // day first, to the minute.
    QTest::newRow("today's run") << false << QStringLiteral("Lotuswheel v1.95");
    QTest::newRow("from the history")
        << true << QStringLiteral("Lotuswheel v1.95 \u2014 result of 03/12/2026 14:05");
}

void DocumentTest::window_titleNamesTheMomentOfAStoredResult()
{
    QFETCH(bool, stored);
    QFETCH(QString, title);
    // The UK locale writes dates day first, so 3 December 2026 shows as 03/12/2026; the scope
    // guard puts the system locale back when the test ends, passed or failed.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto locale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    // The run as the program has it (today's, shown at the clock's moment), or the same run
    // opened from the history, which was taken on 3 December.
    f.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 30));
    f.program->navigation().showResult();
    // showResult stamps the result with the clock's moment.
    QCOMPARE(f.program->resultContext().takenAt, f.clock.moment);
    QString shown;
    bool composed = false;
    // Both branches open the window modally, so the title and text are read from a zero-delay
    // timer and the window is closed from there.
    QTimer::singleShot(0, this, [&] {
        if (auto *document = qobject_cast<frmSave *>(QApplication::activeModalWidget())) {
            shown = document->windowTitle();
            // The document has been composed when its Questions-Answers heading is in the text.
            composed = document->RTB->toPlainText().contains(u"Questions-Answers");
            document->close();
        }
    });
    if (stored) {
        // Recorded at 14:05:31; the title shows 14:05, without the seconds.
        const RecordedRun run =
            recordedRunOf(f.program->chakra(), f.program->intChakraScores(),
                          QDateTime(QDate(2026, 12, 3), QTime(14, 5, 31)), QStringLiteral("1.95"));
        f.program->navigation().openStoredRun(run, nullptr);
    } else {
        // Today's run opens over the loaded main window.
        f.program->form<frmSave>()->openModal(f.program->forms().loaded<frmMDI>());
    }
    QVERIFY(composed);
    QCOMPARE(shown, title);
}

void DocumentTest::clipboard_documentNeverCopiesNorEmpties_data()
{
    QTest::addColumn<QString>("action");
    // Each row name is also the action performed; the composition row matches no branch below, so
    // it checks only that opening and composing leave the clipboard alone.
    for (const char *action :
         {"composition", "move", "click", "double-click", "triple-click", "drag across",
          "shift-click", "drag a word", "Ctrl+C", "Ctrl+A Ctrl+C", "Ctrl+A Ctrl+Ins",
          "Shift+End Ctrl+C", "Ctrl+A Ctrl+X", "Ctrl+A Shift+Del", "context menu Copy"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

void DocumentTest::clipboard_documentNeverCopiesNorEmpties()
{
    QFETCH(QString, action);
    // Text from elsewhere is on the clipboard before the window opens and composes (another
    // program's, in the end-to-end journey).
    const QString kept = QStringLiteral("copied in another program");
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(kept);
    // Confirms the clipboard works in this environment, so the final comparison can only fail
    // because of the window.
    QCOMPARE(clipboard->text(), kept);

    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    auto *form = f.program->form<frmSave>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTextEdit *rtb = form->RTB;
    QWidget *viewport = rtb->viewport();
    // Positions 8 and 60 are character offsets in the document; pointAt turns them into points in
    // the viewport.
    const QPoint word = LinkWindow::pointAt(rtb, 8); // inside the introduction's first line
    const QPoint later = LinkWindow::pointAt(rtb, 60);
    // Each space-separated key must parse to exactly one key sequence that prints back the same
    // way, so a misspelt row name fails instead of sending other keys.
    const auto keys = [rtb](const QString &sequence) {
        for (const QString &key : sequence.split(u' ')) {
            const QKeySequence keySequence(key);
            QVERIFY2(keySequence.count() == 1 && keySequence.toString() == key, qPrintable(key));
            QTest::keySequence(rtb, keySequence);
        }
    };
    bool menuShown = false;

    if (action == u"move") {
        // The first move goes to the word, the second from there to a different place.
        for (const QPoint &to : {word, later}) // twice: a move to where it is would be no move
            QTest::mouseMove(viewport, to);
    } else if (action == u"click") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, word);
    } else if (action == u"double-click" || action == u"triple-click") {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, word);
        // A triple click is a double click followed by a further click at the same point.
        if (action == u"triple-click")
            QTest::mouseClick(viewport, Qt::LeftButton, {}, word);
        else
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, word);
    } else if (action == u"drag across") {
        QTest::mousePress(viewport, Qt::LeftButton, {}, word);
        QTest::mouseMove(viewport, later);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, later);
    } else if (action == u"shift-click") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, word);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, later);
    } else if (action == u"drag a word") {
        // A selected word pressed and pulled would start a drag carrying the text.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, word);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, word);
        // Waiting past the double-click interval makes the next press a new single press, not a
        // third click.
        QTest::qWait(QApplication::doubleClickInterval() + 50); // no triple click
        QTest::mousePress(viewport, Qt::LeftButton, {}, word);
        // A move 60 pixels down with the left button held, sent straight to the viewport, which is
        // the gesture that would start dragging the selected word.
        QMouseEvent pull(QEvent::MouseMove, QPointF(word + QPoint(0, 60)),
                         viewport->mapToGlobal(QPointF(word + QPoint(0, 60))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &pull);
        // A started drag would show up as a QDrag child of the viewport.
        QVERIFY(viewport->findChildren<QDrag *>().isEmpty());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, word + QPoint(0, 60));
    } else if (action == u"context menu Copy") {
        // Everything is selected first, so a Copy in the menu would have text to copy.
        keys(QStringLiteral("Ctrl+A"));
        QContextMenuEvent request(QContextMenuEvent::Mouse, word, viewport->mapToGlobal(word));
        QApplication::sendEvent(viewport, &request);
        // If a menu comes up its copy actions are still triggered, so the clipboard check below
        // also covers them, while menuShown fails the test on its own.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuShown = true;
            for (QAction *item : menu->actions()) {
                if (item->objectName() == u"edit-copy" || item->objectName() == u"link-copy")
                    item->trigger();
            }
            menu->close();
        }
    } else if (action.startsWith(u"Ctrl") || action.startsWith(u"Shift")) {
        rtb->setFocus();
        keys(action);
    }

    // No action may replace the clipboard's text, nor clear it.
    QCOMPARE(clipboard->text(), kept);
    // Without a selection nothing can go out: not to the X11 primary selection either, which
    // only a real X display has (the end-to-end journey checks that one).
    QVERIFY(!rtb->textCursor().hasSelection());
    QVERIFY(!menuShown);
}

void DocumentTest::document_readsWithKeysAndOpensLinks()
{
    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    auto *form = f.program->form<frmSave>();
    // The inserted text goes in at position 0; "See " takes 4 characters, so position 8 clicked
    // below falls inside the address.
    QTextCursor(form->RTB->document()).insertText(QStringLiteral("See https://example.org/wheel "));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QScrollBar *bar = form->RTB->verticalScrollBar();
    // The view opens at the top even though the insertion point is at the end.
    QCOMPARE(bar->value(), 0);
    QVERIFY(bar->maximum() > 0);

    form->RTB->setFocus();
    // Down moves the view, Page Down moves it further, End reaches the bottom and Home goes back
    // to the top.
    QTest::keyClick(form->RTB, Qt::Key_Down);
    const int afterDown = bar->value();
    QVERIFY(afterDown > 0);
    QTest::keyClick(form->RTB, Qt::Key_PageDown);
    QVERIFY(bar->value() > afterDown);
    QTest::keyClick(form->RTB, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(form->RTB, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);

    // A single click on the address must open it, which the catcher records.
    QTest::mouseClick(form->RTB->viewport(), Qt::LeftButton, {}, LinkWindow::pointAt(form->RTB, 8));
    QCOMPARE(m_pages->urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/wheel"))});
    form->hide();
}

// ---- Saving ---------------------------------------------------------------------------------

void DocumentTest::save_writesRtfUnderTheChosenName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("existing");
    const auto row = [](const char *name, const char *typed, const char *saved, bool existing) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(saved) << existing;
    };
    // A bare name gets .rtf added, a name with its own extension keeps it, a dot in the folder
    // name is not taken as an extension, and an existing file is replaced.
    row("no extension", "My Result", "My Result.rtf", false);
    row("another extension", "result.txt", "result.txt", false);
    row("dotted folder, bare name", "v1.95/result", "v1.95/result.rtf", false);
    row("replaces an existing file", "result.rtf", "result.rtf", true);
}

void DocumentTest::save_writesRtfUnderTheChosenName()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Creates the typed name's folder, such as v1.95 for v1.95/result; for a bare name the path is
    // "." and already exists.
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(typed).path()));
    if (existing)
        QVERIFY(writeFile(dir.filePath(saved), "an older result"));

    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    auto *form = f.program->form<frmSave>();
    // The fake prompts hand this path to the save dialog.
    f.prompts.savePaths.enqueue(dir.filePath(typed));
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);

    QCOMPARE(f.prompts.saveDialogs, 1);
    // value(0) gives an empty call when the list is empty, so the message is only meaningful when
    // the check fails.
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    // Only the expected name may be there, so an old file kept beside the new one, or a stray
    // file, fails.
    QCOMPARE(entriesOf(dir.path(), QDir::Files), QStringList{saved});
    const QByteArray rtf = contentOf(dir.filePath(saved));
    // Every RTF file starts with this header group.
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QString error;
    const Paragraphs read = readMiniRtf(rtf, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The file must read back into the same paragraphs the window shows.
    const QString diff = difference(paragraphsOf(*form->RTB->document()), read);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void DocumentTest::save_wordProcessorReadsTheSavedResult()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    auto *form = f.program->form<frmSave>();
    // A bare name: the read-back below expects result.rtf, so the extension must have been added.
    f.prompts.savePaths.enqueue(dir.filePath(QStringLiteral("result")));
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    QVERIFY(f.prompts.calls.isEmpty());

    QString error;
    const QJsonObject read =
        readBackWithLibreOffice(dir.path(), {dir.filePath(QStringLiteral("result.rtf"))}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Paragraphs shown = paragraphsFromReadBack(read.value(u"result.rtf").toArray());
    const QString diff = difference(paragraphsOf(*form->RTB->document()), shown);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // A heading, spelled out: bold teal Verdana.
    const ChakraCatalogue &cat = f.program->catalogue();
    // The heading is found by the catalogue's name at index 3, which must be one of the document's
    // paragraphs.
    const auto heading = std::find_if(shown.begin(), shown.end(), [&](const Paragraph &p) {
        return p.text == cat.strChakraNames[3];
    });
    QVERIFY(heading != shown.end());
    QVERIFY(heading->styles.first().bold);
    QCOMPARE(heading->styles.first().colour, Teal);
    QCOMPARE(heading->styles.first().family, QStringLiteral("Verdana"));
}

void DocumentTest::save_writesFromTheRunsWhatTheWindowShows_data()
{
    QTest::addColumn<QList<int>>("keyed");
    QTest::addColumn<QString>("intro");    // in place of the catalogue's, when not empty
    QTest::addColumn<QString>("question"); // in place of the first question, when not empty
    QTest::addColumn<bool>("links");       // the window shows links in the document
    QTest::newRow("seven chakras")
        << QList<int>{1, 4, 7, 0, 5, 8, 2} << QString() << QString() << false;
    QTest::newRow("one chakra, nothing matched")
        << QList<int>{-1, -1, -1, -1, 0, -1, -1} << QString() << QString() << false;
    QTest::newRow("addresses the window makes links of")
        << QList<int>{-1, -1, -1, 4, -1, -1, -1}
        << QStringLiteral("Read more at www.example.org/wheel or write to mailto:me@example.org.")
        << QStringLiteral("Seen https://example.org/q?a=1&b={2} before?") << true;
    // This row's intro and question hold what RTF escaping has to handle: braces, backslashes,
    // control-word-like text, a tab, a line separator, a lone CR and a character beyond the Basic
    // Multilingual Plane.
    QTest::newRow("awkward text") << QList<int>{2, -1, -1, -1, -1, -1, 6}
                                  << QStringLiteral(
                                         "Caf\u00e9 \u2013 na\u00efve \u20ac \u65e5\u672c {braces} "
                                         "back\\slash\tand a tab\u2028a line\rlone CR \U0001F600")
                                  << QStringLiteral("\\par {\\b not bold}?") << false;
}

void DocumentTest::save_writesFromTheRunsWhatTheWindowShows()
{
    QFETCH(QList<int>, keyed);
    QFETCH(QString, intro);
    QFETCH(QString, question);
    QFETCH(bool, links);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProgramFixture f;
    finishRun(*f.program, f.random, keyed);
    // Replacing the catalogue's introduction and the first asked question before the form is made
    // puts this text into the composed document.
    if (!intro.isEmpty())
        f.program->catalogue().strChakraIntro = intro;
    if (!question.isEmpty())
        f.program->chakra().strAskedQuestions[0] = question;
    // takenAt is the moment that ends up in the info group checked below: 2026, month 12, day 3,
    // 14:05.
    f.program->resultContext().takenAt = QDateTime(QDate(2026, 12, 3), QTime(14, 5));
    auto *form = f.program->form<frmSave>();
    bool anchors = false;
    // Any fragment with an anchor format counts as a link in the window.
    for (QTextBlock block = form->RTB->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            anchors = anchors || it.fragment().charFormat().isAnchor();
    }
    QCOMPARE(anchors, links);

    const QString path = dir.filePath(QStringLiteral("result.rtf"));
    f.prompts.savePaths.enqueue(path);
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    QVERIFY(f.prompts.calls.isEmpty());
    // What Save wrote, composed from the run's data.
    const QByteArray fromRuns = contentOf(path);
    // Written from the text on screen, as Save did it before: no information group.
    const QByteArray fromWindow = RtfWriter::toRtf(*form->RTB->document());
    const QByteArray info = "{\\info{\\creatim\\yr2026\\mo12\\dy3\\hr14\\min5}}\r\n";
    // The info group appears exactly once in the saved file.
    QCOMPARE(fromRuns.count(info), 1);
    QVERIFY(!fromWindow.contains("\\info"));
    // Without the info group the two must be byte for byte the same; replace works on a copy
    // because fromRuns is const.
    QCOMPARE(QByteArray(fromRuns).replace(info, QByteArray()), fromWindow);
}

void DocumentTest::save_cancelOrFailureKeepsWhatWasThere_data()
{
    // How a failed write leaves the disk is the whole-file writer's (tst_common); the window
    // adds the message, or none when the user cancelled.
    QTest::addColumn<QString>("target");  // the name chosen; empty: the dialog is cancelled
    QTest::addColumn<int>("errorNumber"); // what the message gives as the reason
    QTest::newRow("cancelled") << QString() << 0;
    // notes is created below as a file, so the folder part of notes/result.rtf is a file and the
    // write fails with ENOTDIR.
    QTest::newRow("folder is a file") << QStringLiteral("notes/result.rtf") << ENOTDIR;
}

void DocumentTest::save_cancelOrFailureKeepsWhatWasThere()
{
    QFETCH(QString, target);
    QFETCH(int, errorNumber);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The earlier content that must survive both the cancel and the failed write.
    const QByteArray old = "{\\rtf1 an older result}";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes")), old));
    const QString path = dir.filePath(target);
    const QString workingFolder = QDir::currentPath();
    // The working folder is moved to the temporary folder so that anything written under a
    // relative or blank name would be seen there.
    QVERIFY(QDir::setCurrent(dir.path())); // where a blank name would end up

    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    auto *form = f.program->form<frmSave>();
    form->show();
    // For the cancelled row nothing is queued, which the column's comment defines as a cancelled
    // dialog.
    if (!target.isEmpty())
        f.prompts.savePaths.enqueue(path);
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    // Restored straight after the click and before any check, so a failing check cannot leave the
    // process in the temporary folder.
    QDir::setCurrent(workingFolder);

    QCOMPARE(f.prompts.saveDialogs, 1);
    // Nothing new in the folder, and notes still holds its old bytes.
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("notes")});
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("notes"))), old);
    // Neither a cancel nor a failure closes or unloads the window.
    QVERIFY(form->isVisible());
    QCOMPARE(f.program->forms().loaded<frmSave>(), form);
    if (target.isEmpty()) {
        QVERIFY(f.prompts.calls.isEmpty());
        return;
    }
    QCOMPARE(f.prompts.calls.size(), 1);
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::Critical));
    const QString text = f.prompts.calls[0].text;
    // The message names the path in the platform's native separators.
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    // strerror gives the system's text for the error number, in the local 8-bit encoding.
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(errorNumber))), qPrintable(text));
}

void DocumentTest::save_realFileDialog_data()
{
    QTest::addColumn<QStringList>("names"); // typed into the dialog, one per showing
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QStringList>("messages"); // a part of each message box's text
    QTest::newRow("bare name gets .rtf")
        << QStringList{QStringLiteral("result")} << QList<QMessageBox::StandardButton>{} << false
        << QStringList{};
    // The first name's folder does not exist, so the dialog refuses it with a message and shows
    // again, and the second name is saved.
    QTest::newRow("missing folder is refused")
        << QStringList{QStringLiteral("missing/result"), QStringLiteral("result")}
        << QList<QMessageBox::StandardButton>{} << false
        << QStringList{QStringLiteral("does not exist")};
    // The first name finds result.rtf present, the replace question is answered No and the dialog
    // shows again; the second name asks again and Yes replaces the file.
    QTest::newRow("asks before replacing")
        << QStringList{QStringLiteral("result"), QStringLiteral("result.rtf")}
        << QList<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::Yes} << true
        << QStringList{QStringLiteral("already exists"), QStringLiteral("already exists")};
}

void DocumentTest::save_realFileDialog()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, existing);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("result.rtf"));
    if (existing)
        QVERIFY(writeFile(saved, "an older result"));

    // A Program built directly with widget prompts, so real dialogs and message boxes come up for
    // the driver to answer.
    WidgetPrompts prompts;
    ScriptedRandom random;
    ScriptedClock clock;
    Program program(Program::Seams{prompts, random, clock, [] {}});
    finishRun(program, random, {-1, -1, -1, 4, -1, -1, -1});
    // The form is owned here and deleted when the test returns.
    const std::unique_ptr<frmSave> form(program.form<frmSave>());
    form->show();

    // The driver types the names in order, one per showing of the file dialog, and gives the
    // answers to the message boxes in order.
    DialogDriver driver;
    for (const QString &name : std::as_const(names))
        driver.names << dir.filePath(name);
    driver.answers = answers;
    QTest::mouseClick(form->cmdSave, Qt::LeftButton); // returns once the dialog is done

    // One showing of the dialog per name, because each refusal or No brings it back.
    QCOMPARE(driver.fileDialogs, names.size());
    QCOMPARE(driver.title, QStringLiteral("Save Your Chakra Result ...."));
    QCOMPARE(driver.nameFilters, QStringList{QStringLiteral("Rich Text Format (*.rtf)")});
    QCOMPARE(driver.defaultSuffix, QStringLiteral("rtf"));
    QCOMPARE(driver.messages.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        QVERIFY2(driver.messages[i].contains(messages[i]), qPrintable(driver.messages[i]));
    // Whatever path the dialogs took, only result.rtf ends up in the folder, and it holds RTF.
    QCOMPARE(entriesOf(dir.path(), QDir::Files), QStringList{QStringLiteral("result.rtf")});
    QVERIFY(contentOf(saved).startsWith("{\\rtf1"));
    form->hide();
}

// ---- Printing -------------------------------------------------------------------------------

void DocumentTest::print_wholeDocumentOnTheDefaultPrinter()
{
    QString error;
    // The queue comes from the test environment; error says why when there is none.
    const PrintQueue queue = PrintQueue::fromEnvironment(error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // PRINTER makes this queue the default for the length of the test, which Qt must then report.
    const EnvironmentOverride printer("PRINTER", queue.name.toLocal8Bit());
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), queue.name);

    ProgramFixture f;
    finishRun(*f.program, f.random, {1, 4, 7, 0, 5, 8, 2});
    auto *form = f.program->form<frmSave>();
    // A selection does not narrow what is printed, and is gone afterwards.
    QTextCursor selection(form->RTB->document());
    selection.setPosition(10);
    selection.setPosition(200, QTextCursor::KeepAnchor);
    form->RTB->setTextCursor(selection);

    const QStringList jobsBefore = jobsOn(queue.name, QStringLiteral("all"));
    // What is read afterwards must come from this job, not from an earlier one.
    QFile::remove(queue.output);
    QVERIFY(printFinishes(form));
    QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    QVERIFY(!form->RTB->textCursor().hasSelection());
    // Waits up to 60 s for exactly one more job on the queue and for no job still unfinished.
    QTRY_VERIFY_WITH_TIMEOUT(jobsOn(queue.name, QStringLiteral("all")).size() ==
                                     jobsBefore.size() + 1 &&
                                 jobsOn(queue.name, QStringLiteral("not-completed")).isEmpty(),
                             60000);
    QVERIFY2(QFile::exists(queue.output), "the queue wrote its output somewhere else");

    // The whole document, and nothing else: no page numbers. (Read raw: otherwise pdftotext
    // joins a word broken after its hyphen at a line end, and drops the hyphen.)
    const QString printed =
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-raw"), queue.output, QStringLiteral("-")}, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Compatibility forms spell out what the typesetter joined ("fi" printed as one ligature).
    const QString printedDifference =
        whereTheyDiffer(withoutWhiteSpace(printed.normalized(QString::NormalizationForm_KC)),
                        withoutWhiteSpace(form->RTB->toPlainText()));
    QVERIFY2(printedDifference.isEmpty(), qPrintable(printedDifference));

    // Teal are exactly the headings' words; everything else is black.
    const QList<PrintedWord> words = printedWords(queue.output, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    // PDF coordinates are in points of 1/72 inch, so at 144 dpi the scale is 2: a word box at
    // (100, 50) of 40 by 10 points covers (200, 100) and 80 by 20 pixels.
    constexpr int Dpi = 144;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), queue.output,
             pictures.filePath(QStringLiteral("page"))},
            error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList pageFiles = QDir(pictures.path()).entryList(QDir::Files, QDir::Name);
    QVERIFY(!pageFiles.isEmpty());
    QString tealText, blackText;
    int page = -1;
    QImage image;
    for (const PrintedWord &word : words) {
        // Page numbers count from 1 and the page files are listed sorted by name; an image is
        // loaded only when the page changes.
        if (word.page != page) {
            page = word.page;
            QVERIFY(page - 1 < pageFiles.size());
            QVERIFY(image.load(pictures.filePath(pageFiles.at(page - 1))));
        }
        const qreal scale = Dpi / 72.0;
        const QRectF pixels(word.box.topLeft() * scale, word.box.size() * scale);
        const InkColour ink = inkOf(image, pixels);
        // Every printed word must have ink that inkOf recognises as teal or black.
        QVERIFY2(ink != InkColour::None, qPrintable(word.text));
        (ink == InkColour::Teal ? tealText : blackText) += word.text;
    }
    QString headings;
    const ChakraCatalogue &cat = f.program->catalogue();
    // A paragraph is a heading if it is Questions-Answers, a chakra's name, or starts "Your <name>
    // is ".
    for (QTextBlock block = form->RTB->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        bool isHeading = text == u"Questions-Answers";
        for (int c = 0; c < modChakra::ChakraCount; ++c) {
            const QString &name = cat.strChakraNames[c];
            isHeading = isHeading || text == name ||
                        text.startsWith(QStringLiteral("Your ") + name + QStringLiteral(" is "));
        }
        if (isHeading)
            headings += text;
    }
    QVERIFY(headings.contains(u"Questions-Answers"));
    // The teal words joined together must be exactly the headings without white space: no heading
    // word in black and no other word in teal.
    QCOMPARE(tealText, withoutWhiteSpace(headings));
    // The body text, in black, is longer than the headings.
    QVERIFY(blackText.size() > tealText.size());
}

void DocumentTest::print_noDefaultPrinterSaysSoAndPrintsNothing()
{
    QString error;
    const PrintQueue queue = PrintQueue::fromEnvironment(error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A queue is there, but the default names one that is not: Qt would print on the first
    // queue it finds.
    const EnvironmentOverride printer("PRINTER", "lotuswheel-no-such-printer");
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    QVERIFY(!QPrinterInfo::availablePrinterNames().isEmpty());

    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    auto *form = f.program->form<frmSave>();
    const QStringList jobsBefore = jobsOn(queue.name, QStringLiteral("all"));
    // The output file's modification time shows whether the queue wrote anything.
    const QDateTime outputBefore = QFileInfo(queue.output).lastModified();
    QVERIFY(printFinishes(form));

    // Exactly one message, informational rather than critical.
    QCOMPARE(f.prompts.calls.size(), 1);
    QVERIFY2(f.prompts.calls[0].text.contains(u"no default printer"),
             qPrintable(f.prompts.calls[0].text));
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::Information));
    // Qt hands a job to CUPS before print() returns, so one would be listed by now.
    QCOMPARE(jobsOn(queue.name, QStringLiteral("all")), jobsBefore);
    // Neither a new job nor a newer output file.
    QCOMPARE(QFileInfo(queue.output).lastModified(), outputBefore);
}

void DocumentTest::print_saysWhyThePrintSystemTookNoJob_data()
{
    using Status = PrintSystem::Status;
    // The lookup column decides whether a job is attempted at all; the job column is only used
    // when it succeeds.
    QTest::addColumn<Status>("lookup");  // the answer to which printer is the default
    QTest::addColumn<Status>("job");     // the answer to the job, when there is one
    QTest::addColumn<QString>("detail"); // the print system's own words
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("jobs");
    const QString notPrinted = QStringLiteral("Your chakra result was not printed: ");
    const QString again = QStringLiteral(", then press Print again.");
    QTest::newRow("no default printer")
        << Status::NoDefaultPrinter << Status::Accepted << QString()
        << notPrinted +
               QStringLiteral("there is no default printer.\n\nSet up a printer as the "
                              "default printer") +
               again
        << int(Prompts::Information) << 0;
    // The same message stands for an unreachable service whether it fails at the lookup or at the
    // job.
    const QString unreachable = notPrinted +
                                QStringLiteral("the print service cannot be reached."
                                               "\n\nMake sure that the print service "
                                               "is running") +
                                again;
    QTest::newRow("service down before the job")
        << Status::Unreachable << Status::Accepted << QString() << unreachable
        << int(Prompts::Critical) << 0;
    // The print system's detail is passed through as the second part of the message.
    QTest::newRow("no print library")
        << Status::Unavailable << Status::Accepted << QStringLiteral("libcups.so.2: not found")
        << notPrinted + QStringLiteral("the printing library could not be loaded.\n\n"
                                       "libcups.so.2: not found")
        << int(Prompts::Critical) << 0;
    // The printer's name in the message is the one the default lookup answered with.
    QTest::newRow("not accepting jobs")
        << Status::Accepted << Status::NotAcceptingJobs << QString()
        << notPrinted +
               QStringLiteral("the printer \"Office Laser\" is not accepting jobs.\n\n"
                              "Let it accept jobs again, or make another printer the "
                              "default printer") +
               again
        << int(Prompts::Critical) << 1;
    QTest::newRow("service down at the job") << Status::Accepted << Status::Unreachable << QString()
                                             << unreachable << int(Prompts::Critical) << 1;
    QTest::newRow("refused for another reason")
        << Status::Accepted << Status::Refused << QStringLiteral("Forbidden.")
        << notPrinted +
               QStringLiteral("the printer \"Office Laser\" did not take it.\n\nForbidden.")
        << int(Prompts::Critical) << 1;
    // A taken job gives no message and one job.
    QTest::newRow("taken") << Status::Accepted << Status::Accepted << QString() << QString() << 0
                           << 1;
}

void DocumentTest::print_saysWhyThePrintSystemTookNoJob()
{
    QFETCH(PrintSystem::Status, lookup);
    QFETCH(PrintSystem::Status, job);
    QFETCH(QString, detail);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(int, jobs);
    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    auto *form = f.program->form<frmSave>();
    // The scripted print system is moved into the form, which owns it from then on; the reference
    // stays valid while the form lives.
    auto scripted = std::make_unique<ScriptedPrintSystem>();
    ScriptedPrintSystem &printing = *scripted;
    form->setPrintSystem(std::move(scripted));
    // The printer's paper, which the document is laid out on.
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                         QPageLayout::Millimeter);
    printing.defaultAnswer = {lookup, QStringLiteral("Office Laser"), detail, 0, a5};
    // The job answer has a non-zero fourth field only when the job is accepted.
    printing.jobAnswer = {job, QString(), detail, job == PrintSystem::Status::Accepted ? 7 : 0, {}};

    QVERIFY(printFinishes(form));

    if (message.isEmpty()) {
        QVERIFY2(f.prompts.calls.isEmpty(), qPrintable(f.prompts.calls.value(0).text));
    } else {
        QCOMPARE(f.prompts.calls.size(), 1);
        QCOMPARE(f.prompts.calls[0].text, message);
        QCOMPARE(f.prompts.calls[0].style, style);
    }
    // No job when the lookup fails; one job whenever the lookup succeeds, even if the job is then
    // refused.
    QCOMPARE(printing.jobs.size(), jobs);
    // What the print system is handed is the document laid out as a PDF file, one job.
    for (const ScriptedPrintSystem::Job &handed : std::as_const(printing.jobs)) {
        QCOMPARE(handed.printer, QStringLiteral("Office Laser"));
        QCOMPARE(handed.title, QStringLiteral("Chakra Result"));
        // Every PDF file starts with "%PDF-".
        QVERIFY(handed.content.startsWith("%PDF-"));
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("job.pdf")), handed.content));
        QString error;
        const QString info =
            runTool(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("job.pdf"))}, error);
        // pdfinfo names a standard page size in brackets, so "(A5)" shows that the printer's page
        // layout was used.
        QVERIFY2(info.contains(u"(A5)"), qPrintable(info));
    }
}

void DocumentTest::print_realPrintSystemSaysWhyNothingPrinted_data()
{
    // The refusing row sets up its own queue; the other row points the client at a server that
    // does not exist.
    QTest::addColumn<bool>("serviceDown"); // else the default queue refuses jobs
    QTest::newRow("queue refuses jobs") << false;
    QTest::newRow("print service down") << true;
}

void DocumentTest::print_realPrintSystemSaysWhyNothingPrinted()
{
    QFETCH(bool, serviceDown);
    QString error;
    const PrintQueue queue = PrintQueue::fromEnvironment(error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // RefusingQueue is made only for the refusing row and its name is read only in that row, so it
    // is never read empty.
    std::optional<RefusingQueue> refusing;
    if (!serviceDown) {
        refusing.emplace();
        QVERIFY2(refusing->error.isEmpty(), qPrintable(refusing->error));
    }
    const QString printerName = serviceDown ? queue.name : refusing->name;
    // The jobs listed before Print, to show afterwards that none was added.
    const QStringList jobsBefore = jobsOn(printerName, QStringLiteral("all"));

    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    auto *form = f.program->form<frmSave>();
    {
        const EnvironmentOverride printer("PRINTER", printerName.toLocal8Bit());
        std::optional<EnvironmentOverride> server;
        if (serviceDown)
            server.emplace("CUPS_SERVER", "/nonexistent/socket");
        QVERIFY(printFinishes(form));
    }

    QCOMPARE(f.prompts.calls.size(), 1);
    const QString expected =
        serviceDown ? QStringLiteral("Your chakra result was not printed: the print service "
                                     "cannot be reached.")
                    : QStringLiteral("Your chakra result was not printed: the printer \"%1\" is "
                                     "not accepting jobs.")
                          .arg(printerName);
    // Only the first part of the message is fixed; after the blank line comes the print system's
    // own detail.
    QVERIFY2(f.prompts.calls[0].text.startsWith(expected + QStringLiteral("\n\n")),
             qPrintable(f.prompts.calls[0].text));
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::Critical));
    // A refused or unreachable print leaves the queue's job list as it was.
    QCOMPARE(jobsOn(printerName, QStringLiteral("all")), jobsBefore);
}

void DocumentTest::print_silentPrintServiceIsReportedWhileTheWindowAnswers()
{
    // A listener that accepts connections and never answers; CUPS_SERVER points the program at it.
    SilentPrintService silent;
    QVERIFY(silent.isListening());
    const EnvironmentOverride server("CUPS_SERVER", silent.address());

    ProgramFixture f;
    finishRun(*f.program, f.random, {-1, -1, -1, 4, -1, -1, -1});
    auto *form = f.program->form<frmSave>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    int ticks = 0;
    // The timer counts turns of the event loop while the print is waiting.
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, this, [&] { ++ticks; });
    ticking.start(50);

    QElapsedTimer elapsed;
    elapsed.start();
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
    // The click is over at once; the window shows that it is busy and goes on answering.
    QVERIFY(elapsed.elapsed() < 1000);
    QCOMPARE(form->cursor().shape(), Qt::BusyCursor);
    // One message in total, checked below, shows that this second click started no second print.
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton); // a second Print meanwhile starts nothing
    // Waits up to 10 s for the program to give up and report.
    QTRY_VERIFY_WITH_TIMEOUT(!f.prompts.calls.isEmpty(), 10000);
    const qint64 reported = elapsed.elapsed();
    QVERIFY2(reported < 5000, qPrintable(QString::number(reported)));
    // At least one accepted connection shows the wait was spent on this service and not on a
    // failed lookup.
    QVERIFY2(silent.connectionsTaken() > 0, "the program never reached the print service");
    // The event loop kept turning all the while: about one tick every 50 ms.
    QVERIFY2(ticks >= reported / 50 / 2,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(reported)));
    QCOMPARE(f.prompts.calls.size(), 1);
    QVERIFY2(f.prompts.calls[0].text.startsWith(
                 QStringLiteral("Your chakra result was not printed: the print service cannot be "
                                "reached.\n\n")),
             qPrintable(f.prompts.calls[0].text));
    QCOMPARE(f.prompts.calls[0].style, int(Prompts::Critical));
    // The busy cursor is gone once the message has been given.
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    form->hide();
}

// QTEST_MAIN creates the application object and runs every test function of DocumentTest.
QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
