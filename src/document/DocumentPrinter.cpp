#include "DocumentPrinter.h"

#include "DocumentOutput.h"
#include "common/Prompts.h"
#include "common/WholeFile.h"

#include <QTemporaryDir>
#include <QThread>

namespace {
QString jobTitle()
{
    return DocumentPrinter::tr("Chakra Result");
}
} // namespace

DocumentPrinter::DocumentPrinter(std::unique_ptr<PrintSystem> printSystem, QObject *parent)
    : QObject(parent), m_printSystem(std::move(printSystem))
{
}

void DocumentPrinter::setPrintSystem(std::unique_ptr<PrintSystem> printSystem)
{
    m_printSystem = std::move(printSystem);
}

void DocumentPrinter::ask(std::function<PrintSystem::Answer(PrintSystem &)> question,
                          std::function<void(const PrintSystem::Answer &)> done)
{
    // The thread holds the print system and the answer itself, so that neither goes while it
    // runs, even when the window that asked is closed meanwhile; the answer is then dropped.
    auto answer = std::make_shared<PrintSystem::Answer>();
    QThread *thread = QThread::create([answer, question = std::move(question),
                                       system = m_printSystem] { *answer = question(*system); });
    connect(thread, &QThread::finished, this, [answer, done = std::move(done)] { done(*answer); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void DocumentPrinter::print(const QList<StyledRun> &runs)
{
    if (m_busy)
        return;
    m_busy = true;
    // Qt prints without saying whether the print service took the job, and with no default
    // printer it quietly prints on the first queue there is. So the print service is asked
    // for the default itself, and handed the document, laid out as a PDF file, as one job
    // whose answer it gives.
    ask([](PrintSystem &system) { return system.defaultPrinter(); },
        [this, runs](const PrintSystem::Answer &destination) {
            if (destination.status != PrintSystem::Status::Accepted)
                finish(destination);
            else
                printOn(destination, runs);
        });
}

void DocumentPrinter::printOn(const PrintSystem::Answer &destination, const QList<StyledRun> &runs)
{
    // On the printer's own paper and margins, where the service names them.
    const QPageLayout paper =
        destination.paper.isValid() ? destination.paper : DocumentOutput::localePageLayout();
    auto scratch = std::make_shared<QTemporaryDir>();
    QString reason = scratch->errorString();
    const QString file = scratch->filePath(QStringLiteral("result.pdf"));
    if (scratch->isValid() &&
        writeWholeFile(DocumentOutput::pdf(runs, paper, jobTitle()), file, reason)) {
        // The scratch folder goes once the service has been handed the file.
        ask([printer = destination.printer, file, title = jobTitle(),
             scratch](PrintSystem &system) { return system.printPdf(printer, file, title); },
            [this](const PrintSystem::Answer &job) { finish(job); });
        return;
    }
    if (reason.isEmpty())
        reason = tr("Unknown error");
    finishWith(
        tr("Your chakra result could not be printed on %1.\n\n%2").arg(destination.printer, reason),
        Prompts::Critical);
}

void DocumentPrinter::finish(const PrintSystem::Answer &answer)
{
    int style = Prompts::Information;
    const QString message = messageFor(answer, style);
    finishWith(message, style);
}

void DocumentPrinter::finishWith(const QString &message, int style)
{
    m_busy = false;
    emit finished(message, style);
}

QString DocumentPrinter::messageFor(const PrintSystem::Answer &answer, int &style)
{
    const QString detail = answer.detail.isEmpty() ? tr("Unknown error") : answer.detail;
    style = Prompts::Critical;
    switch (answer.status) {
    case PrintSystem::Status::Accepted:
        return {};
    case PrintSystem::Status::NoDefaultPrinter:
        style = Prompts::Information;
        return tr("Your chakra result was not printed: there is no default printer.\n\nSet up a "
                  "printer as the default printer, then press Print again.");
    case PrintSystem::Status::Unreachable:
        return tr("Your chakra result was not printed: the print service cannot be reached."
                  "\n\nMake sure that the print service is running, then press Print again.");
    case PrintSystem::Status::NotAcceptingJobs:
        return tr("Your chakra result was not printed: the printer \"%1\" is not accepting jobs."
                  "\n\nLet it accept jobs again, or make another printer the default printer, "
                  "then press Print again.")
            .arg(answer.printer);
    case PrintSystem::Status::Refused:
        return tr("Your chakra result was not printed: the printer \"%1\" did not take it."
                  "\n\n%2")
            .arg(answer.printer, detail);
    case PrintSystem::Status::Unavailable:
        return tr("Your chakra result was not printed: the printing library could not be "
                  "loaded.\n\n%1")
            .arg(detail);
    }
    return {};
}
