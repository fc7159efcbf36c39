#pragma once

#include "PrintSystem.h"

#include <QLibrary>
#include <memory>

// The print service through the CUPS library (libcups.so.2). The library is loaded the first
// time a question is asked, never before: a run that does not print does not load it, and the
// program is not linked with it. Each question opens a connection of its own to the server the
// environment names at that moment, so that a restarted service or a changed CUPS_SERVER is
// seen on the next Print. Every question gives up within a few seconds when the service does
// not answer, and is asked on a thread of its own (see DocumentPrinter).
class CupsPrintSystem final : public PrintSystem
{
public:
    CupsPrintSystem();
    ~CupsPrintSystem() override;

    Answer defaultPrinter() override;
    Answer printPdf(const QString &printer, const QString &file, const QString &title) override;

private:
    struct Api;
    struct Dest;
    class Connection;
    bool load(Answer &answer);
    // The paper the printer prints on unless told otherwise, with its printable area; an
    // invalid layout when the service does not say.
    QPageLayout defaultPaper(const Connection &connection, Dest *dest);

    QLibrary m_library;
    std::unique_ptr<Api> m_api;
};
