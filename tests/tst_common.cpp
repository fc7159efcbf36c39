// What every window shares: the URL finder, the link detection of rich-text controls, the
// whole-file writer and the real message box.

#include "DocumentPicture.h"
#include "Fakes.h"
#include "FileSizeLimit.h"
#include "Files.h"
#include "LinkWindow.h"
#include "UrlCatcher.h"
#include "common/Prompts.h"
#include "common/UrlFinder.h"
#include "common/WholeFile.h"
#include "common/modRTB.h"
#include "result/StyledRun.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <optional>

// Runs as a widget test with one shared application; init and cleanup wrap every test function
// below, so each starts with a fresh address catcher and must leave no window showing.
class CommonTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // URL finder
    void urlFinderFindsAddresses_data();
    void urlFinderFindsAddresses();
    void urlFinderOpenableLink_data();
    void urlFinderOpenableLink();

    // Links
    void links_onlyALeftPressOpens_data();
    void links_onlyALeftPressOpens();
    void links_anotherControlIsNotHandled();
    void links_attachmentsAreIndependent();
    void links_followTheTextAndKeepItsLook();

    // Writing a whole file
    void writeWholeFile_writesEveryByte_data();
    void writeWholeFile_writesEveryByte();
    void writeWholeFile_failureKeepsWhatWasThere_data();
    void writeWholeFile_failureKeepsWhatWasThere();

    // The real message box
    void messageBox_realBoxAnswers_data();
    void messageBox_realBoxAnswers();

private:
    // Held in an optional so that each test gets its own catcher: emplace installs the handlers
    // with an empty list, and reset takes them away again.
    std::optional<UrlCatcher> m_pages;
};

void CommonTest::init()
{
    // A new catcher per test means every check of m_pages->urls counts only what that test opened.
    m_pages.emplace();
}

void CommonTest::cleanup()
{
    // The handlers go before the leak check, so a failing check still leaves no handler behind for
    // the next test.
    m_pages.reset();
    QVERIFY2(ProgramFixture::visibleTopLevels().isEmpty(), "a window leaked out of the test");
}

