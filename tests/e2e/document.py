"""The result document: saved through the real file dialog and read back by LibreOffice,
printed on a real print queue and read back from the PDF it wrote, and read with the mouse and
the keys while another program holds the clipboard."""

import os
import re
import socket
import subprocess
import time
import unicodedata
import xml.etree.ElementTree as ET

import a11y
import journey
from journey import ROOT_KEYS, Journey

ROOT = "Root Chakra (Muladhara)"
STATE_LINE = f"Your {ROOT} is OverActive"
SAVE_DIALOG = r"^Save Your Chakra Result \.\.\.\.$"
KEPT = "keep me"
TEAL, BLACK = "#008080", "#000000"

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}


def q(name):
    prefix, local = name.split(":")
    return f"{{{NS[prefix]}}}{local}"


def office_paragraphs(fodt):
    """The paragraphs of a flat OpenDocument text that are not empty, each as its text and the
    look of its runs: a set of (bold, colour, font) for the characters that are not blank."""
    root = ET.parse(fodt).getroot()
    looks = {}
    for style in root.iter(q("style:style")):
        props = style.find(q("style:text-properties"))
        if props is not None:
            looks[style.get(q("style:name"))] = (
                props.get(q("fo:font-weight")) == "bold", props.get(q("fo:color")),
                props.get(q("style:font-name")))
    paragraphs = []
    for paragraph in root.find(q("office:body")).iter(q("text:p")):
        text = "".join(paragraph.itertext())
        if not text.strip():
            continue
        runs = {looks.get(span.get(q("text:style-name")))
                for span in paragraph.iter(q("text:span")) if "".join(span.itertext()).strip()}
        paragraphs.append((text, runs))
    return paragraphs


def jobs(queue, which):
    """The numbers of the queue's jobs: completed, not-completed or all."""
    listing = subprocess.run(["lpstat", "-W", which, "-o", queue], capture_output=True,
                             text=True, timeout=20).stdout
    return {int(line.split()[0].rsplit("-", 1)[1]) for line in listing.splitlines() if line}


def words(text):
    """The text with its blanks and line breaks as single spaces, and typographic ligatures
    (the "fi" of a PDF font) as plain letters."""
    return " ".join(unicodedata.normalize("NFKC", text).split())


