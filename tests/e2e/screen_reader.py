"""What a screen reader user meets beyond names: the texts that open pages are links whose
action opens them, and each new question of the wizard reaches the control with the focus, the
one thing a screen reader speaks."""

import os
import re

import a11y
import journey
from journey import Journey

ROOT = "Root Chakra (Muladhara)"
# The links of the selection form and the build settings of the pages they open.
LINKS = {
    "Talk about your results with other users on our discussion board.": "LOTUSWHEEL_URL_HOME",
    "Put Lotuswheel on your web site with your own name on it.": "LOTUSWHEEL_URL_COBRAND",
    "Offer Lotuswheel fully under your own brand: see the details.": "LOTUSWHEEL_URL_FULLBRAND",
}
DISCUSSION = next(iter(LINKS))
DESCRIPTION_CHANGED = "object:property-change:accessible-description"


def presented_anew(description):
    """A probe for Events.wait_for: the focused control's description changed to description,
    and then the control reported its focus again, carrying it, which is what makes a screen
    reader read it back. Gives that focus event."""
    def probe(seen):
        changed = None
        for event in seen:
            if (event.type == DESCRIPTION_CHANGED and event.focused
                    and event.description == description):
                changed = event
            elif (changed and event.type == "focus:" and event.focused
                  and (event.role, event.name) == (changed.role, changed.name)
                  and event.description == description):
                return event
        return None
    return probe


class ScreenReader(Journey):
    def opened_pages(self):
        if not os.path.exists(self.browser_log):
            return []
        with open(self.browser_log) as log:
            return log.read().split()

    def test_links_are_links_whose_action_opens_their_page(self):
        self.launch()
        form = self.selection_form()
        links = {a11y.name(node): node for node in a11y.find_all(form, "link")}
        self.assertEqual(sorted(links), sorted(LINKS))
        expected = []
        for caption, setting in LINKS.items():
            actions = links[caption].queryAction()
            self.assertIn("Press", [actions.getName(i) for i in range(actions.nActions)])
            a11y.press(links[caption])
            expected.append(os.environ[setting])
            a11y.eventually(lambda: self.opened_pages() == expected, f"{caption!r} opened")

        # From the keyboard: Tab reaches the link, which shows a focus mark, and Enter opens it.
        def focused():
            form.clear_cache()
            found = [a11y.name(n) for n in a11y.walk(form) if "focused" in a11y.states(n)]
            return found[-1] if found else None

        self.x.xdotool("windowfocus", "--sync", self.x_window())
        seen = [a11y.eventually(focused, "a control with the focus")]
        while seen[-1] != DISCUSSION and len(seen) < 20:
            self.x.xdotool("key", "Tab")
            seen.append(a11y.eventually(lambda: focused() != seen[-1] and focused(),
                                        "the focus moves on Tab"))
        self.assertEqual(seen[-1], DISCUSSION, f"Tab went {seen}")
        self.shot("focused-link")
        self.x.xdotool("key", "Return")
        expected.append(os.environ[LINKS[DISCUSSION]])
        a11y.eventually(lambda: self.opened_pages() == expected, "the focused link opened")

    def test_each_new_question_reaches_the_control_with_the_focus(self):
        self.launch()
        wizard = self.start_test(ROOT)
        counter = self.counter(wizard)
        self.x.xdotool("windowfocus", "--sync", self.x_window())
        events = a11y.Events(DESCRIPTION_CHANGED, "focus:", "object:state-changed:focused")
        self.addCleanup(events.close)

        def on_screen(number):
            self.ui.wait_name(counter, f"Question No. {number} of 8")
            return f"Question No. {number} of 8: {self.question(wizard)}"

        # Opened: the control with the focus already carries the first question.
        first = on_screen(1)
        focused = a11y.eventually(
            lambda: [n for n in a11y.walk(wizard) if "focused" in a11y.states(n)],
            "a control with the focus")
        self.assertEqual([(a11y.name(n), n.description) for n in focused],
                         [("Next >>", first)])

        def step(keys, number, control, hint=""):
            events.clear()
            self.x.xdotool("key", *keys)
            description = on_screen(number) + hint
            event = events.wait_for(presented_anew(description),
                                    f"question {number} presented on {control!r}")
            self.assertEqual((event.role, event.name), control)
            return description

        second = step(["Return"], 2, ("push button", "Next >>"))
        self.assertNotEqual(second, first)
        step(["alt+b"], 1, ("push button", "Next >>"))
        # A control reached later by Tab carries the question on screen too.
        events.clear()
        self.x.xdotool("key", "Tab", "Tab")
        option = events.wait_for(
            lambda seen: [e for e in seen if e.type == "focus:" and e.role == "radio button"],
            "an option has the focus")[-1]
        self.assertTrue(re.fullmatch(re.escape(first) + r" Keys: \d or [YNS]", option.description),
                        option.description)
        # Enter on an option is Next, and the option presents the new question.
        step(["Return"], 2, ("radio button", option.name),
             hint=option.description[len(first):])

    def test_the_farewell_window_is_a_dialog_whose_goodbye_is_read_as_it_appears(self):
        self.launch()
        form = self.selection_form()
        events = a11y.Events("focus:", "object:state-changed:focused")
        self.addCleanup(events.close)
        a11y.press(self.ui.control(form, "push button", "Exit"))
        farewell = self.farewell_form()
        # A window (a dialog) named by its caption, not a nameless filler.
        self.assertEqual((a11y.role(farewell), a11y.name(farewell)), ("dialog", journey.CAPTION))
        [message] = [a11y.name(n) for n in a11y.find_all(farewell, "label") if a11y.name(n)]
        self.assertIn("Goodbye", message)
        # As it appears it takes the focus (a window manager gives it; here the test does), and
        # what a screen reader then speaks, the focused control, carries the goodbye.
        self.x.xdotool("windowfocus", "--sync", self.x_window())
        event = events.wait_for(
            lambda seen: next((e for e in seen if e.type == "focus:" and e.focused
                               and e.role == "push button"), None),
            "the farewell window's button takes the focus")
        self.assertEqual((event.name, event.description), ("Exit", message))
        self.shot("farewell")


if __name__ == "__main__":
    journey.main()
