"""A run of all seven chakras: all 56 questions, and a result with the seven sections in the
chakras' order, whatever order the questions came in."""

import re

import journey
from journey import CHAKRAS, ROOT_KEYS, STATES, BAR_NAME, Journey

WORDS = ["Yes", "No", "Not Sure"]


class AllSeven(Journey):
    def test_all_seven_ask_56_questions_and_show_seven_sections_in_order(self):
        self.launch()
        self.start_test(*(caption for caption, _ in CHAKRAS))
        counters, asked = self.answer_all(lambda position, question: WORDS[position % 3])
        self.assertEqual(counters, [f"Question No. {n} of 56" for n in range(1, 57)])
        self.assertEqual(len({question for question, _ in asked}), 56)

        frame = self.result_frame()
        self.shot("result")
        text = self.result_text(frame)
        names = [caption for caption, _ in CHAKRAS]
        states = self.state_lines(text)
        self.assertEqual([name for name, _ in states], names)
        # Each section starts with the chakra's name on a line of its own.
        headings = [re.search(rf"^{re.escape(name)}$", text, re.MULTILINE).start()
                    for name in names]
        self.assertEqual(headings, sorted(headings))
        self.assertLess(headings[-1], text.index("Questions-Answers"))
        self.assert_questions_answers(text, asked)

        # Each bar agrees with its section: same state, and a tally within that state's range;
        # a chakra without a bar has a tally of 0 and so is under-active.
        state_of = {short: state for (_, short), (_, state) in zip(CHAKRAS, states)}
        bars = {m[1]: (int(m[2]), m[3]) for m in map(BAR_NAME.fullmatch, self.bars(frame))}
        for short, state in state_of.items():
            if short in bars:
                tally, shown = bars[short]
                self.assertEqual(shown, state, short)
                self.assertIn(tally, STATES[state], short)
            else:
                self.assertEqual(state, "UnderActive", short)
        # Root's tally is known from its keys.
        root = sum(answer == ROOT_KEYS[question] for question, answer in asked
                   if question in ROOT_KEYS)
        self.assertEqual(len([q for q, _ in asked if q in ROOT_KEYS]), 8)
        self.assertEqual(bars.get("Root", (0, "UnderActive"))[0], root)


if __name__ == "__main__":
    journey.main()
