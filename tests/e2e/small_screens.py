"""The real program on small logical screens (a large display at QT_SCALE_FACTOR=2): the
result text shows enough lines to be read, the rest of it can be scrolled to, and the commands
a user needs are on screen. Sizes are read through AT-SPI, which gives them in logical pixels."""

import a11y
import journey
from harness import Display
from journey import ROOT_KEYS, Journey

ROOT = "Root Chakra (Muladhara)"


def extents(node):
    box = node.queryComponent().getExtents(a11y.pyatspi().DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def intersect(a, b):
    return max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])


def height(box):
    return max(0, box[3] - box[1])


def inside(box, outer):
    return intersect(box, outer) == box


class SmallScreens(Journey):
    def setUp(self):
        self.processes = []
        self.x = None  # each test opens a display of its own size

    def tearDown(self):
        if self.x:
            super().tearDown()

    def open_display(self, device_size):
        self.x = Display(journey.BINARY, journey.SHOTS, screen=device_size)
        self.x.env = a11y.accessible_env(dict(self.x.env, QT_SCALE_FACTOR="2",
                                              LC_ALL="C.UTF-8", LANG="C.UTF-8", LANGUAGE=""))

    def shown_part(self, node, screen):
        """What shows of a control: every container around it clips it, and so does the
        screen."""
        box = intersect(extents(node), screen)
        parent = node.parent
        while parent is not None and a11y.role(parent) != "application":
            box = intersect(box, extents(parent))
            parent = parent.parent
        return box

    def check_screen(self, device_size, logical, lines):
        self.open_display(device_size)
        screen = (0, 0, *logical)
        self.launch()
        form = self.selection_form()
        start = self.ui.control(form, "push button", "START TEST")
        self.assertEqual(self.shown_part(start, screen), extents(start),
                         f"START TEST is not whole on a {logical} screen")

        self.start_test(ROOT)
        self.answer_all(lambda position, question: ROOT_KEYS[question])
        frame = self.result_frame()
        for caption in ("Start Again", "Save", "Donate"):
            button = self.ui.control(frame, "push button", caption)
            self.assertEqual(self.shown_part(button, screen), extents(button),
                             f"{caption} is not whole on screen")

        box = self.ui.control(frame, "text", "Result text")
        content = box.queryText()
        # The first paragraph is one line, the chakra's name, so the next one starts a line
        # further down.
        first = content.getCharacterExtents(0, a11y.pyatspi().DESKTOP_COORDS)
        second = content.getCharacterExtents(len(ROOT) + 1, a11y.pyatspi().DESKTOP_COORDS)
        line = second[1] - first[1]
        self.assertGreater(line, 5)
        shown = self.shown_part(box, screen)
        name = f"result-{logical[0]}x{logical[1]}"
        self.shot(name)
        self.assertGreaterEqual(height(shown), lines * line,
                                f"{height(shown)} pixels of result text in view, lines of "
                                f"{line}; see {name}.png")

        # The end of the text can be scrolled into the box from the keyboard.
        self.x.key(self.x_window(), "ctrl+End")
        last = content.characterCount - 1

        def end_in_view():
            x, y, width, height_ = content.getCharacterExtents(
                last, a11y.pyatspi().DESKTOP_COORDS)
            return inside((x, y, x + max(width, 1), y + height_), self.shown_part(box, screen))
        a11y.eventually(end_in_view, "the end of the result text scrolled into view")

    def test_800x600_logical_shows_twelve_lines(self):
        self.check_screen("1600x1200", (800, 600), 12)

    def test_640x480_logical_shows_eight_lines(self):
        self.check_screen("1280x960", (640, 480), 8)


if __name__ == "__main__":
    journey.main()
