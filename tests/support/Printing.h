#pragma once

// Printing on the real local print queue and reading back what it printed: the queue the test
// scripts start, a queue of the test's own that refuses jobs, and the words and colours of a
// printed PDF (poppler-utils).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Sets an environment variable for its lifetime.
class EnvironmentOverride final
{
public:
    EnvironmentOverride(const char *name, const QByteArray &value);
    ~EnvironmentOverride();
    Q_DISABLE_COPY_MOVE(EnvironmentOverride)

private:
    const char *m_name;
    bool m_had;
    QByteArray m_saved;
};

// The standard output of a tool, or an empty string with the reason in error.
QString runTool(const QString &tool, const QStringList &arguments, QString &error);

// The title in a PDF file's document information, as pdfinfo reads it; empty with the reason in
// error when it has none or cannot be read.
QString pdfTitle(const QString &file, QString &error);

// The ids of the queue's jobs in one state ("completed", "not-completed" or "all").
QStringList jobsOn(const QString &queue, const QString &which);

// The print queue that scripts/print-queue starts. Printing is tested on a real queue only, so
// a missing queue fails the test instead of skipping it.
struct PrintQueue
{
    QString name;
    QString output; // the PDF file every job is written to

    static PrintQueue fromEnvironment(QString &error);
};

// A print queue of the test's own that refuses every job, removed again when it goes, so that
// the shared test queue never refuses another test's job.
struct RefusingQueue
{
    QString name;
    QString error;

    RefusingQueue();
    ~RefusingQueue();
    Q_DISABLE_COPY_MOVE(RefusingQueue)
};

// A print service that takes every connection and never says a word: a listening socket on
// 127.0.0.1 whose connections the system completes and nobody ever reads or answers.
class SilentPrintService final
{
public:
    SilentPrintService();
    ~SilentPrintService();
    Q_DISABLE_COPY_MOVE(SilentPrintService)

    bool isListening() const { return m_socket >= 0; }
    // "127.0.0.1:PORT", for CUPS_SERVER.
    QByteArray address() const;
    // Takes the connections made so far (kept open, still unanswered) and counts them.
    int connectionsTaken();

private:
    int m_socket = -1;
    int m_port = 0;
    QList<int> m_taken;
};

// One word that pdftotext found on a page, with its box in points.
struct PrintedWord
{
    int page = 0;
    QRectF box;
    QString text;
};
QList<PrintedWord> printedWords(const QString &pdf, QString &error);

// Which of the two colours a printed word shows: its dark pixels are counted as teal (green
// and blue well above red, also when anti-aliased onto white) or black (grey).
enum class InkColour { None, Black, Teal };
InkColour inkOf(const QImage &page, const QRectF &pixels);

QString withoutWhiteSpace(QString text);

// Where two long texts part, with some text around it; empty when they are the same.
QString whereTheyDiffer(const QString &actual, const QString &expected);
