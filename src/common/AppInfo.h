#pragma once

#include <QFont>
#include <QString>

// Names the program shows: the title of its message boxes and the caption of its windows.
namespace AppInfo {
inline QString title() { return QStringLiteral("Lotuswheel"); }
inline QString caption() { return QStringLiteral("Lotuswheel v1.95"); }

// The forms' captions are set in Verdana 8.25 pt; where Verdana is missing, the font
// system substitutes its nearest match.
inline QFont formFont(double pointSize = 8.25)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(pointSize);
    return font;
}
} // namespace AppInfo
