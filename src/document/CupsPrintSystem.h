#pragma once

#include "PrintSystem.h"

#include <QLibrary>
#include <memory>

// The print service through the CUPS library (libcups.so.2). The library is loaded the first
// time a question is asked, never before: a run that does not print does not load it, and the
// program is not linked with it. Each question opens a connection of its own to the server the
// environment names at that moment, so that a restarted service or a changed CUPS_SERVER is
// seen on the next Print.
class CupsPrintSystem final : public PrintSystem
{
public:
    CupsPrintSystem();
    ~CupsPrintSystem() override;

    Answer defaultPrinter() override;
    Answer printPdf(const QString &printer, const QString &file, const QString &title) override;

private:
    struct Api;
    class Connection;
    bool load(Answer &answer);

    QLibrary m_library;
    std::unique_ptr<Api> m_api;
};
