"""Starting the program: the first start, and the reminder to look for a newer version that
comes once fifteen calendar days have passed, with the one setting it keeps."""

import os
import re
import subprocess
from datetime import datetime, timedelta

import a11y
import journey
from journey import Journey, MAIN_WINDOW

SHIFT = 85  # each character of the stored key and value is shifted by this much


def encode(text):
    return "".join(chr(ord(ch) + SHIFT) for ch in text)


def decode(text):
    return "".join(chr(ord(ch) - SHIFT) for ch in text)


# The settings file escapes every byte above 0x7F of a key as %XX.
STORED_KEY = "".join(f"%{ord(ch):02X}" for ch in encode("Duration"))


def moment_text(moment):
    """A moment as the program writes it under the C locale: short date and long time."""
    return f"{moment.day} {moment:%b %Y %H:%M:%S}"


def parse_moment(text):
    return datetime.strptime(text, "%d %b %Y %H:%M:%S")


def now():
    return datetime.now().replace(microsecond=0)


def expected_address(variable):
    address = os.environ.get(variable)
    if not address:
        raise AssertionError(f"{variable} is not set: run this test through CTest, which passes "
                             "the addresses the program was built with")
    return address


class StartAndReminder(Journey):
    def setting_file(self):
        return os.path.join(self.x.config, "lotuswheel.conf")

    def stored(self):
        """The [Settings] section of the settings file as raw key and value texts. The file is
        read as bytes and split at LF only: a shifted digit is U+0085, which some readers take
        for a line break."""
        with open(self.setting_file(), "rb") as file:
            raw = file.read()
        self.assertNotIn(b"Duration", raw, "the key is stored encoded, never as the plain word")
        section, values = None, {}
        for line in raw.split(b"\n"):
            line = line.decode("utf-8")
            if line.startswith("["):
                section = line
            elif "=" in line and section == "[Settings]":
                key, value = line.split("=", 1)
                values[key] = value
        return values

    def stored_moment(self):
        values = self.stored()
        self.assertEqual(list(values), [STORED_KEY])
        return parse_moment(decode(values[STORED_KEY]))

    def store_moment(self, moment):
        with open(self.setting_file(), "wb") as file:
            file.write(f"[Settings]\n{STORED_KEY}={encode(moment_text(moment))}\n".encode())

    def browser_addresses(self):
        if not os.path.exists(self.browser_log):
            return []
        with open(self.browser_log) as log:
            return log.read().split()

    def test_first_start_shows_the_form_and_stores_the_moment(self):
        self.assertFalse(os.path.exists(self.setting_file()))
        before = now()
        self.launch()
        self.selection_form()
        after = now()
        # No reminder: had one come, the form could not be there before it was answered.
        self.assertEqual(self.window_kinds(), ["selection"])
        self.shot("selection")
        # The window carries the program's icon, from the menu size up.
        icon = subprocess.run(["xprop", "-id", self.x_window(), "_NET_WM_ICON"],
                              env=self.x.env, capture_output=True, text=True).stdout
        sizes = {int(size) for size in re.findall(r"Icon \((\d+) x \1\)", icon)}
        self.assertLessEqual({16, 32, 48, 64}, sizes)
        self.assertTrue(before <= self.stored_moment() <= after,
                        f"{self.stored_moment()} is not the start-up moment")
        self.assertEqual(self.browser_addresses(), [])

    def reminder_after_fifteen_days(self, answer):
        self.store_moment(now() - timedelta(days=15))
        self.launch()
        box, text = self.message()
        # The reminder comes before any window of the program.
        self.assertEqual(self.window_kinds(), ["message"])
        self.assertEqual(self.x.windows(MAIN_WINDOW), [])
        self.assertIn("download page", text)
        yes = self.ui.control(box, "push button", "Yes")
        self.ui.control(box, "push button", "No")
        self.assertIn("focused", a11y.states(yes), "Yes is the default answer")
        self.shot("reminder")
        answered = now()
        a11y.press(self.ui.control(box, "push button", answer))
        self.selection_form()
        self.assertEqual(self.window_kinds(), ["selection"])
        # Either answer starts the next fifteen days from now.
        self.assertTrue(answered <= self.stored_moment() <= now())

    def test_reminder_after_fifteen_days_yes_opens_the_download_page(self):
        self.reminder_after_fifteen_days("Yes")
        download = expected_address("LOTUSWHEEL_URL_DOWNLOAD")
        a11y.eventually(lambda: self.browser_addresses() == [download],
                        f"the browser was asked for {download} once")

    def test_reminder_after_fifteen_days_no_opens_nothing(self):
        self.reminder_after_fifteen_days("No")
        # The browser is started without waiting for it; to know that nothing was asked of it,
        # ask it for the help page now and see that this is all it was ever asked.
        self.x.key(self.x_window(), "alt+h")
        a11y.eventually(lambda: any(a11y.name(n) == "Online Help" for n in
                                    a11y.find_all(self.ui.fresh(), "menu item")),
                        "the Help menu is open")
        self.x.xdotool("key", "o")
        help_page = expected_address("LOTUSWHEEL_URL_ONLINE_HELP")
        a11y.eventually(lambda: self.browser_addresses(), "the browser was asked for a page")
        self.assertEqual(self.browser_addresses(), [help_page])


if __name__ == "__main__":
    journey.main()
