"""The real program on a Wayland compositor (headless weston) with no X server at all: a whole
run driven through the accessibility bus, the document opened and closed, and a second copy
turned away."""

import os

import a11y
import journey
from harness import Display, Weston, stop, wait_exit
from journey import ROOT_KEYS, Journey

ROOT = journey.CHAKRAS[0][0]


class OnWayland(Journey):
    """The program on weston, driven through AT-SPI."""


    # Set by a test that needs keys before it starts the compositor: weston then runs in a
    # window on an X display of its own, which only weston talks to.
    keys = False

    def setUp(self):
        self.processes = []
        self.xvfb = Display(journey.BINARY, journey.SHOTS) if self.keys else None
        self.x = Weston(journey.BINARY, journey.SHOTS, on_x=self.xvfb)
        # The accessibility bus must be up before the program starts, or a Wayland client never
        # shows up on it.
        a11y.pyatspi().Registry.getDesktop(0).childCount
        self.x.env = dict(self.x.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8",
                          LANG="C.UTF-8", LANGUAGE="")

    def tearDown(self):
        stop(*self.processes)
        self.x.close()
        if self.xvfb:
            self.xvfb.close()

    def answer_all(self, choose):
        """Answers every question with its option button and Next, through AT-SPI alone (there
        are no X keys to send)."""
        wizard = self.wizard()
        counter = self.counter(wizard)
        total = int(a11y.name(counter).rsplit(" ", 1)[1])
        for position in range(total):
            self.ui.wait_name(counter, f"Question No. {position + 1} of {total}")
            answer = choose(position, self.question(wizard))
            a11y.press(self.ui.control(wizard, "radio button", answer))
            a11y.eventually(lambda: self.ui.checked_option(wizard) == answer,
                            f"{answer} is selected")
            a11y.press(self.ui.control(wizard, "push button", "Next >>"))
        return total

    def run_to_the_document(self):
        """A Root run with every keyed answer, so the Root chakra comes out with all eight;
        then the document opened from the result."""
        self.start_test(ROOT)
        self.assertEqual(self.answer_all(lambda position, question: ROOT_KEYS[question]), 8)
        frame = self.result_frame()
        self.assertIn("Your Root Chakra (Muladhara) is OverActive", self.result_text(frame))
        self.assertIn("Root: 8 of 8, OverActive", self.bars(frame))
        a11y.press(self.ui.control(frame, "push button", "Save"))
        document = self.ui.window("dialog", journey.CAPTION, containing=("push button", "Print"))
        self.assertIn("Your Root Chakra (Muladhara) is OverActive",
                      a11y.text(self.ui.control(document, "text", "Your chakra result")))
        return document

    def assert_native(self, process):
        """The copy ran on Wayland itself: Qt never reached for X11 (xcb)."""
        process.stderr_log.seek(0)
        self.assertNotIn(b"xcb", process.stderr_log.read())


class Wayland(OnWayland):
    def test_a_run_and_a_second_copy(self):
        first = self.launch()
        self.run_to_the_document()
        self.assertEqual(sorted(self.window_kinds()), ["document", "result"])

        # A second copy started meanwhile says that one is running, and ends.
        second = self.x.start()
        self.processes.append(second)
        other = a11y.Program(second)
        box = other.window("alert", journey.MESSAGE_TITLE)
        said = " ".join(a11y.name(n) for n in a11y.find_all(box, "label"))
        self.assertIn("Lotuswheel is already running.", said)
        a11y.press(other.control(box, "push button", "OK"))
        self.assertEqual(wait_exit(second), 0)
        self.assertIsNone(first.poll())
        self.assertEqual(sorted(self.window_kinds()), ["document", "result"])
        self.assert_native(first)
        self.assert_native(second)


class WaylandKeys(OnWayland):
    keys = True

    def test_escape_closes_the_document(self):
        process = self.launch()
        document = self.run_to_the_document()
        # The compositor hands the keyboard to a new window a moment after the program has
        # shown it; a key sent before then would go to the result window.
        self.ui.wait_state(document, "active")
        self.x.key("Escape")
        self.ui.no_window("dialog", journey.CAPTION, containing=("push button", "Print"))
        self.assertEqual(self.window_kinds(), ["result"])
        self.assert_native(process)


if __name__ == "__main__":
    journey.main()
