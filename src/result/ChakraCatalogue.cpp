/*
 * Builds the fixed result texts from a constant table of per-chakra parts and two introduction
 * paragraphs. Fill walks the table in chakra-index order, writes slot c of every per-chakra array,
 * and composes the opening headings and remedies with blank lines (CRLF CRLF) between parts.
 * stateText then picks one of those filled arrays by state, so Fill has to run before it or it
 * hands back empty strings. The introduction constants are joined two ways: with paragraph breaks
 * for the rich text, and with a run of spaces for a label that cannot break paragraphs.
 */
#include "ChakraCatalogue.h"

#include "common/ChakraTable.h"

namespace {
// The parts the catalogue entries are composed of, in chakra-index order.
struct ChakraTexts
{
    const char *description;
    const char *open;
    const char *overActive; // Root's ends in a space, kept as written
    const char *underActive;
    const char *openingPrefix; // ends in ": "
    const char *handPosition;
    const char *concentration; // nullptr for Root, whose hand position already says it
    const char *chant;
};

// Entry order must follow the chakra index, since Fill writes entry c into slot c and pairs it
// with ChakraTable::name(c); the size of 7 is what leaves slot 7 of every array unwritten.
constexpr std::array<ChakraTexts, 7> chakraTexts{{
    {// Root
     "This chakra is the root center at the bottom part of spine, which makes a person feel his "
     "physical strength and his survival instincts.",
     "If this root energy is open you will feel grounded, calm, stable and secure. Generally you "
     "are well behaved do not cause trouble. You have great inner strength and are generally a "
     "comfortable presence.",
     "In the over-active state you become greedy and obsessed with being secure and avoid changes "
     "in life. You are materialistic and money minded. You are too physical and violent. ",
     "Fear, nervousness, inferiority and shyness are the consequences of an under-active energy of "
     "root chakra.",
     "To open Root Chakra: ",
     "Touch the tips of your thumb and index together. Concentrate on the Root Chakra at the spot "
     "in between the genitals and the anus.",
     nullptr, "Chant the sound LAM."},
    {// Sacral
     "This chakra is located just above the root chakra, which controls or stimulates the sexual "
     "desires, emotions and creativity.",
     "In open state this very center, maintains the level of feelings in a free flow manner, not "
     "making person very emotional. The individual behaves more lively with cool passion.",
     "In case of over-active state you get emotionally attached to your near and dears and possess "
     "wild sexual desires.",
     "In under-active state of this chakra makes you a pessimist, shy and inferior. You have a low "
     "sex drive and do not enjoy life. You may become very reserved and moody.",
     "To open Sacral Chakra: ",
     "Put your hands in your lap, palms up, on top of each other and left hand underneath, its "
     "palm touching the back of the fingers of the right hand. The tips of the thumbs touch "
     "gently.",
     "Concentrate on the Sacral Chakra at the sacral bone (on the lower back).",
     "Chant the sound VAM."},
    {// Navel
     "The name itself suggests the location of this chakra, which is at the level of the navel. It "
     "controls the basic character of the person, which includes your energy and power.",
     "Open state of this chakra shows a balanced person with good self-esteem and confidence. You "
     "will be in control but not domineering.",
     "Over-active state of this chakra makes you want to become powerful and you may be a "
     "dominating and aggressive person.",
     "The under-active makes you inactive and hesitant. Some fear always acts in the mind.",
     "To open Navel Chakra: ",
     "Put your hands before your stomach, slightly below your solar plexus. Let the fingers join "
     "at the tops, all pointing away from you. Cross the thumbs. It is important to straighten the "
     "fingers.",
     "Concentrate on the Navel Chakra located on the spine, a bit above the level of the navel.",
     "Chant the sound RAM."},
    {// Heart
     "World treats heart as the symbol of love and it is in fact, because the heart guides humble "
     "people. This chakra is all about love, affection and kindness.",
     "In an open state of this chakra you are very friendly, loving, sympathetic and maintain "
     "compassionate relations with others.",
     "In an over-active state you are highly emotional, act by showing love for your own benefit, "
     "behave in a selfish manner and may be very moody.",
     "In an under-active state you are reserved and very calm and suppress your feelings.",
     "To open Heart Chakra: ",
     "Position yourself sitting cross-legged. Let the tips of your index finger and thumb touch. "
     "Put your left hand on your left knee and your right hand in front of the lower part of your "
     "breast bone (so a bit above the solar plexus).",
     "Concentrate on the Heart Chakra at the spine, level with the heart.",
     "Chant the sound YAM (as this mudra is particularly powerful, this may not be needed)."},
    {// Throat
     "This chakra is all about expressing oneself and the kind of verbal behavior. This describes "
     "the growth of a person in terms of expression and communication.",
     "In open you are bold enough to express your feelings. You have a clear mind and a "
     "compassionate heart.",
     "In an over-active state you tend to speak too much being bad listeners, critical and "
     "sarcastic in nature.",
     "When this chakra is under-active you may be an introvert and shy and sometimes hide the "
     "truth.",
     "To open Throat Chakra: ",
     "Cross your fingers within your hands, without the thumbs. Let the thumbs touch at the tops, "
     "and pull them slightly up.",
     "Concentrate on the Throat Chakra at the base of the throat.", "Chant the sound HAM."},
    {// Third Eye
     "This state governs the nature of approach and vision of a person.",
     "When it is open you will have a good perception of things and a sound judgment.",
     "In over-active state you may tend to wander in the world fantasies and may be moody.",
     "You get confused and are dependent on others in the under-active state. You may be "
     "indecisive.",
     "To open Third Eye Chakra: ",
     "Put your hands before the lower part of your breast. The middle fingers are straight and "
     "touch at the tops, pointing forward. The other fingers are bended and touch at the upper two "
     "phalanges. The thumbs must point towards you and touching at the top.",
     "Concentrate on the Third Eye Chakra slightly above the point between the eyebrows.",
     "Chant the sound OM or AUM."},
    {// Crown
     "This chakra is all about perception and intelligence and your spiritual nature.",
     "Open state makes you neutral and quite conscious about the real world around you.",
     "Over-active state makes you overconfident and proud of your intelligence. You believe "
     "spirituality is the only need in life, ignoring their other basic needs of life.",
     "Under-active state builds stubborn thinking in you and makes you unaware of spirituality.",
     "To open Crown Chakra: ",
     "Put your hands before your stomach. Let the ring fingers point up, touching at their tops. "
     "Cross the rest of your fingers, with the left thumb underneath the right.",
     "Concentrate on the Crown Chakra at the top of your head.", "Chant the sound NG."},
}};

// Used by both strChakraIntro and introCaption, so a change here shows in the result text and in
// the label alike.
constexpr const char *introFirst =
    "Chakras are energy centers aligned in a vertical line through the center of the body and "
    "responsible for the state of our mind, body and spirit. These are seven nerve centers along "
    "the spine, which balances our endocrine and central nervous system and are called 'chakras' "
    "(Sanskrit term). Whoever can control and maintain stability of these inner energies is the "
    "one who is blessed with a holy life, they are said to be mahatmas (Sanskrit) or holy souls "
    "with high power of practicing meditation.";
constexpr const char *introSecond =
    "It's very important that all Chakras are active and balanced for them to work at the maximum "
    "level and for general well being. Chakra balancing is needed to overcome deficient "
    "functioning of the mind, body and spirit. Chakras are over-active, open or under-active.";

// The single carriage return that Fill puts once into the introduction, ahead of its CRLF pair.
const QString cr = QStringLiteral("\r");

// Turns each byte into the character with that code; Fill only calls it for concentration after
// checking for nullptr, so every call gets a real string.
QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}
} // namespace

