"""The selection form and the question wizard: the warning when nothing is ticked, moving with
Back and Next, and leaving the wizard before the end."""

import os
import time

import a11y
import journey
from harness import wait_exit
from journey import CHAKRAS, Journey


class SelectionAndWizard(Journey):
    def test_no_chakra_ticked_warns_and_keeps_the_form(self):
        self.launch()
        form = self.selection_form()
        window = self.x_window()
        a11y.press(self.ui.control(form, "push button", "START TEST"))
        box, text = self.message()
        self.assertEqual(text, "Please Select at least One Chakras")
        self.assertEqual(self.window_kinds(), ["message", "selection"])
        self.shot("message")
        a11y.press(self.ui.control(box, "push button", "OK"))
        self.ui.no_window("alert")
        # The same form, as it was: every box there and none ticked, and no wizard.
        self.assertEqual(self.window_kinds(), ["selection"])
        self.assertEqual(self.x_window(), window)
        boxes = a11y.find_all(self.selection_form(), "check box")
        self.assertEqual([a11y.name(b) for b in boxes], [caption for caption, _ in CHAKRAS])
        self.assertEqual([b for b in boxes if "checked" in a11y.states(b)], [])

    def test_back_and_next_on_the_first_questions(self):
        self.launch()
        wizard = self.start_test("Root Chakra (Muladhara)")
        counter = self.counter(wizard)

        def expect(number, question, option):
            self.ui.wait_name(counter, f"Question No. {number} of 8")
            a11y.eventually(lambda: self.ui.checked_option(wizard) == option,
                            f"{option} is selected on question {number}")
            self.assertEqual(self.question(wizard), question)

        first = self.question(wizard)
        expect(1, first, "Yes")
        self.x.key(self.x_window(), "alt+b")
        # Back on the first question shows its stored answer, and there is none yet.
        expect(1, first, "Not Sure")
        self.x.xdotool("key", "2", "Return")
        a11y.eventually(lambda: self.question(wizard) != first, "the second question")
        second = self.question(wizard)
        # The option stays as it was for the next question.
        expect(2, second, "No")
        self.x.xdotool("key", "1", "Return")
        a11y.eventually(lambda: self.question(wizard) != second, "the third question")
        third = self.question(wizard)
        expect(3, third, "Yes")
        self.assertEqual(len({first, second, third}), 3)
        self.x.xdotool("key", "3", "alt+b")
        # Back shows the answer that the question holds, not the option left on the third.
        expect(2, second, "Yes")
        self.x.xdotool("key", "alt+b")
        expect(1, first, "No")
        self.shot("first-question-again")
        # Back on the first question stays there, with its stored answer.
        self.x.xdotool("key", "alt+b")
        expect(1, first, "No")
        # On again: a question answered before shows its answer.
        self.x.xdotool("key", "alt+n")
        expect(2, second, "Yes")
        self.assertEqual(self.window_kinds(), ["wizard"])

    def test_a_double_click_on_start_test_opens_no_page_in_the_wizard(self):
        self.launch()
        form = self.tick("Root Chakra (Muladhara)")
        start = self.ui.control(form, "push button", "START TEST")
        box = start.queryComponent().getExtents(a11y.pyatspi().DESKTOP_COORDS)
        # Low on the button: where the wizard that replaces the form has a link.
        x, y = box.x + box.width // 2, box.y + box.height - 6
        self.x.xdotool("mousemove", "--sync", str(x), str(y))
        self.x.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wizard = self.wizard()
        links = [node for node in a11y.find_all(wizard, "link")
                 if self._contains(node, x, y)]
        self.assertTrue(links, "the second click landed on a link of the wizard")
        time.sleep(1)
        self.assertFalse(os.path.exists(self.browser_log), "a page was opened")
        self.assertEqual(self.window_kinds(), ["wizard"])
        # A click of its own on the same place is the user's and opens the page.
        time.sleep(1)
        self.x.xdotool("click", "1")
        a11y.eventually(lambda: os.path.exists(self.browser_log), "the link's page opened")

    @staticmethod
    def _contains(node, x, y):
        box = node.queryComponent().getExtents(a11y.pyatspi().DESKTOP_COORDS)
        return box.x <= x < box.x + box.width and box.y <= y < box.y + box.height

    def test_closing_the_wizard_early_shows_the_farewell_and_it_ends_the_program(self):
        process = self.launch()
        wizard = self.start_test("Crown Chakra (Sahasrara)")
        counter = self.counter(wizard)
        self.x.xdotool("windowfocus", "--sync", self.x_window())
        for number in range(1, 5):
            self.ui.wait_name(counter, f"Question No. {number} of 8")
            self.x.xdotool("key", "Return")
        self.ui.wait_name(counter, "Question No. 5 of 8")
        self.x.close_window(self.x_window())
        self.farewell_form()
        # Only the farewell form: no result was worked out.
        self.assertEqual(self.window_kinds(), ["farewell"])
        self.shot("farewell")
        self.x.close_window(self.x_window())
        self.assertEqual(wait_exit(process), 0)
        self.assertEqual([f for f in os.listdir(self.x.runtime) if f.endswith(".lock")], [])


if __name__ == "__main__":
    journey.main()
