#pragma once

#include "result/StyledRun.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>

// The result document out of the window: as RTF and as PDF, each built from the composed runs.
// takenAt is when the result was taken (shown, or recorded for a stored run).
namespace DocumentOutput {
// The RTF of the document, with takenAt as its creation time.
QByteArray rtf(const QList<StyledRun> &runs, const QDateTime &takenAt);
// Writes that RTF to path whole or not at all (see writeWholeFile); on failure returns false
// and says why in reason.
bool saveRtf(const QList<StyledRun> &runs, const QDateTime &takenAt, const QString &path,
             QString &reason);

// The paper of the locale, on which a PDF is exported (and printed, when the printer does not
// name its own): Letter where the locale measures in inches, else A4, with no margins.
QPageLayout localePageLayout();
// The document as a PDF of pages of the given layout, with the given title in its document
// information. A non-empty first line is set above the document on its first page.
QByteArray pdf(const QList<StyledRun> &runs, const QPageLayout &layout, const QString &title,
               const QString &firstLine = {});
// The PDF a user exports: the title and a first line name the moment of the result.
bool exportPdf(const QList<StyledRun> &runs, const QDateTime &takenAt, const QString &path,
               QString &reason);

// The moment of a result in the locale's short date and time, as the history lists it.
QString shortMoment(const QDateTime &takenAt);
// "Result of " and the moment in the locale's long date and short time.
QString resultOfLine(const QDateTime &takenAt);
} // namespace DocumentOutput
