"""The result stage: a run whose tally is known read back from the chart and the result text,
then Start Again with a second run, and Exit through the farewell form."""

import a11y
import journey
from journey import OPPOSITE, ROOT_KEYS, Journey

ROOT = "Root Chakra (Muladhara)"
CROWN = "Crown Chakra (Sahasrara)"


class ResultStage(Journey):
    def test_root_only_with_five_keyed_answers_is_open(self):
        self.launch()
        self.start_test(ROOT)

        # The first five questions asked get their keyed answer, the last three the other one.
        def choose(position, question):
            self.assertIn(question, ROOT_KEYS)
            key = ROOT_KEYS[question]
            return key if position < 5 else OPPOSITE[key]

        counters, asked = self.answer_all(choose)
        self.assertEqual(counters, [f"Question No. {n} of 8" for n in range(1, 9)])
        self.assertEqual(sorted(question for question, _ in asked), sorted(ROOT_KEYS))

        frame = self.result_frame()
        self.assertEqual(self.window_kinds(), ["result"])
        self.shot("result")
        text = self.result_text(frame)
        self.assertTrue(text.startswith(ROOT + "\n"), text[:80])
        self.assertEqual(self.state_lines(text), [(ROOT, "Open")])
        # An open chakra needs no opening.
        self.assertNotIn("This Chakra needs to be opened", text)
        self.assert_questions_answers(text, asked)
        self.assertEqual(self.bars(frame), ["Root: 5 of 8, Open"])

    def test_start_again_runs_a_second_test_and_exit_ends_the_program(self):
        process = self.launch()
        self.start_test(ROOT)
        self.answer_all(lambda position, question: ROOT_KEYS[question])
        frame = self.result_frame()
        self.assertEqual(self.bars(frame), ["Root: 8 of 8, OverActive"])
        a11y.press(self.ui.control(frame, "push button", "Start Again"))

        # A fresh selection form and nothing else: the farewell form came and went.
        form = self.selection_form()
        self.ui.no_window("frame", containing=("push button", "Start Again"))
        self.assertEqual(self.window_kinds(), ["selection"])
        self.assertEqual([b for b in a11y.find_all(form, "check box")
                          if "checked" in a11y.states(b)], [])

        self.start_test(CROWN)
        counters, asked = self.answer_all(lambda position, question: "Not Sure")
        self.assertEqual(counters[0], "Question No. 1 of 8")
        self.assertNotIn(asked[0][0], ROOT_KEYS)
        frame = self.result_frame()
        self.shot("second-result")
        text = self.result_text(frame)
        self.assertEqual(self.state_lines(text), [(CROWN, "UnderActive")])
        self.assertIn("This Chakra needs to be opened", text)
        self.assert_questions_answers(text, asked)
        # Crown's tally is 0, and Root's from the first run was cleared with its frame.
        self.assertEqual(self.bars(frame), [])

        self.x.key(self.x_window(), "alt+x")
        self.ui.no_window("frame", containing=("push button", "Start Again"))
        self.shot("farewell")
        self.leave_through_farewell(process)

        # Nothing left behind stops the next start.
        self.launch()
        self.selection_form()
        self.assertEqual(self.window_kinds(), ["selection"])


if __name__ == "__main__":
    journey.main()