// Each row gives the text, the addresses exactly as find should cut them out of it, and the URLs
// they should become; the two lists match entry by entry and in text order.
void CommonTest::urlFinderFindsAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("addresses"); // as they stand in the text
    QTest::addColumn<QStringList>("urls");      // as they are opened

    QTest::newRow("http") << QStringLiteral("See http://example.com/a?b=1#c now")
                          << QStringList{QStringLiteral("http://example.com/a?b=1#c")}
                          << QStringList{QStringLiteral("http://example.com/a?b=1#c")};
    QTest::newRow("https, whole text")
        << QStringLiteral("https://example.org/path/page.html")
        << QStringList{QStringLiteral("https://example.org/path/page.html")}
        << QStringList{QStringLiteral("https://example.org/path/page.html")};
    QTest::newRow("ftp") << QStringLiteral("Files: ftp://ftp.example.net/pub/x.zip")
                         << QStringList{QStringLiteral("ftp://ftp.example.net/pub/x.zip")}
                         << QStringList{QStringLiteral("ftp://ftp.example.net/pub/x.zip")};
    QTest::newRow("www opens as http")
        << QStringLiteral("Visit www.example.com/help today")
        << QStringList{QStringLiteral("www.example.com/help")}
        << QStringList{QStringLiteral("http://www.example.com/help")};
    QTest::newRow("mailto") << QStringLiteral("Write to mailto:someone@example.com.")
                            << QStringList{QStringLiteral("mailto:someone@example.com")}
                            << QStringList{QStringLiteral("mailto:someone@example.com")};
    // A full stop, comma, semicolon, colon, exclamation or question mark at the end of an address
    // is left out of it, though '?' inside one, as in the first row, stays.
    QTest::newRow("trailing punctuation")
        << QStringLiteral("Go http://example.com/a. Or http://example.com/b, "
                          "http://example.com/c; http://example.com/d: "
                          "http://example.com/e! http://example.com/f?")
        << QStringList{QStringLiteral("http://example.com/a"),
                       QStringLiteral("http://example.com/b"),
                       QStringLiteral("http://example.com/c"),
                       QStringLiteral("http://example.com/d"),
                       QStringLiteral("http://example.com/e"),
                       QStringLiteral("http://example.com/f")}
        << QStringList{
               QStringLiteral("http://example.com/a"), QStringLiteral("http://example.com/b"),
               QStringLiteral("http://example.com/c"), QStringLiteral("http://example.com/d"),
               QStringLiteral("http://example.com/e"), QStringLiteral("http://example.com/f")};
    QTest::newRow("quotes") << QStringLiteral("\"http://example.com/q?x=1\" and 'www.example.com'")
                            << QStringList{QStringLiteral("http://example.com/q?x=1"),
                                           QStringLiteral("www.example.com")}
                            << QStringList{QStringLiteral("http://example.com/q?x=1"),
                                           QStringLiteral("http://www.example.com")};
    QTest::newRow("in parentheses") << QStringLiteral("(see http://example.com/page).")
                                    << QStringList{QStringLiteral("http://example.com/page")}
                                    << QStringList{QStringLiteral("http://example.com/page")};
    // Parentheses that open inside an address are kept with their closing one, while the unmatched
    // ')' after "(symbol)" belongs to the text around it, as does the comma.
    QTest::newRow("parentheses inside the address")
        << QStringLiteral("(http://example.org/wiki/Mandala_(symbol)), www.example.org/a_(b)")
        << QStringList{QStringLiteral("http://example.org/wiki/Mandala_(symbol)"),
                       QStringLiteral("www.example.org/a_(b)")}
        << QStringList{QStringLiteral("http://example.org/wiki/Mandala_(symbol)"),
                       QStringLiteral("http://www.example.org/a_(b)")};
    // A tab, a CR LF pair, the Unicode line separator U+2028 and the angle brackets around an
    // address each end it.
    QTest::newRow("ends at white space and brackets")
        << QStringLiteral("http://example.com/a\tb http://example.com/c\r\nd "
                          "http://example.com/e\u2028f <http://example.com/g>")
        << QStringList{QStringLiteral("http://example.com/a"),
                       QStringLiteral("http://example.com/c"),
                       QStringLiteral("http://example.com/e"),
                       QStringLiteral("http://example.com/g")}
        << QStringList{
               QStringLiteral("http://example.com/a"), QStringLiteral("http://example.com/c"),
               QStringLiteral("http://example.com/e"), QStringLiteral("http://example.com/g")};
    QTest::newRow("several kinds in one text")
        << QStringLiteral("Home www.example.com, help https://example.com/help and "
                          "mailto:help@example.com; files ftp://example.com")
        << QStringList{QStringLiteral("www.example.com"),
                       QStringLiteral("https://example.com/help"),
                       QStringLiteral("mailto:help@example.com"),
                       QStringLiteral("ftp://example.com")}
        << QStringList{
               QStringLiteral("http://www.example.com"), QStringLiteral("https://example.com/help"),
               QStringLiteral("mailto:help@example.com"), QStringLiteral("ftp://example.com")};
    // The URL has its scheme and host in lower case, while the path and the mail address keep
    // their case; the address slice keeps the text exactly as written.
    QTest::newRow("letter case")
        << QStringLiteral("HTTP://Example.COM/Path WWW.EXAMPLE.ORG MailTo:A@Example.com")
        << QStringList{QStringLiteral("HTTP://Example.COM/Path"), QStringLiteral("WWW.EXAMPLE.ORG"),
                       QStringLiteral("MailTo:A@Example.com")}
        << QStringList{QStringLiteral("http://example.com/Path"),
                       QStringLiteral("http://www.example.org"),
                       QStringLiteral("mailto:A@Example.com")};
    QTest::newRow("non-ASCII after ASCII")
        << QStringLiteral("Voil\u00e0 http://example.com/stra\u00dfe \u2013 fin")
        << QStringList{QStringLiteral("http://example.com/stra\u00dfe")}
        << QStringList{QStringLiteral("http://example.com/stra\u00dfe")};
    QTest::newRow("plain text")
        << QStringLiteral("Your Heart Chakra (Anahata) is Open.\r\nYes, No, Not Sure: 3.5 www")
        << QStringList{} << QStringList{};
    QTest::newRow("prefix alone") << QStringLiteral("http:// and www. and mailto: and https://.")
                                  << QStringList{} << QStringList{};
    QTest::newRow("other schemes")
        << QStringLiteral("javascript:alert(1) file:///etc/passwd data:text/html,x "
                          "file://www.example.com/share news:comp.lang")
        << QStringList{} << QStringList{};
    // A prefix glued to a letter before it is not the start of an address.
    QTest::newRow("inside a word")
        << QStringLiteral("xhttp://example.com swww.example.com") << QStringList{} << QStringList{};
}

