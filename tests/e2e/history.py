"""The result history: two runs recorded by the program and read back in its history window,
newest first, with the chart reading out the chosen run; the older one opened again as its
document; the file kept private. A history of some months, written beforehand, shown in full.
Years of runs narrowed to a period and to some chakras, two runs compared and one opened. And
the chart over a month, most of a year and ten years of daily runs."""

import datetime
import os
import re
import sqlite3
import stat
from zoneinfo import ZoneInfo

import a11y
import journey
from harness import stop
from journey import CROWN_KEYS, HEART_KEYS, OPPOSITE, ROOT_KEYS, Journey

ROOT = "Root Chakra (Muladhara)"
HEART = "Heart Chakra (Anahata)"
HISTORY = "Lotuswheel History"
HISTORY_WINDOW = r"^Lotuswheel History$"
# A stored run's document names when it was taken after the caption (the C locale's short form).
STORED_DOCUMENT = re.compile(re.escape(journey.CAPTION) +
                             r" \u2014 result of \d{1,2} \w{3} \d{4} \d{2}:\d{2}:\d{2}")
STORED_DOCUMENT_WINDOW = r"^Lotuswheel v1\.95 .+ result of "
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "history",
                      "history-schema.sql")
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


def write_history(path, runs, one_transaction=False):
    """Writes a history file as the program does: the version-1 schema, the log on, and each
    run with its chakras and its answers in one transaction (or all runs in one, for long
    histories). runs: (moment, {chakra: tally})."""
    os.makedirs(os.path.dirname(path), mode=0o700)
    with open(SCHEMA) as schema:
        schema_text = schema.read()
    db = sqlite3.connect(path, isolation_level=None)
    try:
        db.execute("PRAGMA journal_mode = WAL")
        db.executescript(schema_text)
        if one_transaction:
            db.execute("BEGIN")
        for moment, tallies in runs:
            if not one_transaction:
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
            if not one_transaction:
                db.execute("COMMIT")
        if one_transaction:
            db.execute("COMMIT")
    finally:
        db.close()
    os.chmod(path, 0o600)


def short_date(moment):
    """A moment's local date as the C locale writes it short: "3 Dec 2026"."""
    return moment.astimezone(ZoneInfo(ZONE)).strftime("%-d %b %Y")


def results_text(tallies):
    """A row's results: "Root 5 Open, Heart 0 UnderActive"."""
    return ", ".join(f"{short} {tallies[chakra]} {state_of(tallies[chakra])}"
                     for chakra, short, _ in SEEDED if chakra in tallies)


