#include "StyledRun.h"

#include <QFont>
#include <QTextCursor>

namespace RichTextColours {
QColor black()
{
    return QColor(0, 0, 0);
}

QColor teal()
{
    return QColor(0, 128, 128);
}

QColor maroon()
{
    return QColor(128, 0, 0);
}
} // namespace RichTextColours

void appendRuns(QTextCursor &cursor, const QList<StyledRun> &runs)
{
    for (const StyledRun &run : runs) {
        QTextCharFormat format = cursor.charFormat();
        if (run.bold)
            format.setFontWeight(*run.bold ? QFont::Bold : QFont::Normal);
        if (run.colour)
            format.setForeground(*run.colour);
        // Set on the cursor rather than passed to insertText, so that a run with no text still
        // changes the format the next run starts from.
        cursor.setCharFormat(format);
        cursor.insertText(run.text);
    }
}
