/*
 * Printing tests use command-line tools through runTool, which starts pdfinfo, lpstat, lpadmin,
 * cupsreject and pdftotext and turns any failure into a message in the caller's error string.
 * PrintQueue checks the queue named in the environment. RefusingQueue adds a queue of this
 * process's own and removes it on destruction. SilentPrintService holds a loopback listener whose
 * connections are accepted but never answered. printedWords and inkOf read back the word boxes and
 * ink colours of a printed PDF, and whereTheyDiffer shows where two long texts first part.
 */
#include "Printing.h"

#include <QColor>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// m_had is read before qputenv changes anything, so the destructor can tell an unset variable from
// one set to an empty value.
EnvironmentOverride::EnvironmentOverride(const char *name, const QByteArray &value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
{
    qputenv(name, value);
}

EnvironmentOverride::~EnvironmentOverride()
{
    // Puts back the earlier value, or removes the variable when there was none; m_name is the
    // caller's pointer and must still be valid here.
    if (m_had)
        qputenv(m_name, m_saved);
    else
        qunsetenv(m_name);
}

QString runTool(const QString &tool, const QStringList &arguments, QString &error)
{
    QProcess process;
    process.start(tool, arguments);
    // Waits up to 60 seconds. A timeout, a crash or a nonzero exit code all fail, and error then
    // holds the command line, Qt's error text and the tool's standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = tool + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                QStringLiteral(" failed: ") + process.errorString() + QLatin1Char(' ') +
                QString::fromLocal8Bit(process.readAllStandardError());
        // On success error is left untouched, so callers that test error must pass it in empty.
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfTitle(const QString &file, QString &error)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {file}, error);
    // Only meaningful because error is expected empty on entry; it is the only sign that pdfinfo
    // failed.
    if (!error.isEmpty())
        return {};
    // MultilineOption lets ^ and $ match at every line of pdfinfo's output, so the Title line is
    // found wherever it stands; the capture is what follows the colon and its spaces.
    const QRegularExpressionMatch title =
        QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption)
            .match(info);
    if (!title.hasMatch())
        error = QStringLiteral("no title in pdfinfo's answer: ") + info;
    // Without a match captured(1) is empty, so the caller gets an empty title along with the
    // error.
    return title.captured(1);
}

QStringList jobsOn(const QString &queue, const QString &which)
{
    // The error is dropped: a failed lpstat gives an empty listing, and so no ids.
    QString error;
    const QString listing =
        runTool(QStringLiteral("lpstat"),
                {QStringLiteral("-W"), which, QStringLiteral("-o"), queue}, error);
    QStringList ids;
    // Each non-empty line is one job, and its id is the text before the first space.
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids << line.section(QLatin1Char(' '), 0, 0);
    return ids;
}

PrintQueue PrintQueue::fromEnvironment(QString &error)
{
    PrintQueue queue{qEnvironmentVariable("LOTUSWHEEL_TEST_PRINTER"),
                     qEnvironmentVariable("LOTUSWHEEL_TEST_PRINT_OUTPUT")};
    // The queue is returned even when error is filled in, so callers must check error before using
    // it.
    if (queue.name.isEmpty() || queue.output.isEmpty()) {
        error = QStringLiteral(
            "No print queue to test with: run scripts/print-queue OUTPUT.pdf and set "
            "LOTUSWHEEL_TEST_PRINTER to the queue it prints and LOTUSWHEEL_TEST_PRINT_OUTPUT "
            "to OUTPUT.pdf");
    } else if (QString missing;
               runTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue.name}, missing)
                   .isEmpty()) {
        // Asked with lpstat rather than Qt, so that this library needs no Qt print support.
        error = QStringLiteral("The print queue %1 is not there: is cupsd running? Start it "
                               "with scripts/print-queue")
                    .arg(queue.name);
    }
    return queue;
}

