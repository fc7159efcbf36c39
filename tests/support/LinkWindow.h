#pragma once

#include <QPoint>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <memory>

// An owner window with a rich-text control, shown so that the text is laid out.
struct LinkWindow
{
    std::unique_ptr<QWidget> owner = std::make_unique<QWidget>();
    QTextEdit *control = new QTextEdit(owner.get());

    LinkWindow()
    {
        owner->resize(480, 240);
        control->setGeometry(0, 0, 480, 240);
        owner->show();
    }

    // Where the character at a position is, in the coordinates of the control's viewport.
    static QPoint pointAt(const QTextEdit *edit, int position)
    {
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        return edit->cursorRect(cursor).center() + QPoint(3, 0);
    }
    QPoint pointAt(int position) const { return pointAt(control, position); }

    void append(const QString &text) const
    {
        QTextCursor cursor(control->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
};

// The link a character is part of, or an empty string.
inline QString hrefAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1); // the format of the character before the cursor
    const QTextCharFormat format = cursor.charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}
