#pragma once

#include "PrintSystem.h"
#include "result/StyledRun.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

// Print: the result document on the default printer, with no dialog, and what became of it.
// Every question to the print service runs on a thread of its own (the service may be slow or
// silent), so the window that asked keeps repainting and answering meanwhile; the document is
// laid out as a PDF file on the printer's paper in between, on this thread, and handed over
// as one job. finished() tells the outcome.
class DocumentPrinter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentPrinter)

public:
    explicit DocumentPrinter(std::unique_ptr<PrintSystem> printSystem, QObject *parent = nullptr);

    void setPrintSystem(std::unique_ptr<PrintSystem> printSystem);
    // Starts printing; does nothing while a job is being handed over.
    void print(const QList<StyledRun> &runs);
    bool isBusy() const { return m_busy; }

    // What the user is told when a job was not taken, in the message box style it takes;
    // empty when it was.
    static QString messageFor(const PrintSystem::Answer &answer, int &style);

signals:
    // The job was handed over (message empty) or not, and why.
    void finished(const QString &message, int style);

private:
    void printOn(const PrintSystem::Answer &destination, const QList<StyledRun> &runs);
    void finish(const PrintSystem::Answer &answer);
    void finishWith(const QString &message, int style);
    // Asks the print service on a thread of its own; done runs back on this object's thread.
    void ask(std::function<PrintSystem::Answer(PrintSystem &)> question,
             std::function<void(const PrintSystem::Answer &)> done);

    std::shared_ptr<PrintSystem> m_printSystem;
    bool m_busy = false;
};