def marked_text(moment, tallies, hidden=()):
    """What the chart reads out for a run chosen in the list."""
    return "; ".join(f"{short}, {short_date(moment)}: {tallies[chakra]} of 8, "
                     f"{state_of(tallies[chakra])}"
                     for chakra, short, _ in SEEDED if chakra in tallies and short not in hidden)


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

    def chart_description(self, window):
        chart = self.ui.control(window, "chart", "Trend of your results")
        chart.clear_cache()
        return chart.description

    def stored_setting(self, key):
        with sqlite3.connect(self.history_file, timeout=10) as db:
            found = db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
        return found[0] if found else None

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
        self.assertEqual(headers, ["Date and time", "Results"])
        self.assertEqual(cells, [
            [listed_date(stored[0][0]), "Root 5 Open, Heart 0 UnderActive"],
            [listed_date(stored[1][0]), "Root 8 OverActive"],
        ])
        # The run just finished is the one in hand, and the chart reads out its points.
        self.assertEqual(chosen, [0])
        finished = datetime.datetime.strptime(stored[0][0], "%Y-%m-%dT%H:%M:%S.%fZ").replace(
            tzinfo=datetime.timezone.utc)
        self.assertEqual(self.chart_description(window),
                         marked_text(finished, {0: 5, 3: 0}))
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
            return [listed_date(moment_text(moment)), results_text(tallies)]

        self.assertEqual(cells, [row(*run) for run in reversed(seeded)])
        self.assertEqual(chosen, [0])
        self.assertEqual(self.chart_description(window), marked_text(*seeded[-1]))
        self.x.screenshot(f"{self.id().split('.')[-1]}-history", window=x_history)

        a11y.press(self.ui.control(window, "push button", "Close"))
        self.ui.no_window("dialog", HISTORY)
        self.assertEqual(self.window_kinds(), ["selection"])

    def seed_years(self, count, days_apart, one_transaction=False):
        """count runs, days_apart days from one to the next, the newest a day and a few hours
        ago; Root in every run, Heart in two of three, Crown in one of four. Oldest first."""
        now = datetime.datetime.now(datetime.timezone.utc)
        seeded = []
        for number in range(count):
            back = count - 1 - number
            moment = now - datetime.timedelta(days=1 + back * days_apart, hours=5,
                                              minutes=(number * 7) % 60)
            tallies = {0: (number * 3) % 9}
            if number % 3:
                tallies[3] = (number * 5 + 1) % 9
            if number % 4 == 0:
                tallies[6] = (number * 7 + 2) % 9
            seeded.append((moment, tallies))
        write_history(self.history_file, seeded, one_transaction)
        return seeded, now

    def test_years_of_runs_narrowed_to_a_period_and_chakras_then_compared_and_opened(self):
        seeded, now = self.seed_years(300, 6)
        self.launch_with_history()
        self.selection_form()
        window, x_history = self.open_history(self.x_window())
        tree = self.ui.control(window, "tree", "Past results")
        self.assertEqual(tree.queryTable().nRows, 300)
        # Five years of runs six days apart: the chart shows monthly means, and reads out the
        # month of the run chosen.
        newest = seeded[-1][0].astimezone(ZoneInfo(ZONE))
        self.assertTrue(self.chart_description(window).startswith(
            f"Root, {newest.strftime('%B %Y')}: mean "), self.chart_description(window))

        # The last year, from the keyboard: the Period box is one step up from "All".
        # The Period box reads as its choice, "All" at first, with the four periods in it.
        [period] = [box for box in a11y.find_all(window, "combo box")
                    if "Last year" in [a11y.name(item) for item in
                                       a11y.find_all(box, "list item", only_showing=False)]]
        self.assertEqual([a11y.name(item) for item in
                          a11y.find_all(period, "list item", only_showing=False)],
                         ["Last month", "Last 3 months", "Last year", "All"])
        self.assertEqual(a11y.name(period), "All")
        self.x.key(x_history, "alt+p")
        self.x.key(x_history, "Up")
        year = [run for run in seeded if run[0] >= now - datetime.timedelta(days=365)]
        a11y.eventually(lambda: self.rows(window)[1] == [
            [listed_date(moment_text(m)), results_text(t)] for m, t in reversed(year)] or None,
            "the list holds the last year's runs, newest first")
        period.clear_cache()
        self.assertEqual(a11y.name(period), "Last year")
        self.assertEqual(self.rows(window)[2], [0])
        # A year of them stand apart: the runs are drawn one by one.
        self.assertEqual(self.chart_description(window), marked_text(*year[-1]))
        a11y.eventually(lambda: self.stored_setting("historyPeriod") == "year" or None,
                        "the period is kept in the history file")

        # Heart's line off: the chart no longer reads it out; the choice is kept too.
        a11y.press(self.ui.control(window, "check box", "Heart"))
        a11y.eventually(lambda: self.chart_description(window) ==
                        marked_text(*year[-1], hidden=("Heart",)) or None,
                        "the chart reads out the newest run without Heart")
        a11y.eventually(lambda: self.stored_setting("trendChakras") == "1110111" or None,
                        "the chakras shown are kept in the history file")

        # The two newest runs compared, cell by cell.
        self.x.key(x_history, "alt+r")
        self.x.key(x_history, "Home")
        self.x.key(x_history, "shift+Down")
        a11y.eventually(lambda: self.rows(window)[2] == [0, 1] or None, "two runs are chosen")
        a11y.press(self.ui.control(window, "push button", "Compare"))
        comparison = self.ui.window("dialog", "Compare Two Results")
        table = self.ui.control(comparison, "table", "Two results side by side").queryTable()
        older, newer = year[-2], year[-1]
        self.assertEqual([a11y.name(table.getColumnHeader(c)) for c in range(table.nColumns)],
                         [f"Older: {listed_date(moment_text(older[0]))}",
                          f"Newer: {listed_date(moment_text(newer[0]))}", "Change"])

        def result(tallies, chakra):
            if chakra not in tallies:
                return "not tested"
            return f"{tallies[chakra]} of 8, {state_of(tallies[chakra])}"

        def change(chakra):
            if chakra not in older[1] or chakra not in newer[1]:
                return "not in both"
            step = newer[1][chakra] - older[1][chakra]
            return "no change" if step == 0 else f"{step:+d}"

        expected = [[short, result(older[1], chakra), result(newer[1], chakra), change(chakra)]
                    for chakra, short, _ in SEEDED if chakra in older[1] or chakra in newer[1]]
        self.assertEqual([[a11y.name(table.getRowHeader(r))] +
                          [a11y.name(table.getAccessibleAt(r, c)) for c in range(table.nColumns)]
                          for r in range(table.nRows)], expected)
        self.x.screenshot(f"{self.id().split('.')[-1]}-compare")
        a11y.press(self.ui.control(comparison, "push button", "Close"))
        self.ui.no_window("dialog", "Compare Two Results")

        # The third newest run opened as its document.
        self.x.key(x_history, "alt+r")
        self.x.key(x_history, "Down")
        a11y.eventually(lambda: self.rows(window)[2] == [2] or None, "the third run is chosen")
        self.x.screenshot(f"{self.id().split('.')[-1]}-history", window=x_history)
        a11y.press(self.ui.control(window, "push button", "Open"))
        document = self.ui.window("dialog", STORED_DOCUMENT, containing=("push button", "Print"))
        text = a11y.text(self.ui.control(document, "text", "Your chakra result"))
        names = {0: ROOT, 3: HEART, 6: "Crown Chakra (Sahasrara)"}
        opened = year[-3][1]
        self.assertEqual(self.state_lines(text),
                         [(names[c], state_of(t)) for c, t in sorted(opened.items())])

    def test_the_trend_over_a_month_a_year_and_ten_years_of_daily_runs(self):
        """Single runs, weekly means and monthly means, as the chart reads its newest point."""
        for count, first_words in ((30, "Root, "), (300, "Root, "), (3650, "Root, ")):
            with self.subTest(runs=count):
                if os.path.exists(os.path.dirname(self.history_file)):
                    for name in os.listdir(os.path.dirname(self.history_file)):
                        os.remove(os.path.join(os.path.dirname(self.history_file), name))
                    os.rmdir(os.path.dirname(self.history_file))
                seeded, _ = self.seed_years(count, 1, one_transaction=True)
                process = self.launch_with_history()
                self.selection_form()
                window, x_history = self.open_history(self.x_window())
                described = self.chart_description(window)
                self.assertTrue(described.startswith(first_words), described)
                if count == 30:
                    self.assertEqual(described, marked_text(*seeded[-1]))
                else:
                    # A stretch of means: the period, the mean and the range.
                    self.assertRegex(described, r"^Root, [^:]+: mean \d\.\d of 8 over \d+ "
                                                r"results?, from \d to \d")
                    if count == 3650:
                        newest = seeded[-1][0].astimezone(ZoneInfo(ZONE))
                        self.assertTrue(described.startswith(
                            f"Root, {newest.strftime('%B %Y')}: mean"), described)
                    else:
                        self.assertIn(" to ", described.split(":")[0])
                self.x.screenshot(f"trend-{count}-runs")
                a11y.press(self.ui.control(window, "push button", "Close"))
                self.ui.no_window("dialog", HISTORY)
                stop(process)
                self.processes.remove(process)


if __name__ == "__main__":
    journey.main()