RefusingQueue::RefusingQueue()
    : name(QStringLiteral("lotuswheel-refusing-%1").arg(QCoreApplication::applicationPid()))
{
    // -E enables the queue, which prints to /dev/null; cupsreject then makes it refuse jobs, and
    // it runs only when adding succeeded.
    runTool(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
             QStringLiteral("file:///dev/null")},
            error);
    if (error.isEmpty())
        runTool(QStringLiteral("cupsreject"), {name}, error);
    if (!error.isEmpty())
        error.prepend(QStringLiteral("A print queue of the test's own needs the right to run "
                                     "lpadmin (root or the lpadmin group): "));
}

RefusingQueue::~RefusingQueue()
{
    QString ignored;
    // Removal is attempted even when construction failed, and its failure is ignored so that
    // teardown goes on.
    runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}, ignored);
}

SilentPrintService::SilentPrintService()
{
    // Non-blocking, so the accept loop in connectionsTaken ends once no connection is waiting.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from value-initialisation, so bind takes any free port and getsockname
    // reads back which one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failed step closes the socket and leaves m_socket at -1, which isListening reports;
    // m_port then stays 0.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(m_socket, 16) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
}

SilentPrintService::~SilentPrintService()
{
    // Accepted connections stay open until here, so each client keeps waiting on a connection that
    // never answers.
    for (const int connection : std::as_const(m_taken))
        ::close(connection);
    if (m_socket >= 0)
        ::close(m_socket);
}

QByteArray SilentPrintService::address() const
{
    return QByteArrayLiteral("127.0.0.1:") + QByteArray::number(m_port);
}

int SilentPrintService::connectionsTaken()
{
    // Accepts every pending connection; once none is left, accept4 fails on the non-blocking
    // socket and the loop ends. The count covers all calls so far, not just this one.
    for (int connection; (connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        m_taken.append(connection);
    return int(m_taken.size());
}

QList<PrintedWord> printedWords(const QString &pdf, QString &error)
{
    // -bbox writes each word as an element with its box, and "-" sends the result to standard
    // output; a failed run leaves xhtml empty, so no words come back.
    const QString xhtml = runTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, error);
    // Page starts and words are matched in document order, so each word counts the pages seen
    // before it, and the first page is 1.
    static const QRegularExpression pageOrWord(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PrintedWord> words;
    int page = 0;
    for (auto it = pageOrWord.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        // Turns the XML entity references pdftotext writes back into their characters.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        words.append({page, QRectF(topLeft, bottomRight), text});
    }
    return words;
}

InkColour inkOf(const QImage &page, const QRectF &pixels)
{
    int teal = 0, black = 0;
    // The box is rounded outward to whole pixels and clipped to the image, so pixelColor stays
    // inside it; a box wholly outside gives None.
    const QRect area = pixels.toAlignedRect().intersected(page.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            // For example (0,128,128) counts as teal, (60,60,60) as black, and (200,200,200) as
            // neither, so white and light anti-aliased edges are not counted.
            if (g - r > 40 && b - r > 40 && qAbs(g - b) < 30)
                ++teal;
            else if (qMax(r, qMax(g, b)) < 160 && qMax(r, qMax(g, b)) - qMin(r, qMin(g, b)) < 30)
                ++black;
        }
    }
    if (teal == 0 && black == 0)
        return InkColour::None;
    // A tie counts as black.
    return teal > black ? InkColour::Teal : InkColour::Black;
}

QString withoutWhiteSpace(QString text)
{
    // Removes every run of whitespace, line breaks included.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

QString whereTheyDiffer(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return {};
    // Stops at the first differing index, or at the shorter length when one text is a prefix of
    // the other.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Shows up to 80 characters of each text, starting 30 before the difference: at 100,
    // characters 70 to 149.
    const qsizetype from = qMax<qsizetype>(0, at - 30);
    return QStringLiteral("they differ at %1 of %2/%3:\n  actual   ...%4\n  expected ...%5")
        .arg(at)
        .arg(actual.size())
        .arg(expected.size())
        .arg(actual.mid(from, 80), expected.mid(from, 80));
}