void CommonTest::urlFinderFindsAddresses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, urls);

    // find is checked three ways: each match lies inside the text, each URL passes isOpenableLink,
    // and the matches come in order without overlap.
    const QList<UrlFinder::Match> found = UrlFinder::find(text);
    QStringList foundAddresses, foundUrls;
    for (const UrlFinder::Match &match : found) {
        // A zero length or a slice past the end would make text.mid below quietly return the wrong
        // thing, so the bounds are checked first.
        QVERIFY(match.start >= 0 && match.length > 0 && match.start + match.length <= text.size());
        foundAddresses.append(text.mid(match.start, match.length));
        foundUrls.append(match.url.toString());
        QVERIFY2(UrlFinder::isOpenableLink(match.url), qPrintable(match.url.toString()));
    }
    QCOMPARE(foundAddresses, addresses);
    QCOMPARE(foundUrls, urls);
    // Each match must start at or after the end of the one before, so two addresses never share a
    // character and they stay in text order.
    for (qsizetype i = 1; i < found.size(); ++i)
        QVERIFY(found.at(i).start >= found.at(i - 1).start + found.at(i - 1).length);
}

// Only http, https, ftp and mailto count, in any letter case; each needs a host or, for mailto, an
// address after the colon.
void CommonTest::urlFinderOpenableLink_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("openable");

    QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/")) << true;
    QTest::newRow("https") << QUrl(QStringLiteral("https://example.com/x")) << true;
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://example.com/f")) << true;
    QTest::newRow("mailto") << QUrl(QStringLiteral("mailto:a@example.com")) << true;
    QTest::newRow("upper-case scheme") << QUrl(QStringLiteral("HTTPS://example.com")) << true;
    QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
    QTest::newRow("local file") << QUrl::fromLocalFile(QStringLiteral("/tmp/x.html")) << false;
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,<b>x</b>")) << false;
    QTest::newRow("no scheme") << QUrl(QStringLiteral("www.example.com")) << false;
    QTest::newRow("http without host") << QUrl(QStringLiteral("http:/path")) << false;
    QTest::newRow("mailto without address") << QUrl(QStringLiteral("mailto:")) << false;
    QTest::newRow("empty") << QUrl() << false;
}

void CommonTest::urlFinderOpenableLink()
{
    QFETCH(QUrl, url);
    QFETCH(bool, openable);
    QCOMPARE(UrlFinder::isOpenableLink(url), openable);
}

// The target is a piece of the text whose first character the mouse is put on; the opened column
// is a space-separated list, empty when nothing may open.
void CommonTest::links_onlyALeftPressOpens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target"); // the text under the mouse
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("opened"); // what was opened, in order
    const auto row = [](const char *name, const char *text, const char *target, const char *action,
                        const char *opened) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(target)
                            << QString::fromUtf8(action)
                            << QString::fromUtf8(opened).split(u' ', Qt::SkipEmptyParts);
    };
    // The same text serves every row that must open nothing, so only the mouse action differs from
    // the first row.
    const char *https = "Visit https://example.com/a?b=1 now.";
    row("left press on https", https, "example", "left press", "https://example.com/a?b=1");
    row("left press on www", "See www.example.org/x.", "example", "left press",
        "http://www.example.org/x");
    row("left press on mailto", "Mail mailto:me@example.com", "me@", "left press",
        "mailto:me@example.com");
    row("right press", https, "example", "right press", "");
    row("release", https, "example", "left release", "");
    row("move", https, "example", "move", "");
    // "Visit" lies in the same line as the address but outside it, so a left press there must open
    // nothing.
    row("left press beside it", https, "Visit", "left press", "");
    row("no address", "Your Heart Chakra is Open.", "Heart", "left press", "");
}

