#pragma once

#include <QPageLayout>
#include <QString>

// The system's print service as Print sees it: which printer is the default, and whether a job
// handed to it was taken. Qt prints without telling whether the print service took the job, so
// the document window asks the service itself, through this seam (tests script it). The
// questions are asked on a thread of their own, one at a time, and each gives up within a few
// seconds when the service does not answer.
class PrintSystem
{
public:
    enum class Status {
        Accepted,         // the job was taken (or, for defaultPrinter, the default was found)
        NoDefaultPrinter, // the service runs but names no default printer (or one it lacks)
        Unreachable,      // the service does not answer
        NotAcceptingJobs, // the printer refuses new jobs
        Refused,          // the service turned the job down for another reason, given in detail
        Unavailable,      // the program cannot talk to the service at all; detail says why
    };

    struct Answer
    {
        Status status = Status::Accepted;
        QString printer;   // the printer asked about, when there is one
        QString detail;    // the service's own words on a failure, untranslated
        int job = 0;       // the job's number, once taken
        QPageLayout paper; // the default printer's paper and printable area, when it names them
    };

    PrintSystem() = default;
    virtual ~PrintSystem() = default;
    Q_DISABLE_COPY_MOVE(PrintSystem)

    // The default printer's name in printer and its paper, or why there is none.
    virtual Answer defaultPrinter() = 0;
    // Hands a PDF file to the printer as one job under the given title.
    virtual Answer printPdf(const QString &printer, const QString &file, const QString &title) = 0;
};
