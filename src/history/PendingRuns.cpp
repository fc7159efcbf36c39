/*
 * Writes runs to the side file beside a history file and reads them back, one compact JSON object
 * per line. lineOf turns a run into a line. runOf checks a line through the same StoredValues
 * functions the store uses, and drops the whole run when any value fails. append writes and
 * flushes whole lines; read keeps each line that parses and counts the rest.
 */
#include "PendingRuns.h"

#include "StoredValues.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Compact JSON escapes any newline inside a string, so each run takes exactly one line and read()
// can split on '\n'. Chakras and answers are arrays in the argument order chakraOf and answerOf
// take.
QByteArray lineOf(const RecordedRun &run)
{
    QJsonArray chakras;
    for (const RecordedChakra &c : run.chakras)
        chakras.append(QJsonArray{c.chakra, c.tally, stateName(c.state)});
    QJsonArray answers;
    for (const RecordedAnswer &a : run.answers)
        answers.append(QJsonArray{a.question, a.text, a.answer});
    const QJsonObject object{{QStringLiteral("moment"), StoredValues::momentText(run.moment)},
                             {QStringLiteral("utcOffset"), run.utcOffsetSeconds},
                             {QStringLiteral("version"), run.version},
                             {QStringLiteral("chakras"), chakras},
                             {QStringLiteral("answers"), answers}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A run from one line, every value checked as the store checks what it reads.
std::optional<RecordedRun> runOf(const QByteArray &line)
{
    // A line that is not a JSON object gives an empty object, whose missing moment rejects the
    // run. JSON numbers come back as doubles, which integerIn accepts when whole.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    RecordedRun run;
    const auto moment = StoredValues::momentOf(object.value(QLatin1String("moment")).toVariant());
    const auto offset =
        StoredValues::utcOffsetOf(object.value(QLatin1String("utcOffset")).toVariant());
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!moment || !offset || !version.isString())
        return std::nullopt;
    run.moment = *moment;
    run.utcOffsetSeconds = *offset;
    run.version = version.toString();
    for (const QJsonValue &value : object.value(QLatin1String("chakras")).toArray()) {
        // A short field array yields undefined values, which the checks reject. One bad chakra or
        // answer drops the whole run, not just that item.
        const QJsonArray fields = value.toArray();
        const auto chakra = StoredValues::chakraOf(
            fields.at(0).toVariant(), fields.at(1).toVariant(), fields.at(2).toVariant());
        if (!chakra)
            return std::nullopt;
        run.chakras.append(*chakra);
    }
    for (const QJsonValue &value : object.value(QLatin1String("answers")).toArray()) {
        const QJsonArray fields = value.toArray();
        const auto answer = StoredValues::answerOf(
            fields.at(0).toVariant(), fields.at(1).toVariant(), fields.at(2).toVariant());
        if (!answer)
            return std::nullopt;
        run.answers.append(*answer);
    }
    // A run needs at least one chakra; an empty answer list is allowed.
    if (run.chakras.isEmpty())
        return std::nullopt;
    return run;
}

} // namespace

PendingRuns::PendingRuns(const QString &historyPath)
    : m_path(historyPath + QStringLiteral(".pending"))
{
}

bool PendingRuns::exists() const
{
    return QFileInfo::exists(m_path);
}

bool PendingRuns::append(const QList<RecordedRun> &runs, QString *why)
{
    // All lines are built first and written through one descriptor opened for appending, so new
    // runs follow those already waiting.
    QByteArray bytes;
    for (const RecordedRun &run : runs)
        bytes += lineOf(run);
    // The mode is given at creation, so the file is never readable by others, not even for
    // a moment; a umask only takes bits away.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    qsizetype written = 0;
    // write() may take only part of the buffer or be interrupted by a signal. The loop resumes at
    // the first unwritten byte and retries on EINTR.
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += ok ? n : 0;
    }
    // The runs count as kept only once fsync has put them on the disk.
    ok = ok && ::fsync(fd) == 0;
    if (!ok && why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

QList<RecordedRun> PendingRuns::read(int *unreadable) const
{
    QList<RecordedRun> runs;
    *unreadable = 0;
    QFile file(m_path);
    // A missing side file reads as no runs and no unreadable lines.
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The newline after the last run leaves an empty last piece, skipped here.
        if (line.trimmed().isEmpty())
            continue;
        if (const std::optional<RecordedRun> run = runOf(line))
            runs.append(*run);
        else
            ++*unreadable;
    }
    return runs;
}

bool PendingRuns::remove()
{
    return QFile::remove(m_path);
}