void CommonTest::links_onlyALeftPressOpens()
{
    QFETCH(QString, text);
    QFETCH(QString, target);
    QFETCH(QString, action);
    QFETCH(QStringList, opened);
    LinkWindow window;
    modRTB::AttachLinkDetection(window.control, window.owner.get());
    window.append(text);
    QCOMPARE(window.control->toPlainText(), text);

    QWidget *viewport = window.control->viewport();
    // The point is that of the target's first character; with "example" in the https row that lies
    // inside the address.
    const QPoint point = window.pointAt(int(text.indexOf(target)));
    // Only the "right press" row uses the right button; release and move rows use the left one.
    const Qt::MouseButton button = action == u"right press" ? Qt::RightButton : Qt::LeftButton;
    if (action.endsWith(u"press")) {
        QTest::mousePress(viewport, button, {}, point);
    } else if (action == u"left release") {
        QTest::mouseRelease(viewport, button, {}, point);
    } else {
        // Twice, as a move to where the mouse already is would be none; the hand shows that
        // the moves arrived.
        QTest::mouseMove(viewport, point + QPoint(0, 1));
        QTest::mouseMove(viewport, point);
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
    }
    QStringList openedNow;
    for (const QUrl &url : std::as_const(m_pages->urls))
        openedNow << url.toString();
    QCOMPARE(openedNow, opened);
    // Each press is followed by a release, so no button is left held down for the next row.
    if (action.endsWith(u"press"))
        QTest::mouseRelease(viewport, button, {}, point); // nothing held for the next
}

void CommonTest::links_anotherControlIsNotHandled()
{
    LinkWindow window;
    auto *other = new QTextEdit(window.owner.get());
    // The two editors lie one above the other without overlap, so a click on one cannot land on
    // the other.
    window.control->setGeometry(0, 0, 480, 120);
    other->setGeometry(0, 120, 480, 120);
    other->show();
    modRTB::AttachLinkDetection(window.control, window.owner.get());
    window.append(QStringLiteral("https://example.com/attached"));
    other->setHtml(QStringLiteral(
        "<a href=\"https://example.com/anchor\">anchor</a> and https://example.com/plain"));

    const QString otherText = other->toPlainText();
    // Index 2 lies inside "anchor", a real HTML link in the editor without detection; neither it
    // nor the plain address after it may open anything.
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, LinkWindow::pointAt(other, 2));
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {},
                      LinkWindow::pointAt(other, int(otherText.indexOf(u"example.com/plain"))));
    QVERIFY(m_pages->urls.isEmpty());
    // Detection attached to the first control must not mark addresses in the other one with a link
    // either.
    QVERIFY(hrefAt(*other->document(), int(otherText.indexOf(u"example.com/plain"))).isEmpty());

    QTest::mouseClick(window.control->viewport(), Qt::LeftButton, {}, window.pointAt(10));
    QCOMPARE(m_pages->urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/attached"))});
}

