#pragma once

#include <QColor>
#include <QLatin1String>
#include <QString>
#include <array>

// The seven chakras in index order (Root 0 to Crown 6): the one place for their names, their
// colour in the chart and the icon, and how many questions each has. The index is the block
// number of the question bank and the index of every per-chakra table.
namespace ChakraTable {

inline constexpr int Count = 7;
inline constexpr int QuestionsPerChakra = 8;

struct Chakra
{
    const char *name;      // the tick box's caption and the name in the texts
    const char *shortName; // the caption under its bar
    int red, green, blue;  // its colour in the chart and the icon
};

inline constexpr std::array<Chakra, Count> Chakras{{
    {"Root Chakra (Muladhara)", "Root", 255, 0, 0},
    {"Sacral Chakra (Swadhisthanna)", "Sacral", 255, 128, 0},
    {"Navel Chakra (Manipura)", "Navel", 255, 255, 0},
    {"Heart Chakra (Anahata)", "Heart", 0, 128, 0},
    {"Throat Chakra (Vishuddha)", "Throat", 0, 0, 255},
    {"Third Eye Chakra (Ajna)", "Third Eye", 68, 51, 164},
    {"Crown Chakra (Sahasrara)", "Crown", 154, 100, 236},
}};

inline QString name(int chakra)
{
    return QString::fromLatin1(Chakras[chakra].name);
}
inline QString shortName(int chakra)
{
    return QString::fromLatin1(Chakras[chakra].shortName);
}
inline QColor colour(int chakra)
{
    const Chakra &c = Chakras[chakra];
    return QColor(c.red, c.green, c.blue);
}

} // namespace ChakraTable

// A paragraph break in the texts: the two characters carriage return and line feed.
inline constexpr QLatin1String CrLf("\r\n");
