/*
 * Holds the fixed question bank: 56 entries in chakra order, eight to a chakra, so questions 8k to
 * 8k + 7 belong to chakra k. This is the range ScoreTestRun checks. modChakra::LoadQuestionBank
 * copies each text and keyed answer into slots 0 to 55. Scoring compares an answer with its keyed
 * answer as a whole, case-sensitive string, so every keyed answer must be spelled exactly "Yes" or
 * "No". Moving an entry moves it to another chakra or another place in that chakra.
 */
#include "QuestionBank.h"

namespace QuestionBank {
// Texts are exact, the two blanks of question 15 and the trailing blank of 39 and 40 included.
const std::array<Entry, QuestionCount> &entries()
{
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe. The array's size is QuestionCount, so an extra entry fails to compile. A
    // missing entry would instead leave the last slots with null pointers for both text and keyed
    // answer.
    static const std::array<Entry, QuestionCount> bank{{
        // Root
        {"Do you have a good sense of direction?", "Yes"},
        {"Do you feel physically active and fit?", "No"},
        {"Does it matter if you do not have material comforts?", "Yes"},
        {"Do you feel comfortable in the presence of unknown people?", "No"},
        {"Do you feel grounded and stable?", "Yes"},
        {"Do you feel connected to the oneness of the universe?", "No"},
        {"Do you have good survival instincts?", "No"},
        {"Do you have the courage to stand up for yourself?", "Yes"},
        // Sacral
        {"Don't you believe in creativity?", "No"},
        {"Do you have no control over your feelings?", "Yes"},
        {"Do you feel unbalanced in your relationships with others?", "Yes"},
        {"Do you lack excitement and fail to get emotional about issues?", "No"},
        {"Do you feel uninterested in sex for pleasure?", "No"},
        {"Do you feel connected to the present?", "Yes"},
        {"Do you feel that you do not relate to people?", "Yes"},
        {"Do you feel better when you don't let go of  your emotions?", "No"},
        // Navel
        {"Do you feel self confident and self reliant?", "Yes"},
        {"Do you feel you can change your life when circumstances demand?", "No"},
        {"Do you submit yourself to the natural flow of life?", "Yes"},
        {"Do you believe you can achieve all the goals you set for yourself?", "Yes"},
        {"Do you treat yourself with respect and honor?", "Yes"},
        {"Are you a good decision maker?", "No"},
        {"Do you have a sense of humor?", "No"},
        {"Do you believe you have the right balance of ego, self-control and intellect?", "Yes"},
        // Heart
        {"Do you have a bad temperament and are always moody?", "Yes"},
        {"Do you feel jealous and envious about others?", "No"},
        {"Do you fear being rejected or abandoned?", "No"},
        {"Do you find it easy to say no to others?", "Yes"},
        {"Do you feel unconditional love can never be achieved?", "Yes"},
        {"Do you feel disconnected from your emotions?", "No"},
        {"Do you feel restricted and suffocated in life?", "No"},
        {"Do you feel immune to the pain of loss?", "Yes"},
        // Throat
        {"Do you have good planning and organizational skills?", "Yes"},
        {"Do you communicate easily with others?", "No"},
        {"Do you feel your heart and mind are balanced?", "No"},
        {"Do you express yourself through some art form like dancing singing, painting etc?",
         "Yes"},
        {"Do you balance talking and listening while speaking to people?", "Yes"},
        {"Do you have faith in belief and family traditions?", "No"},
        {"Are you honest with others irrespective of circumstances and always speak the truth?",
         "No"},
        {"Do you believe in loyalty? ", "Yes"},
        // Third Eye
        {"Do you depend on others to make your decisions? ", "No"},
        {"Do you have zero faith in your deep insight and sound judgment?", "Yes"},
        {"Do you feel that intuition about things doesn't exist in reality?", "Yes"},
        {"Do you fantasize a lot or are you level headed?", "No"},
        {"Do you have negative thoughts?", "Yes"},
        {"Do you fail to see the 'big picture'?", "No"},
        {"Do you feel that developing your psychic and intuitive powers is useless?", "Yes"},
        {"Do you feel moody and depressed?", "No"},
        // Crown
        {"Do you believe in spirituality?", "Yes"},
        {"Do you believe in a proper balance between spirituality and reality?", "No"},
        {"Can you integrate your wisdom with your intuitive powers?", "No"},
        {"Do you have more faith in the divine wisdom than in your abilities?", "Yes"},
        {"Do you feel united with the Divine Source?", "No"},
        {"Do you believe in the higher levels of knowledge and consciousness?", "Yes"},
        {"Do you have a feeling of spiritual knowingness and enlightenment?", "Yes"},
        {"Do you feel unattached from the real world?", "No"},
    }};
    // The reference stays valid for the whole program, so callers may keep it and need not copy
    // the bank.
    return bank;
}
} // namespace QuestionBank