void CommonTest::links_attachmentsAreIndependent()
{
    const QString text = QStringLiteral("Go to https://example.com/here please");
    const int link = int(text.indexOf(u"example"));
    LinkWindow first, second;
    modRTB::AttachLinkDetection(first.control, first.owner.get());
    modRTB::AttachLinkDetection(second.control, second.owner.get());
    first.append(text);
    second.append(text);

    // Detaching one, twice, and what was never attached, leaves the other working.
    QWidget neverAttached;
    // Detaching what was never attached, or null, must return without effect; both calls come
    // before the real detach to show that.
    modRTB::DetachLinkDetection(&neverAttached);
    modRTB::DetachLinkDetection(nullptr);
    modRTB::DetachLinkDetection(second.owner.get());
    // The second detach of the same owner must change nothing further.
    modRTB::DetachLinkDetection(second.owner.get());
    QVERIFY(modRTB::isAttached(first.owner.get()));
    QVERIFY(!modRTB::isAttached(second.owner.get()));
    QCOMPARE(second.control->toPlainText(), text);
    // Detaching strips the link from the text but leaves the text itself as it was, and a click
    // there then opens nothing.
    QVERIFY(hrefAt(*second.control->document(), link).isEmpty());
    QTest::mouseClick(second.control->viewport(), Qt::LeftButton, {}, second.pointAt(link));
    QVERIFY(m_pages->urls.isEmpty());
    QTest::mouseClick(first.control->viewport(), Qt::LeftButton, {}, first.pointAt(link));
    QCOMPARE(m_pages->urls.size(), 1);

    // An owner that goes away takes its attachment with it; its control stays quiet.
    QTextEdit lone;
    lone.resize(480, 120);
    lone.show();
    auto owner = std::make_unique<QWidget>();
    modRTB::AttachLinkDetection(&lone, owner.get());
    QTextCursor(lone.document()).insertText(text);
    // The owner is destroyed while its control lives on; the click afterwards must not open a
    // page, so the count stays at 1.
    owner.reset();
    QTest::mouseClick(lone.viewport(), Qt::LeftButton, {}, LinkWindow::pointAt(&lone, link));
    QCOMPARE(m_pages->urls.size(), 1);
    lone.hide();

    // Destroying the second owner, already detached, must not disturb the first, whose click
    // brings the count to 2.
    second.owner.reset();
    QTest::mouseClick(first.control->viewport(), Qt::LeftButton, {}, first.pointAt(link));
    QCOMPARE(m_pages->urls.size(), 2);
}

void CommonTest::links_followTheTextAndKeepItsLook()
{
    LinkWindow window;
    modRTB::AttachLinkDetection(window.control, window.owner.get());
    QTextCursor cursor(window.control->document());
    appendRuns(cursor, {{true, QColor(Teal), QStringLiteral("Forum www.example.com/x\r\n")},
                        {false, QColor(Black), QStringLiteral("or https://example.org/a_(b).")}});
    const QTextDocument &document = *window.control->document();
    // The run's "\r\n" shows as a single line break in the document's plain text.
    const QString plain = QStringLiteral("Forum www.example.com/x\nor https://example.org/a_(b).");
    QCOMPARE(document.toPlainText(), plain);

    const int www = int(plain.indexOf(u"www."));
    const int https = int(plain.indexOf(u"https"));
    QCOMPARE(hrefAt(document, www), QStringLiteral("http://www.example.com/x"));
    QCOMPARE(hrefAt(document, www + 16), QStringLiteral("http://www.example.com/x"));
    QCOMPARE(hrefAt(document, https + 24), QStringLiteral("https://example.org/a_(b)"));
    QCOMPARE(hrefAt(document, https + 25), QString()); // the full stop
    QCOMPARE(hrefAt(document, 0), QString());
    // The links keep the weight and colour of the text they are in.
    for (int at : {www, https}) {
        // The cursor reads the format of the character before its position, so at + 1 gives the
        // format of the address's first character.
        QTextCursor probe(const_cast<QTextDocument *>(&document));
        probe.setPosition(at + 1);
        QCOMPARE(probe.charFormat().fontWeight(),
                 at == www ? int(QFont::Bold) : int(QFont::Normal));
        QCOMPARE(probe.charFormat().foreground().color().rgba(), at == www ? Teal : Black);
    }

    // Typing on after an address does not stretch the link; breaking an address up shortens it.
    cursor.setPosition(www + 17);
    cursor.insertText(QStringLiteral(" today"));
    QCOMPARE(hrefAt(document, www + 16), QStringLiteral("http://www.example.com/x"));
    QCOMPARE(hrefAt(document, www + 17), QString());
    QCOMPARE(hrefAt(document, www + 18), QString());
    // The six characters of " today" moved the https address along by 6.
    const int httpsNow = https + 6;
    cursor.setPosition(httpsNow + 11);
    cursor.insertText(QStringLiteral(" "));
    QCOMPARE(hrefAt(document, httpsNow), QStringLiteral("https://exa"));
    QCOMPARE(hrefAt(document, httpsNow + 12), QString());
    QCOMPARE(document.toPlainText(),
             QStringLiteral("Forum www.example.com/x today\nor https://exa mple.org/a_(b)."));
}

