"""What a screen reader and a keyboard user meet: every control in every window has a name, the
chart speaks its visible bars and says nothing of the hidden ones, and the selection form is
walked with Tab in the order of its boxes."""

import a11y
import journey
from journey import BAR_NAME, CHAKRAS, ROOT_KEYS, Journey, unnamed_controls

ROOT = "Root Chakra (Muladhara)"
HEART = "Heart Chakra (Anahata)"


class Accessibility(Journey):
    def test_every_window_names_its_controls_and_the_chart_its_bars(self):
        unnamed = {}

        def check(kind, window):
            missing = unnamed_controls(window)
            if missing:
                unnamed[kind] = missing

        self.launch()
        form = self.selection_form()
        check("selection form", form)
        a11y.press(self.ui.control(form, "push button", "START TEST"))
        box, _ = self.message()
        check("message box", box)
        a11y.press(self.ui.control(box, "push button", "OK"))
        self.ui.no_window("alert")

        self.x.key(self.x_window(), "alt+h")
        a11y.eventually(lambda: a11y.find_all(self.ui.fresh(), "menu item", "About Software"),
                        "the Help menu is open")
        self.x.xdotool("key", "a")
        about = self.ui.window("dialog", journey.CAPTION)
        check("About box", about)
        a11y.press(self.ui.control(about, "push button", "OK"))
        self.ui.no_window("dialog")

        wizard = self.start_test(ROOT, HEART)
        check("question wizard", wizard)
        # Root answered as keyed (8 of 8), Heart not at all (0 of 8: tested, but no bar).
        self.answer_all(lambda position, question:
                        ROOT_KEYS[question] if question in ROOT_KEYS else "Not Sure")
        frame = self.result_frame()
        check("result frame", frame)
        self.assertEqual(self.bars(frame), ["Root: 8 of 8, OverActive"])
        # Nothing that is off screen may speak for a bar either.
        self.assertEqual([a11y.name(node) for node in
                          a11y.find_all(frame, "label", BAR_NAME, only_showing=False)],
                         ["Root: 8 of 8, OverActive"])
        hidden = self.hidden_bar_nodes(frame)
        self.assertEqual([a11y.name(node) for node in hidden if a11y.name(node)], [])
        if hidden:
            print(f"note: {len(hidden)} hidden bars are in the accessibility tree, unnamed and "
                  "not showing")
        self.shot("result")

        a11y.press(self.ui.control(frame, "push button", "Save"))
        document = self.ui.window("dialog", journey.CAPTION, containing=("push button", "Print"))
        check("document window", document)
        a11y.press(self.ui.control(document, "push button", "Save"))
        dialog = self.ui.window("dialog", "Save Your Chakra Result ....")
        check("file dialog", dialog)
        a11y.press(self.ui.control(dialog, "push button", "Cancel"))
        self.ui.no_window("dialog", "Save Your Chakra Result ....")
        self.x.key(self.x_window_of(document), "Escape")
        self.ui.no_window("dialog", journey.CAPTION)

        self.x.key(self.x_window(), "alt+x")
        check("farewell form", self.farewell_form())

        if unnamed:
            self.fail("focusable controls without an accessible name:\n" + "\n".join(
                f"  {kind}: {control}" for kind, controls in unnamed.items()
                for control in controls))

    def test_tab_walks_the_selection_form_in_the_order_of_its_boxes(self):
        self.launch()
        form = self.selection_form()

        def focused():
            form.clear_cache()
            found = [node for node in a11y.walk(form) if "focused" in a11y.states(node)]
            return a11y.name(found[-1]) if found else None

        self.x.xdotool("windowfocus", "--sync", self.x_window())
        first = a11y.eventually(focused, "a control with the focus")
        order = [first]
        for _ in range(len(CHAKRAS) + 2):
            self.x.xdotool("key", "Tab")
            previous = order[-1]
            order.append(a11y.eventually(lambda: focused() != previous and focused(),
                                         "the focus moves on Tab"))
        self.assertEqual(order,
                         [caption for caption, _ in CHAKRAS] + ["START TEST", "Exit", "Donate"])
        # Space ticks the box that has the focus, as a user ticks without a mouse.
        self.x.xdotool("key", "shift+Tab", "shift+Tab", "shift+Tab", "space")
        crown = self.ui.control(form, "check box", CHAKRAS[-1][0])
        self.ui.wait_state(crown, "checked")


if __name__ == "__main__":
    journey.main()
