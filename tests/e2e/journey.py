"""What the user journeys share: the real program on a display of its own, found and read through
AT-SPI and driven with its controls' actions and with key presses, and the texts and files a
user sees come out of it.

Each journey script ends with journey.main(), which gives the script a D-Bus session of its own
(and so a private accessibility registry) and runs its tests."""

import os
import re
import stat
import sys
import time
import unittest

import a11y
from harness import CAPTION, MAIN_WINDOW, Display, stop, wait_exit

MESSAGE_TITLE = "Lotuswheel"

# The chakras in index order: the caption of the tick box (also the name in the result text)
# and the short caption under the chart's bar.
CHAKRAS = [
    ("Root Chakra (Muladhara)", "Root"),
    ("Sacral Chakra (Swadhisthanna)", "Sacral"),
    ("Navel Chakra (Manipura)", "Navel"),
    ("Heart Chakra (Anahata)", "Heart"),
    ("Throat Chakra (Vishuddha)", "Throat"),
    ("Third Eye Chakra (Ajna)", "Third Eye"),
    ("Crown Chakra (Sahasrara)", "Crown"),
]

# The eight Root questions and the answers they are keyed to: with these a journey can answer
# so that it knows the tally to expect.
ROOT_KEYS = {
    "Do you have a good sense of direction?": "Yes",
    "Do you feel physically active and fit?": "No",
    "Does it matter if you do not have material comforts?": "Yes",
    "Do you feel comfortable in the presence of unknown people?": "No",
    "Do you feel grounded and stable?": "Yes",
    "Do you feel connected to the oneness of the universe?": "No",
    "Do you have good survival instincts?": "No",
    "Do you have the courage to stand up for yourself?": "Yes",
}

# The same for Heart and Crown, in the order of the question bank.
HEART_KEYS = {
    "Do you have a bad temperament and are always moody?": "Yes",
    "Do you feel jealous and envious about others?": "No",
    "Do you fear being rejected or abandoned?": "No",
    "Do you find it easy to say no to others?": "Yes",
    "Do you feel unconditional love can never be achieved?": "Yes",
    "Do you feel disconnected from your emotions?": "No",
    "Do you feel restricted and suffocated in life?": "No",
    "Do you feel immune to the pain of loss?": "Yes",
}
CROWN_KEYS = {
    "Do you believe in spirituality?": "Yes",
    "Do you believe in a proper balance between spirituality and reality?": "No",
    "Can you integrate your wisdom with your intuitive powers?": "No",
    "Do you have more faith in the divine wisdom than in your abilities?": "Yes",
    "Do you feel united with the Divine Source?": "No",
    "Do you believe in the higher levels of knowledge and consciousness?": "Yes",
    "Do you have a feeling of spiritual knowingness and enlightenment?": "Yes",
    "Do you feel unattached from the real world?": "No",
}

# The wizard's keys for the three options; Return is Next.
ANSWER_KEYS = {"Yes": "1", "No": "2", "Not Sure": "3"}
OPPOSITE = {"Yes": "No", "No": "Yes"}

STATES = {"UnderActive": range(0, 3), "Open": range(3, 6), "OverActive": range(6, 9)}
BAR_NAME = re.compile(r"(Root|Sacral|Navel|Heart|Throat|Third Eye|Crown): (\d) of 8, "
                      r"(UnderActive|Open|OverActive)")

# Roles of the items inside lists, tables and trees: they are content, not controls, and an
# empty cell (a folder's size in the file dialog) is rightly blank.
ITEM_ROLES = {"list item", "table cell", "table row", "table column header",
              "table row header", "tree item"}


def main():
    a11y.run_on_private_bus()
    global BINARY, SHOTS
    BINARY, SHOTS = sys.argv[1], sys.argv[2]
    # The accessibility library's own deprecation notes would only bury the test output.
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]], warnings="ignore")


def unnamed_controls(window):
    """Every control in the window that a user can reach with the keyboard and that a screen
    reader could not name, each as its place in the tree and the first text inside it."""
    found = []

    def visit(node, path):
        here = f"{path}/{a11y.role(node)}"
        if (a11y.role(node) not in ITEM_ROLES and "focusable" in a11y.states(node)
                and a11y.showing(node) and not a11y.name(node).strip()):
            inside = next((a11y.name(n) for n in a11y.walk(node) if a11y.name(n)), "")
            found.append(f"{here} (holding {inside[:40]!r})")
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                visit(child, f"{here}[{index}]")

    visit(window, a11y.name(window) or a11y.role(window))
    return found


def window_kind(window):
    """Which of the program's windows this is, told by the controls only it has."""
    def has(role_, name_):
        return bool(a11y.find_all(window, role_, name_))
    if a11y.role(window) == "alert":
        return "message"
    for kind, role_, name_ in [("selection", "push button", "START TEST"),
                               ("wizard", "push button", "Next >>"),
                               ("result", "push button", "Start Again"),
                               ("document", "push button", "Print"),
                               ("farewell", "push button", "Exit")]:
        if has(role_, name_):
            return kind
    return f"{a11y.role(window)} {a11y.name(window)!r}"