void CommonTest::writeWholeFile_writesEveryByte_data()
{
    QTest::addColumn<QByteArray>("old"); // what the file held before, null: no file
    QTest::addColumn<QByteArray>("bytes");
    // 1 << 20 is 1048576 bytes. The i / 251 term shifts the i * 7 pattern, so the bytes do not
    // repeat every 256: for example i = 251 gives 1758, stored as byte 222, not the 221 of i * 7
    // alone.
    QByteArray megabyte(1 << 20, '\0');
    for (int i = 0; i < megabyte.size(); ++i)
        megabyte[i] = char(i * 7 + i / 251);
    QTest::newRow("a new file") << QByteArray() << QByteArray("{\\rtf1 new}");
    QTest::newRow("a longer file replaced by a shorter one")
        << QByteArray("{\\rtf1 an older and much longer result}") << QByteArray("short");
    // The data is an empty but not null array, so the old three bytes must give way to an empty
    // file.
    QTest::newRow("nothing to write") << QByteArray("old") << QByteArray("");
    QTest::newRow("a megabyte") << QByteArray() << megabyte;
}

void CommonTest::writeWholeFile_writesEveryByte()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("result.rtf"));
    // A null old column means the target does not exist before the write.
    if (!old.isNull())
        QVERIFY(writeFile(path, old));

    QString reason;
    QVERIFY2(writeWholeFile(bytes, path, reason), qPrintable(reason));
    QCOMPARE(reason, QString());
    QCOMPARE(contentOf(path), bytes);
    // Besides the content, the folder must hold only the target, so a successful write leaves no
    // temporary file beside it.
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("result.rtf")});
}

void CommonTest::writeWholeFile_failureKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("target");  // in the temporary folder, or absolute
    QTest::addColumn<QString>("old");     // a file there before, in the temporary folder
    QTest::addColumn<int>("sizeLimit");   // bytes the process may write per file, 0: no limit
    QTest::addColumn<int>("errorNumber"); // what the reason names, 0: not checked
    // Here "notes" is made as a plain file, so the folder part of the target is a file.
    QTest::newRow("folder is a file")
        << QStringLiteral("notes/result.rtf") << QStringLiteral("notes") << 0 << ENOTDIR;
    QTest::newRow("no such folder")
        << QStringLiteral("missing/result.rtf") << QStringLiteral("result.rtf") << 0 << ENOENT;
    // The process file system takes no new file, not even from root.
    QTest::newRow("a folder that takes no file")
        << QStringLiteral("/proc/result.rtf") << QStringLiteral("result.rtf") << 0 << 0;
    // The limit of 4096 bytes is far below the 196608 bytes written, so the write must fail even
    // though the folder is writable; in the first row the old file is the target itself, in the
    // second a different file.
    QTest::newRow("disk full, old file kept")
        << QStringLiteral("result.rtf") << QStringLiteral("result.rtf") << 4096 << EFBIG;
    QTest::newRow("disk full, no file left")
        << QStringLiteral("result.rtf") << QStringLiteral("other.rtf") << 4096 << EFBIG;
}