void ChakraCatalogue::Fill()
{
    // The bound comes from the table, so exactly slots 0 to 6 are written and slot 7 keeps
    // whatever it held.
    for (int c = 0; c < int(chakraTexts.size()); ++c) {
        const ChakraTexts &t = chakraTexts[c];
        // The short name comes from the shared chakra table, not from this file, so the heading
        // matches the name under the chart's bar.
        strChakraNames[c] = ChakraTable::name(c);
        strChakraDescriptions[c] = text(t.description);
        strOpenTexts[c] = text(t.open);
        strOverActiveTexts[c] = text(t.overActive);
        strUnderActiveTexts[c] = text(t.underActive);
        // For Root this gives "This Chakra needs to be opened", a blank line, "To open Root
        // Chakra: ", and another blank line; the remedy is inserted as the next run, so it reads
        // as the paragraph after the prefix.
        strOpeningHeadings[c] = QStringLiteral("This Chakra needs to be opened") + CrLf + CrLf +
                                text(t.openingPrefix) + CrLf + CrLf;

        // Each part of the remedy is followed by a blank line, so the parts show as separate
        // paragraphs.
        QString remedy = text(t.handPosition) + CrLf + CrLf;
        // Root has no concentration line, so its remedy has two paragraphs (hand position, chant)
        // where every other chakra has three.
        if (t.concentration)
            remedy += text(t.concentration) + CrLf + CrLf;
        remedy += text(t.chant) + CrLf + CrLf;
        // Built in a local and assigned whole, so calling Fill again replaces the remedy instead
        // of appending to it; that is what keeps a refill giving the same texts.
        strRemedies[c] = remedy;
    }
    // The lone CR is part of the text as it has always been shown; the views make it one more
    // paragraph break, so it has to stay.
    strChakraIntro = introFirstParagraph() + cr + CrLf + CrLf + introSecondParagraph();
}

// chakra indexes the arrays unchecked, so it must be 0 to 7; 7 returns the unwritten empty slot,
// as does any slot before Fill has run.
const QString &ChakraCatalogue::stateText(int chakra, ChakraState state) const
{
    switch (state) {
    case ChakraState::UnderActive:
        return strUnderActiveTexts[chakra];
    case ChakraState::Open:
        return strOpenTexts[chakra];
    case ChakraState::OverActive:
        // Over-active leaves the switch and takes the return below; a state value matching none of
        // the three cases lands there too and gets the over-active text.
        break;
    }
    return strOverActiveTexts[chakra];
}

// Static and built fresh from the constant on each call, so it works without a catalogue and
// before Fill.
QString ChakraCatalogue::introFirstParagraph()
{
    return text(introFirst);
}

QString ChakraCatalogue::introSecondParagraph()
{
    return text(introSecond);
}

QString ChakraCatalogue::introCaption()
{
    // No line breaks here: for example, the caption's length is the first paragraph's length plus
    // 110 plus the second's, and the spaces alone carry the second paragraph onto its own line in
    // the label.
    return introFirstParagraph() + QString(110, QLatin1Char(' ')) + introSecondParagraph();
}
