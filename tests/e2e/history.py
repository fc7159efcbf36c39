"""The result history: two runs recorded by the program and read back in its history window,
newest first, with the chart's summary; the older one opened again as its document; the file
kept private. And a history of some months, written beforehand, shown in full."""

import datetime
import os
import re
import sqlite3
import stat
from zoneinfo import ZoneInfo

import a11y
import journey
from journey import CROWN_KEYS, HEART_KEYS, OPPOSITE, ROOT_KEYS, Journey

ROOT = "Root Chakra (Muladhara)"
HEART = "Heart Chakra (Anahata)"
HISTORY = "Lotuswheel History"
HISTORY_WINDOW = r"^Lotuswheel History$"
# A stored run's document names when it was taken after the caption (the C locale's short form).
STORED_DOCUMENT = re.compile(re.escape(journey.CAPTION) +
                             r" \u2014 result of \d{1,2} \w{3} \d{4} \d{2}:\d{2}:\d{2}")
STORED_DOCUMENT_WINDOW = r"^Lotuswheel v1\.95 .+ result of "
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                      "history-v1.sql")
# A zone away from UTC, to see that the list shows each run's moment in local time.
ZONE = "Asia/Kolkata"
ZONE_OFFSET = 19800

# Seeded chakras: index, short name, and the keyed answers in bank order.
SEEDED = [(0, "Root", ROOT_KEYS), (3, "Heart", HEART_KEYS), (6, "Crown", CROWN_KEYS)]
# Twenty runs over three months, oldest first: each chakra's tally, None where it was not
# ticked. Root climbs from under-active to over-active, Heart falls, Crown wanders in the
# middle; the lines cross the bands.
TALLIES = {
    0: [1, 2, 2, 3, 2, 4, 3, 4, 5, 4, 5, 5, 6, 5, 6, 7, 6, 7, 7, 8],
    3: [7, None, 6, 6, None, 7, 5, None, 5, 4, None, 4, 3, None, 3, 2, None, 2, 3, 2],
    6: [None, 4, None, None, 5, None, 4, None, None, 3, None, 5, None, 4, None, None, 5,
        None, 4, None],
}
FIRST_SEEDED = datetime.datetime(2026, 3, 2, 7, 15, 12, 345000, tzinfo=datetime.timezone.utc)


def state_of(tally):
    return next(state for state, tallies in journey.STATES.items() if tally in tallies)


def moment_text(moment):
    """A moment as the program stores it: UTC, ISO 8601 with milliseconds and a Z."""
    utc = moment.astimezone(datetime.timezone.utc)
    return utc.strftime("%Y-%m-%dT%H:%M:%S.") + f"{utc.microsecond // 1000:03d}Z"


def listed_date(stored):
    """How the list shows a stored moment: local time, in the C locale's short form."""
    moment = datetime.datetime.strptime(stored, "%Y-%m-%dT%H:%M:%S.%fZ")
    local = moment.replace(tzinfo=datetime.timezone.utc).astimezone(ZoneInfo(ZONE))
    return local.strftime("%-d %b %Y %H:%M:%S")


def stored_runs(path):
    """The runs in a history file, newest first: (moment, utc_offset, [(chakra, tally,
    state)]). Read through SQLite as any reader would, so a file in the middle of a write is
    read as it was before it."""
    with sqlite3.connect(path, timeout=10) as db:
        runs = db.execute("SELECT id, moment, utc_offset FROM runs "
                          "ORDER BY moment DESC, id DESC").fetchall()
        return [(moment, offset, db.execute(
            "SELECT chakra, tally, state FROM chakras WHERE run = ? ORDER BY chakra",
            (run,)).fetchall()) for run, moment, offset in runs]


def write_history(path, runs):
    """Writes a history file as the program does: the version-1 schema, the log on, and each
    run with its chakras and its answers in one transaction. runs: (moment, {chakra:
    tally})."""
    os.makedirs(os.path.dirname(path), mode=0o700)
    with open(SCHEMA) as schema:
        schema_text = schema.read()
    db = sqlite3.connect(path, isolation_level=None)
    try:
        db.execute("PRAGMA journal_mode = WAL")
        db.executescript(schema_text)
        for moment, tallies in runs:
            db.execute("BEGIN")
            run = db.execute("INSERT INTO runs (moment, utc_offset, version) VALUES (?, ?, ?)",
                             (moment_text(moment), ZONE_OFFSET, "1.95")).lastrowid
            position = 0
            for chakra, _, keys in SEEDED:
                if chakra not in tallies:
                    continue
                tally = tallies[chakra]
                db.execute("INSERT INTO chakras (run, chakra, tally, state) VALUES (?, ?, ?, ?)",
                           (run, chakra, tally, state_of(tally)))
                # The first tally questions answered as keyed, the rest the other way.
                for number, (question, key) in enumerate(keys.items()):
                    answer = key if number < tally else OPPOSITE[key]
                    db.execute("INSERT INTO answers (run, position, question, text, answer) "
                               "VALUES (?, ?, ?, ?, ?)",
                               (run, position, chakra * 8 + number, question, answer))
                    position += 1
            db.execute("COMMIT")
    finally:
        db.close()
    os.chmod(path, 0o600)


