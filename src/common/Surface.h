#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

class QWidget;

// The one colour rule of the program. A window takes its colours from the palette, text and
// background alike; where it keeps a designed background (the white result chart, the paper
// of the document, the pink introduction, the white About box), it fixes the colours of
// everything drawn on it as well, so that a dark desktop never puts its light text on a fixed
// white. Either way, text stands out from what is behind it by at least TextContrast and lines
// and marks by GraphicContrast, as WCAG 2.1 measures contrast.
namespace Surface {
inline constexpr double TextContrast = 4.5;
inline constexpr double GraphicContrast = 3.0;

// The WCAG contrast ratio of two opaque colours, from 1 to 21.
double contrast(const QColor &a, const QColor &b);

// ink itself when it stands out from every background by ratio; else ink mixed towards
// `toward` (the text colour of those backgrounds) just far enough that it does.
QColor readableOn(const QColor &ink, const QList<QColor> &backgrounds, const QColor &toward,
                  double ratio = TextContrast);

// The palette with its secondary inks (links, visited links, placeholder and hint text) made
// readable on its backgrounds. Desktop themes do not always see to it: Breeze Dark's link
// colour falls just short on its window colour, and Qt's placeholder text is a half-transparent
// black, too faint on any background.
QPalette withReadableInks(const QPalette &palette);

// Keeps the application's palette so from now on, whatever palette the desktop or anyone
// else sets. Once is enough; more is harmless.
void keepApplicationInksReadable();

// Gives a widget a designed background and the ink that goes on it: its window and base are
// background, its text ink, its links the designed blue; its children inherit them. Buttons
// and selections keep the palette's own pairs. Painting the background stays the widget's
// (autoFillBackground, or a viewport's base).
void fix(QWidget *widget, const QColor &background, const QColor &ink = Qt::black);
} // namespace Surface
