#pragma once

#include "Version.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

// Names the program shows: the title of its message boxes and the caption of its windows.
namespace AppInfo {
inline QString title()
{
    return QStringLiteral("Lotuswheel");
}
inline QString caption()
{
    return QStringLiteral("Lotuswheel v" LOTUSWHEEL_VERSION_SHORT);
}
// The whole version, as the package and --version give it.
inline QString version()
{
    return QStringLiteral(LOTUSWHEEL_VERSION);
}

// The forms' captions are set in Verdana 8.25 pt. Where Verdana is missing the desktop's
// default font stands in: asking for the missing family would only make the font system
// build a list of substitutes first, which is most of a form's start-up cost.
inline QFont formFont(double pointSize = 8.25)
{
    // families() rather than hasFamily(), which first asks the font system what the name
    // stands for: a search through its whole configuration, for a plain yes or no.
    static const bool hasVerdana =
        QFontDatabase::families().contains(QStringLiteral("Verdana"), Qt::CaseInsensitive);
    QFont font = hasVerdana ? QFont(QStringLiteral("Verdana")) : QFont();
    font.setPointSizeF(pointSize);
    return font;
}
} // namespace AppInfo