def summary(runs):
    """What the chart says of runs given oldest first as {chakra: tally}: each chakra's latest
    state and whether its tally rose, fell or held since the run before."""
    parts = []
    for chakra, short, _ in SEEDED:
        tallies = [run[chakra] for run in runs if chakra in run]
        if not tallies:
            continue
        if len(tallies) == 1:
            direction = "first result"
        else:
            direction = ("rising" if tallies[-1] > tallies[-2] else
                         "falling" if tallies[-1] < tallies[-2] else "steady")
        parts.append(f"{short}: {state_of(tallies[-1])}, {direction}")
    return "; ".join(parts)


class History(Journey):
    def setUp(self):
        super().setUp()
        self.x.env["TZ"] = ZONE
        self.data = os.path.join(self.x.work, "data")
        self.history_file = os.path.join(self.data, "lotuswheel", "history.sqlite")

    def launch_with_history(self):
        return self.launch(XDG_DATA_HOME=self.data)

    def wait_recorded(self, count):
        """The runs in the history file once there are count of them."""
        def probe():
            runs = stored_runs(self.history_file) if os.path.exists(self.history_file) else []
            return runs if len(runs) == count else None
        return a11y.eventually(probe, f"{count} runs in the history file")

    def open_history(self, x_window):
        """File > History... from the keyboard; the window it opens is modal, so it is not
        opened through the menu item's action, which would hold the call until it closes."""
        self.x.key(x_window, "alt+f")
        a11y.eventually(lambda: a11y.find_all(self.ui.fresh(), "menu item", "History..."),
                        "the File menu is open")
        self.x.xdotool("key", "h")
        window = self.ui.window("dialog", HISTORY)
        [x_history] = self.x.wait_for_windows(HISTORY_WINDOW)
        return window, x_history

    def rows(self, window):
        """The list of past runs as its table reads: the column headers, then each row's cells
        in order, and the numbers of the chosen rows."""
        tree = self.ui.control(window, "tree", "Past results")
        tree.clear_cache()
        table = tree.queryTable()
        headers = [a11y.name(table.getColumnHeader(c)) for c in range(table.nColumns)]
        cells = [[a11y.name(table.getAccessibleAt(r, c)) for c in range(table.nColumns)]
                 for r in range(table.nRows)]
        chosen = [r for r in range(table.nRows) if table.isRowSelected(r)]
        return headers, cells, chosen

    def chart_summary(self, window):
        chart = self.ui.control(window, "chart", "Trend of your results")
        chart.clear_cache()
        return chart.description

    def test_two_runs_listed_newest_first_and_the_older_opened_as_its_document(self):
        self.launch_with_history()

        # Run 1: Root as keyed, 8 of 8.
        self.start_test(ROOT)
        _, asked_first = self.answer_all(lambda position, question: ROOT_KEYS[question])
        frame = self.result_frame()
        self.assertEqual(self.bars(frame), ["Root: 8 of 8, OverActive"])
        self.wait_recorded(1)
        a11y.press(self.ui.control(frame, "push button", "Start Again"))
        self.ui.no_window("frame", containing=("push button", "Start Again"))

        # Run 2: Root with five keyed answers (Open), Heart all the other way (UnderActive).
        self.start_test(ROOT, HEART)
        root_answered = []

        def choose(position, question):
            if question in ROOT_KEYS:
                root_answered.append(question)
                key = ROOT_KEYS[question]
                return key if len(root_answered) <= 5 else OPPOSITE[key]
            return OPPOSITE[HEART_KEYS[question]]

        self.answer_all(choose)
        frame = self.result_frame()
        self.assertEqual(self.bars(frame), ["Root: 5 of 8, Open"])
        stored = self.wait_recorded(2)
        self.assertEqual([chakras for _, _, chakras in stored],
                         [[(0, 5, "Open"), (3, 0, "UnderActive")], [(0, 8, "OverActive")]])
        # Each run keeps the offset from UTC of where it ended, which the CSV export shows.
        self.assertEqual([offset for _, offset, _ in stored], [ZONE_OFFSET, ZONE_OFFSET],
                         f"the recorded offsets from UTC, with TZ={ZONE}")

        window, x_history = self.open_history(self.x_window())
        self.assertEqual(self.window_kinds(), [f"dialog {HISTORY!r}", "result"])
        headers, cells, chosen = self.rows(window)
        self.assertEqual(headers, ["Date and time", "Chakras tested", "States"])
        self.assertEqual(cells, [
            [listed_date(stored[0][0]), "Root, Heart", "Root: Open, Heart: UnderActive"],
            [listed_date(stored[1][0]), "Root", "Root: OverActive"],
        ])
        # The run just finished is the one in hand.
        self.assertEqual(chosen, [0])
        self.assertEqual(self.chart_summary(window),
                         "Root: Open, falling; Heart: UnderActive, first result")
        self.assertIn("checked",
                      a11y.states(self.ui.control(window, "check box",
                                                  "Keep a history of my results")))
        self.x.screenshot(f"{self.id().split('.')[-1]}-history", window=x_history)

        # The older run, chosen from the keyboard and opened.
        self.x.key(x_history, "Down")
        a11y.eventually(lambda: self.rows(window)[2] == [1], "only the older run is chosen")
        a11y.press(self.ui.control(window, "push button", "Open"))
        document = self.ui.window("dialog", STORED_DOCUMENT, containing=("push button", "Print"))
        for caption in ("Save", "Print", "Export PDF"):
            self.ui.control(document, "push button", caption)
        self.assertEqual(self.window_kinds(), [f"dialog {HISTORY!r}", "document", "result"])
        text = a11y.text(self.ui.control(document, "text", "Your chakra result"))
        self.assertIn(f"\nYour {ROOT} is OverActive\n", text)
        self.assertEqual(self.state_lines(text), [(ROOT, "OverActive")])
        self.assertNotIn(HEART, text)
        self.assert_questions_answers(text, asked_first)
        self.shot("document")

        # Escape closes the document and leaves the history; Close closes the history and
        # leaves the result, with no farewell in between.
        [x_document] = self.x.wait_for_windows(STORED_DOCUMENT_WINDOW)
        self.x.key(x_document, "Escape")
        self.ui.no_window("dialog", STORED_DOCUMENT, containing=("push button", "Print"))
        self.assertEqual(self.window_kinds(), [f"dialog {HISTORY!r}", "result"])
        a11y.press(self.ui.control(self.ui.window("dialog", HISTORY), "push button", "Close"))
        self.ui.no_window("dialog", HISTORY)
        self.assertEqual(self.window_kinds(), ["result"])

        # Only the user can read the history, or list its folder.
        self.assertEqual(stat.S_IMODE(os.stat(self.history_file).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(self.history_file)).st_mode),
                         0o700)
        for suffix in ("-wal", "-shm", "-journal"):
            if os.path.exists(self.history_file + suffix):
                self.assertEqual(stat.S_IMODE(os.stat(self.history_file + suffix).st_mode),
                                 0o600, suffix)

    def test_months_of_runs_listed_whole_newest_first_over_the_trend(self):
        seeded = []
        for number in range(20):
            moment = FIRST_SEEDED + datetime.timedelta(days=round(number * 4.6),
                                                       hours=(number * 5) % 11,
                                                       minutes=(number * 17) % 60)
            seeded.append((moment, {chakra: tallies[number] for chakra, tallies in TALLIES.items()
                                    if tallies[number] is not None}))
        write_history(self.history_file, seeded)

        self.launch_with_history()
        self.selection_form()
        window, x_history = self.open_history(self.x_window())
        self.assertEqual(self.window_kinds(), [f"dialog {HISTORY!r}", "selection"])
        headers, cells, chosen = self.rows(window)

        def row(moment, tallies):
            names = [short for chakra, short, _ in SEEDED if chakra in tallies]
            states = [f"{short}: {state_of(tallies[chakra])}" for chakra, short, _ in SEEDED
                      if chakra in tallies]
            return [listed_date(moment_text(moment)), ", ".join(names), ", ".join(states)]

        self.assertEqual(cells, [row(*run) for run in reversed(seeded)])
        self.assertEqual(chosen, [0])
        self.assertEqual(self.chart_summary(window), summary([t for _, t in seeded]))
        self.x.screenshot(f"{self.id().split('.')[-1]}-history", window=x_history)

        a11y.press(self.ui.control(window, "push button", "Close"))
        self.ui.no_window("dialog", HISTORY)
        self.assertEqual(self.window_kinds(), ["selection"])


if __name__ == "__main__":
    journey.main()
