/*
 * Turns the styled runs of a result into a document through ResultDocument::compose, then gives
 * that document out as RTF through RtfWriter or as PDF pages painted by DocumentPages. The save
 * and export functions hand the bytes to writeWholeFile, which reports any failure through reason.
 * Titles and first lines name the moment of the result in the local time and locale.
 */
#include "DocumentOutput.h"

#include "DocumentPages.h"
#include "ResultDocument.h"
#include "RtfWriter.h"
#include "common/ChakraTable.h"
#include "common/WholeFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLocale>
#include <QPdfWriter>
#include <QTextDocument>

namespace DocumentOutput {
QByteArray rtf(const QList<StyledRun> &runs, const QDateTime &takenAt)
{
    return RtfWriter::toRtf(*ResultDocument::compose(runs), takenAt);
}

bool saveRtf(const QList<StyledRun> &runs, const QDateTime &takenAt, const QString &path,
             QString &reason)
{
    return writeWholeFile(rtf(runs, takenAt), path, reason);
}

QPageLayout localePageLayout()
{
    // Only the US imperial system gets Letter; every other measurement system, UK imperial
    // included, gets A4.
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF());
}

QByteArray pdf(const QList<StyledRun> &runs, const QPageLayout &layout, const QString &title,
               const QString &firstLine)
{
    QList<StyledRun> content;
    // The first line is plain black text, and the two line ends after it leave one empty line
    // before the runs.
    if (!firstLine.isEmpty())
        content << StyledRun{false, RichTextColours::black(), firstLine + CrLf + CrLf};
    content << runs;
    QBuffer bytes;
    // The buffer is opened before the writer is made on it, so the writer has a device it can
    // write to.
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&bytes);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setCreator(QCoreApplication::applicationName());
        DocumentPages::paint(*ResultDocument::compose(content), writer);
    } // the writer finishes the file when it goes
    return bytes.data();
}

bool exportPdf(const QList<StyledRun> &runs, const QDateTime &takenAt, const QString &path,
               QString &reason)
{
    // The title uses the short moment, while the first line on the page uses the long date.
    const QString title = QCoreApplication::translate("DocumentOutput", "Chakra Result of %1")
                              .arg(shortMoment(takenAt));
    return writeWholeFile(pdf(runs, localePageLayout(), title, resultOfLine(takenAt)), path,
                          reason);
}

QString shortMoment(const QDateTime &takenAt)
{
    return QLocale().toString(takenAt.toLocalTime(), QLocale::ShortFormat);
}

QString resultOfLine(const QDateTime &takenAt)
{
    // Converted once, so that the date and the time both come from the same local moment.
    const QDateTime local = takenAt.toLocalTime();
    const QLocale locale;
    return QCoreApplication::translate("DocumentOutput", "Result of %1 %2")
        .arg(locale.toString(local.date(), QLocale::LongFormat),
             locale.toString(local.time(), QLocale::ShortFormat));
}
} // namespace DocumentOutput