class Journey(unittest.TestCase):
    """One test: a fresh display, fresh configuration and runtime folders, and a web browser
    that only writes down the addresses it is asked to open."""

    def setUp(self):
        self.x = Display(BINARY, SHOTS)
        self.processes = []
        self.browser_log = os.path.join(self.x.work, "browser.log")
        browser = os.path.join(self.x.work, "browser")
        with open(browser, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.browser_log}"\n')
        os.chmod(browser, os.stat(browser).st_mode | stat.S_IXUSR)
        # The C locale, so that the stored moment has one known text form.
        self.x.env = a11y.accessible_env(dict(self.x.env, BROWSER=browser, LC_ALL="C.UTF-8",
                                              LANG="C.UTF-8", LANGUAGE=""))
        self.x.env.pop("PRINTER", None)
        self.x.env.pop("LPDEST", None)

    def tearDown(self):
        stop(*self.processes)
        self.x.close()

    def shot(self, name):
        return self.x.screenshot(f"{self.id().split('.')[-1]}-{name}")

    # The program

    def launch(self, **extra_env):
        process = self.x.start(**extra_env)
        self.processes.append(process)
        self.ui = a11y.Program(process)
        return process

    def selection_form(self):
        return self.ui.window("frame", CAPTION, containing=("push button", "START TEST"))

    def wizard(self):
        return self.ui.window("frame", CAPTION, containing=("push button", "Next >>"))

    def result_frame(self):
        return self.ui.window("frame", CAPTION, containing=("push button", "Start Again"))

    def farewell_form(self):
        return a11y.eventually(
            lambda: next((w for w in self.ui.windows() if window_kind(w) == "farewell"), None),
            "the farewell form on screen")

    def message(self, timeout=15):
        """The message box on screen (captioned with the program's title) and its text."""
        box = self.ui.window("alert", MESSAGE_TITLE, timeout=timeout)
        labels = [a11y.name(node) for node in a11y.find_all(box, "label") if a11y.name(node)]
        return box, "\n".join(labels)

    def window_kinds(self):
        """What is on screen, as a user would list it."""
        # A window that closes while it is being looked at is read again.
        return a11y.eventually(lambda: [sorted(window_kind(w) for w in self.ui.windows())],
                               "the windows on screen")[0]

    def x_window(self):
        """The X window of the one stage window on screen, for key presses."""
        [window] = self.x.wait_for_windows(MAIN_WINDOW)
        return window

    def x_window_of(self, node):
        """The X window that shows an accessible window: the one in its place and of its size
        (the document window and the frame share their caption)."""
        extents = node.queryComponent().getExtents(a11y.pyatspi().DESKTOP_COORDS)
        wanted = (extents.x, extents.y, extents.width, extents.height)
        for window in self.x.wait_for_windows(MAIN_WINDOW):
            shell = dict(line.split("=", 1) for line in
                         self.x.xdotool("getwindowgeometry", "--shell", window))
            if tuple(int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")) == wanted:
                return window
        raise AssertionError(f"no X window at {wanted}")

    # Selection and questions

    def tick(self, *captions):
        form = self.selection_form()
        for caption in captions:
            box = self.ui.control(form, "check box", caption)
            a11y.press(box)
            self.ui.wait_state(box, "checked")
        return form

    def start_test(self, *captions):
        form = self.tick(*captions)
        a11y.press(self.ui.control(form, "push button", "START TEST"))
        return self.wizard()

    def counter(self, wizard):
        [label] = a11y.find_all(wizard, "label", re.compile(r"Question No\. \d+ of \d+"))
        return label

    def question(self, wizard):
        return a11y.text(self.ui.control(wizard, "text", "Question"))

    def answer_all(self, choose):
        """Answers every question from the keyboard: choose(position, question) gives the
        answer word. Returns the counter texts seen and the (question, answer) pairs in the
        order asked; ends when the result is on screen."""
        wizard = self.wizard()
        counter = self.counter(wizard)
        total = int(a11y.name(counter).rsplit(" ", 1)[1])
        self.x.xdotool("windowfocus", "--sync", self.x_window())
        time.sleep(0.2)
        counters, asked = [], []
        for position in range(total):
            counters.append(self.ui.wait_name(counter, f"Question No. {position + 1} of {total}"))
            text = self.question(wizard)
            answer = choose(position, text)
            asked.append((text, answer))
            self.x.xdotool("key", ANSWER_KEYS[answer])
            a11y.eventually(lambda: self.ui.checked_option(wizard) == answer,
                            f"{answer} is selected")
            self.x.xdotool("key", "Return")
        self.result_frame()
        # A window manager would make the new window the active one, which shows the result
        # from its beginning; there is none here, so the journey does it.
        self.x.xdotool("windowfocus", "--sync", self.x_window())
        return counters, asked

    # The result

    def result_text(self, frame):
        return a11y.text(self.ui.control(frame, "text", "Result text"))

    def bars(self, frame):
        """The names of the chart's bars that are on screen."""
        return sorted(a11y.name(node) for node in a11y.find_all(frame, "label", BAR_NAME))

    def hidden_bar_nodes(self, frame):
        """The frame's labels that are in the accessibility tree but not on screen: the chart's
        hidden bars, since everything else in the frame is in view."""
        return [node for node in a11y.find_all(frame, "label", only_showing=False)
                if not a11y.showing(node)]

    def assert_questions_answers(self, text, asked):
        """The Questions-Answers section lists each question asked, in the order asked, with
        the answer given."""
        self.assertEqual(text.count("Questions-Answers"), 1)
        section = text.split("Questions-Answers", 1)[1]
        lines = [line for line in section.split("\n") if line.strip()]
        expected = [line for pair in asked for line in pair]
        self.assertEqual([line.rstrip() for line in lines], [line.rstrip() for line in expected])

    def state_lines(self, text):
        return re.findall(r"^Your (.+?) is (UnderActive|Open|OverActive)$", text, re.MULTILINE)

    def leave_through_farewell(self, process):
        """Dismisses the farewell form with its exit button; the process must end cleanly and
        leave no lock behind."""
        farewell = self.farewell_form()
        self.assertEqual(self.window_kinds(), ["farewell"])
        a11y.press(self.ui.control(farewell, "push button", "Exit"))
        self.assertEqual(wait_exit(process), 0)
        self.assertEqual([f for f in os.listdir(self.x.runtime) if f.endswith(".lock")], [])
