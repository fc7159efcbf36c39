#pragma once

#include "run/Scoring.h"

#include <QString>
#include <array>

// The fixed texts the result is made of, indexed by chakra index (0 Root ... 6 Crown). Every
// table has eight slots like the other per-chakra tables; slot 7 is never written.
//
// The texts keep their exact bytes: paragraphs are separated by CRLF (and once by a lone CR
// in the introduction), because the rich-text views turn each of them into a paragraph break.
struct ChakraCatalogue
{
    std::array<QString, 8> strChakraNames;
    std::array<QString, 8> strChakraDescriptions;
    std::array<QString, 8> strOpenTexts;
    std::array<QString, 8> strOverActiveTexts;
    std::array<QString, 8> strUnderActiveTexts;
    std::array<QString, 8> strOpeningHeadings; // "This Chakra needs to be opened" + how to open it
    std::array<QString, 8> strRemedies;        // hand position, concentration, chant
    QString strChakraIntro;

    // Writes slots 0 to 6 of every table and the introduction; refilling gives the same texts.
    void Fill();

    // The text that goes with a chakra's state, from strUnderActiveTexts, strOpenTexts or
    // strOverActiveTexts.
    const QString &stateText(int chakra, ChakraState state) const;

    // The two paragraphs of the introduction, without any line break.
    static QString introFirstParagraph();
    static QString introSecondParagraph();
    // The introduction as the result view's label shows it: a label has no paragraph breaks,
    // so a run of 110 spaces pushes the second paragraph onto a line of its own.
    static QString introCaption();
};
