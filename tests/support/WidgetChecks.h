#pragma once

// What a user can see and reach of a window's controls, and the access keys of captions.

#include <QChar>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <QWidget>

// The part of a control that shows on the screen, in global coordinates: each parent clips
// it, and the screen's available part clips its window.
inline QRect shownPart(const QWidget *control)
{
    QRect part(control->mapToGlobal(QPoint(0, 0)), control->size());
    for (const QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget())
        part &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    return part & control->screen()->availableGeometry();
}

// Whether a user can bring the whole control into view: no parent cuts it off, except that the
// content of a scroll area scrolls, and its window lies on the screen's available part.
inline bool reachable(const QWidget *control)
{
    const QWidget *widget = control;
    QRect place = control->rect(); // in the coordinates of widget
    for (;;) {
        if (!widget->rect().contains(place))
            return false;
        if (widget->isWindow())
            return widget->screen()->availableGeometry().contains(
                QRect(widget->mapToGlobal(place.topLeft()), place.size()));
        const QWidget *parent = widget->parentWidget();
        const auto *area = qobject_cast<const QScrollArea *>(parent->parentWidget());
        if (area && area->widget() == widget)
            place = parent->rect(); // whatever part of the content is scrolled into view
        else
            place.translate(widget->pos());
        widget = parent;
    }
}

// Whether a window, its frame included, lies on the screen's available part.
inline bool fits(const QWidget *window)
{
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}

// The access key of a caption: the letter after a single '&', lower case; none for "&&".
inline QChar accessKey(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}
