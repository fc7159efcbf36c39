#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QTextCursor;

// The three colours of the result texts: entries 0, 3 and 4 of the classic 16-colour palette.
namespace RichTextColours {
QColor black();
QColor teal();
QColor maroon();
} // namespace RichTextColours

// One piece of text to insert into a rich-text document with the weight and colour it sets
// first. An unset field leaves that property of the insertion point as the previous run left
// it, so a run can carry on in the colour (or weight) of the one before.
struct StyledRun
{
    std::optional<bool> bold;
    std::optional<QColor> colour;
    QString text;

    bool operator==(const StyledRun &other) const = default;
};

// Applies each run at the cursor: sets the given bold flag and colour on the cursor's character
// format, keeping the rest of it (font family and size), then inserts the text. A CRLF and a
// lone CR each become one paragraph break.
void appendRuns(QTextCursor &cursor, const QList<StyledRun> &runs);