void CommonTest::writeWholeFile_failureKeepsWhatWasThere()
{
    QFETCH(QString, target);
    QFETCH(QString, old);
    QFETCH(int, sizeLimit);
    QFETCH(int, errorNumber);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldBytes = "{\\rtf1 an older result}";
    QVERIFY(writeFile(dir.filePath(old), oldBytes));
    // A relative target is taken inside the temporary folder; the absolute "/proc/result.rtf"
    // comes through unchanged.
    const QString path = QDir(dir.path()).absoluteFilePath(target);
    // More than the limit allows, and more than one write of the device's buffer.
    const QByteArray bytes(3 * 65536, 'x');

    QString reason;
    bool written = true;
    {
        // The limit lives only in this block, so it is gone before the checks read the folder and
        // the old file.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0) {
            limit.emplace(rlim_t(sizeLimit));
            QVERIFY(limit->isActive());
        }
        written = writeWholeFile(bytes, path, reason);
    }
    QVERIFY(!written);
    QVERIFY(!reason.isEmpty());
    // Where an error number is given, the reason must hold the system's own message for it; the
    // /proc row checks only that some reason is given.
    if (errorNumber != 0)
        QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(errorNumber))),
                 qPrintable(reason));
    // The old file whole, and nothing beside it: no temporary file, no half-written target.
    QCOMPARE(entriesOf(dir.path()), QStringList{old});
    QCOMPARE(contentOf(dir.filePath(old)), oldBytes);
    // After the failure the target either does not exist or is the old file itself, checked above
    // to be whole.
    QVERIFY(!QFileInfo::exists(path) || path == dir.filePath(old));
}

void CommonTest::messageBox_realBoxAnswers_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("buttons");
    // "No" clicks the box's No button, "Escape" presses Escape, and any other value presses Enter.
    QTest::addColumn<QString>("press"); // "default" presses Enter
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon");
    // The button and icon columns are compared with what the real box shows, as Qt's own values.
    const int ok = QMessageBox::Ok, yesNo = QMessageBox::Yes | QMessageBox::No;
    const int info = QMessageBox::Information, critical = QMessageBox::Critical;
    QTest::newRow("info OK") << 64 << ok << "default" << 1 << info;
    QTest::newRow("yes/no Enter is Yes") << 68 << yesNo << "default" << 6 << info;
    QTest::newRow("yes/no No") << 68 << yesNo << "No" << 7 << info;
    QTest::newRow("yes/no Escape is No") << 68 << yesNo << "Escape" << 7 << info;
    QTest::newRow("critical OK") << 16 << ok << "default" << 1 << critical;
    QTest::newRow("critical Escape is OK") << 16 << ok << "Escape" << 1 << critical;
}

void CommonTest::messageBox_realBoxAnswers()
{
    QFETCH(int, style);
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(int, answer);
    QFETCH(int, icon);
    WidgetPrompts prompts;
    // Looked at and answered from a timer; a box the answer did not close is closed all the
    // same, so that a fault fails the test instead of leaving it in the box's own loop.
    QString title, shownText;
    int shownIcon = -1, shownButtons = 0;
    bool closedByThePress = false;
    // MsgBox runs the box modally, so this zero-delay timer fires inside the box's own loop, while
    // it is the active modal widget.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            title = box->windowTitle();
            shownIcon = box->icon();
            shownText = box->text();
            shownButtons = int(box->standardButtons());
            if (press == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (press != QLatin1String("No"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (QAbstractButton *no = box->button(QMessageBox::No))
                no->click();
        }
        // Read before any forced close, so it is false both when no dialog came up and when the
        // press did not close it.
        auto *dialog = qobject_cast<QDialog *>(modal);
        closedByThePress = dialog && !dialog->isVisible();
        // done(-1) ends the box's loop if the press did not, so MsgBox returns and the checks
        // below report the fault.
        if (dialog && dialog->isVisible())
            dialog->done(-1);
    });
    // The lone CR in the text must show in the box as a line feed; the answer MsgBox returns is
    // compared as a plain number.
    QCOMPARE(prompts.MsgBox(QStringLiteral("First line\rsecond line"), style), answer);
    QCOMPARE(title, QStringLiteral("Lotuswheel"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownText, QStringLiteral("First line\nsecond line"));
    QVERIFY(closedByThePress);
}

QTEST_MAIN(CommonTest)
#include "tst_common.moc"