class Document(Journey):
    def open_document(self):
        """A Root run answered with every keyed answer but the last two, then the document
        window opened from the result with Save."""
        self.start_test(ROOT)
        _, asked = self.answer_all(
            lambda position, question: ROOT_KEYS[question] if position < 6 else "Not Sure")
        frame = self.result_frame()
        a11y.press(self.ui.control(frame, "push button", "Save"))
        window = self.document_window()
        text = a11y.text(self.ui.control(window, "text", "Your chakra result"))
        self.assertIn(f"\n{STATE_LINE}\n", text)
        self.assertEqual(text.count("Your "), 1)
        return window, asked

    def document_window(self):
        return self.ui.window("dialog", journey.CAPTION, containing=("push button", "Print"))

    def test_save_through_the_file_dialog_gives_an_rtf_that_libreoffice_reads(self):
        self.launch()
        window, asked = self.open_document()
        self.shot("document")
        a11y.press(self.ui.control(window, "push button", "Save"))
        dialog = self.ui.window("dialog", "Save Your Chakra Result ....")
        self.ui.control(dialog, "combo box", "Rich Text Format (*.rtf)")
        [dialog_window] = self.x.wait_for_windows(SAVE_DIALOG)
        folder = os.path.join(self.x.work, "saved")
        os.mkdir(folder)
        name = os.path.join(folder, "my result")
        self.x.xdotool("windowfocus", "--sync", dialog_window)
        self.x.xdotool("type", "--delay", "5", name)
        self.shot("file-dialog")
        self.x.xdotool("key", "Return")
        self.x.wait_until_gone(SAVE_DIALOG)
        # Saved with the extension added; the document window stays, with no message over it.
        a11y.eventually(lambda: os.listdir(folder), "a file in the chosen folder")
        self.assertEqual(os.listdir(folder), ["my result.rtf"])
        self.document_window()
        self.assertEqual(self.window_kinds(), ["document", "result"])

        with open(name + ".rtf", "rb") as file:
            rtf = file.read().decode("latin-1")
        # LibreOffice takes any file it cannot read as RTF for plain text, so look first.
        self.assertTrue(rtf.startswith("{\\rtf1"), rtf[:40])
        unescaped = re.sub(r"\\[\\{}]", "", rtf)
        self.assertEqual(unescaped.count("{"), unescaped.count("}"))

        out = os.path.join(self.x.work, "converted")
        profile = os.path.join(self.x.work, "office-profile")
        converted = subprocess.run(
            ["soffice", "--headless", f"-env:UserInstallation=file://{profile}",
             "--convert-to", "fodt", "--outdir", out, name + ".rtf"],
            env=dict(os.environ, HOME=self.x.work), capture_output=True, text=True, timeout=120)
        fodt = os.path.join(out, "my result.fodt")
        self.assertTrue(os.path.exists(fodt),
                        f"LibreOffice could not read the saved file: {converted.stdout}"
                        f"{converted.stderr}")

        paragraphs = office_paragraphs(fodt)
        texts = [text for text, _ in paragraphs]
        look = dict(paragraphs)
        self.assertTrue(texts[0].startswith("Chakras are energy centers"), texts[0])
        self.assertEqual(texts.count(ROOT), 1)
        self.assertEqual(look[ROOT], {(True, TEAL, "Verdana")})
        self.assertEqual(look[STATE_LINE], {(True, TEAL, "Verdana")})
        self.assertEqual(look["Questions-Answers"], {(True, TEAL, "Verdana")})
        self.assertLess(texts.index(ROOT), texts.index(STATE_LINE))
        # The questions in bold, each answer regular, both black, in the order asked.
        after = paragraphs[texts.index("Questions-Answers") + 1:]
        self.assertEqual([text for text, _ in after], [line for pair in asked for line in pair])
        for index, (_, runs) in enumerate(after):
            self.assertEqual(runs, {(index % 2 == 0, BLACK, "Verdana")}, after[index][0])

    def serve_selection(self, selection, text):
        """Another X client that owns the selection ("clipboard" or "primary") and serves text
        from it until some other client takes the selection away, which ends it."""
        for _ in range(5):
            log = open(os.path.join(self.x.work, f"xclip-{selection}.log"), "w+b")
            server = subprocess.Popen(["xclip", "-quiet", "-selection", selection, "-i"],
                                      env=self.x.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.DEVNULL, stderr=log)
            self.processes.append(server)
            server.stdin.write(text.encode())
            server.stdin.close()
            a11y.eventually(lambda: server.poll() is not None or self.selection(selection) == text,
                            f"xclip serving the {selection}")
            if server.poll() is None:
                return server
            # Xvfb now and then closes a connection unanswered when several clients connect
            # at once; only such a start is tried again.
            log.seek(0)
            self.assertIn(b"Can't open display", log.read(), f"xclip ended serving the {selection}")
        self.fail(f"the X server turned xclip away five times from the {selection}")

    def selection(self, selection):
        """The text the selection's owner gives, or None when there is none."""
        for _ in range(5):
            read = subprocess.run(["xclip", "-selection", selection, "-o"], env=self.x.env,
                                  capture_output=True, timeout=20)
            # A reader the X server turned away has read nothing: ask again.
            if b"Can't open display" not in read.stderr:
                break
        return read.stdout.decode() if read.returncode == 0 else None

    def libraries_of(self, process):
        with open(f"/proc/{process.pid}/maps") as maps:
            return {os.path.basename(line.split()[-1]) for line in maps if "/" in line}

    def test_another_programs_clipboard_and_selection_outlive_the_document(self):
        servers = {selection: self.serve_selection(selection, KEPT)
                   for selection in ("clipboard", "primary")}
        self.launch()
        window, _ = self.open_document()
        text = self.ui.control(window, "text", "Your chakra result")
        box = text.queryComponent().getExtents(a11y.pyatspi().DESKTOP_COORDS)
        x_window = self.x_window_of(window)

        def at(fx, fy):
            return box.x + int(box.width * fx), box.y + int(box.height * fy)

        def move(point):
            self.x.xdotool("mousemove", str(point[0]), str(point[1]))

        def drag(start, end):
            move(start)
            self.x.xdotool("mousedown", "1")
            for step in range(1, 6):  # in steps, as a hand moves
                move([a + (b - a) * step // 5 for a, b in zip(start, end)])
            self.x.xdotool("mouseup", "1")

        actions = [
            ("the composition", lambda: None),
            ("a mouse move", lambda: (move(at(0.3, 0.2)), move(at(0.6, 0.4)))),
            ("a click", lambda: self.x.xdotool("click", "1")),
            ("a selection dragged across the text", lambda: drag(at(0.05, 0.1), at(0.8, 0.5))),
            ("a double click on a word", lambda: (move(at(0.1, 0.1)),
                                                 self.x.xdotool("click", "--repeat", "2", "1"))),
            ("Ctrl+A and Ctrl+C", lambda: self.x.key(x_window, "ctrl+a", "ctrl+c")),
            ("Shift+Down and Ctrl+Insert", lambda: self.x.key(x_window, "shift+Down",
                                                              "ctrl+Insert")),
            ("a right click", lambda: self.x.xdotool("click", "3")),
        ]
        for what, action in actions:
            action()
            # Time for the program to handle what came; it would take the selections at once.
            time.sleep(0.5)
            for selection, server in servers.items():
                self.assertEqual(self.selection(selection), KEPT, f"the {selection} after {what}")
                self.assertIsNone(server.poll(), f"the {selection}'s owner ended after {what}")
        self.shot("document")
        self.assertEqual(self.window_kinds(), ["document", "result"])

    def print_queue(self):
        queue = os.environ.get("LOTUSWHEEL_TEST_PRINTER")
        output = os.environ.get("LOTUSWHEEL_TEST_PRINT_OUTPUT")
        if not queue or not output:
            self.fail("No print queue to test with: run scripts/print-queue OUTPUT.pdf and set "
                      "LOTUSWHEEL_TEST_PRINTER to the queue it prints and "
                      "LOTUSWHEEL_TEST_PRINT_OUTPUT to OUTPUT.pdf (scripts/test does both)")
        state = subprocess.run(["lpstat", "-a", queue], capture_output=True, text=True,
                               timeout=20)
        if "accepting requests" not in state.stdout:
            self.fail(f"The print queue {queue} does not take jobs ({state.stderr.strip()}): is "
                      "cupsd running? Start it with scripts/print-queue")
        return queue, output

    def test_print_sends_the_document_to_the_default_printer(self):
        queue, output = self.print_queue()
        # The queue is this program's default printer, whatever the machine's default is.
        process = self.launch(PRINTER=queue)
        window, asked = self.open_document()
        # The print library is loaded when Print is pressed, not before.
        self.assertNotIn("libcups.so.2", self.libraries_of(process))
        # The output file is shared by every job on the queue; should another job land between
        # ours and the reading, print again.
        for attempt in range(3):
            before = jobs(queue, "all")
            a11y.press(self.ui.control(window, "push button", "Print"))
            new = a11y.eventually(lambda: jobs(queue, "all") - before, "a job on the queue", 30)
            mine = max(new)
            a11y.eventually(lambda: mine in jobs(queue, "completed"), f"job {mine} printed", 60)
            if len(new) > 1 or max(jobs(queue, "all")) != mine:
                continue
            printed = subprocess.run(["pdftotext", "-layout", output, "-"], capture_output=True,
                                     text=True, timeout=60)
            if max(jobs(queue, "all")) == mine:
                break
        else:
            self.fail(f"other jobs kept printing on {queue}; the output could not be told apart")
        self.assertIn("libcups.so.2", self.libraries_of(process))
        self.assertEqual(printed.returncode, 0, f"pdftotext {output}: {printed.stderr}")
        page = os.path.join(journey.SHOTS, self.id().split(".")[-1] + "-printed-page")
        subprocess.run(["pdftoppm", "-png", "-r", "40", "-f", "1", "-l", "1", "-singlefile",
                        output, page], timeout=60)
        self.shot("document")
        # No message came up, and the window is still open.
        self.assertEqual(self.window_kinds(), ["document", "result"])

        # The whole document, in its order; no remedy, which only the result view has.
        text = words(printed.stdout)
        self.assertNotIn("To open Root Chakra", text)
        expected = ["Chakras are energy centers", ROOT, STATE_LINE, "Questions-Answers"]
        expected += [line for pair in asked for line in pair]
        position = 0
        for line in expected:
            found = text.find(words(line), position)
            self.assertNotEqual(found, -1, f"{line!r} after position {position} of {text!r}")
            position = found + len(words(line))

    def test_a_silent_print_service_is_reported_while_the_window_answers(self):
        # A print service that takes the connection and never says a word.
        service = socket.socket()
        self.addCleanup(service.close)
        service.bind(("127.0.0.1", 0))
        service.listen(8)
        self.launch(CUPS_SERVER=f"127.0.0.1:{service.getsockname()[1]}")
        window, _ = self.open_document()
        document = self.ui.control(window, "text", "Your chakra result")
        a11y.press(self.ui.control(window, "push button", "Print"))
        pressed = time.monotonic()
        # While the job is being handed over the window goes on answering: every question put
        # to it is answered at once, not when the print service gives up.
        slowest, answers = 0.0, 0
        while time.monotonic() - pressed < 2.5:
            asked = time.monotonic()
            self.assertIn(STATE_LINE, a11y.text(document))
            slowest = max(slowest, time.monotonic() - asked)
            answers += 1
        self.assertLess(slowest, 1.0)
        self.assertGreaterEqual(answers, 3)
        box, text = self.message(timeout=10)
        reported = time.monotonic() - pressed
        self.shot("silent-print-service")
        self.assertIn("the print service cannot be reached", text)
        self.assertLess(reported, 5.0)
        service.settimeout(0)
        self.assertTrue(service.accept(), "the program never reached the print service")


if __name__ == "__main__":
    journey.main()
