"""Which window system the real program picks when nobody chose one: Wayland where Qt's Wayland
plugin (the qt6-wayland package) is installed, X11 (as XWayland gives it) where it is not, and a
one-line reason with exit status 1 where neither can be used. Whether the program talked Wayland
is read from libwayland's own protocol log (WAYLAND_DEBUG); the plugin is hidden for one process
by mounting a folder that holds only the X11 plugin over Qt's platform plugins."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness import MAIN_WINDOW, Display, Weston, stop

BINARY, SHOTS = sys.argv[1], sys.argv[2]
PLATFORMS = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms"


def can_hide_plugins():
    try:
        return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                              capture_output=True, timeout=10).returncode == 0
    except OSError:
        return False


class PlatformChoice(unittest.TestCase):
    def setUp(self):
        self.x = Display(BINARY, SHOTS)
        # Weston's socket goes into the runtime folder the test runner gave this test.
        self.wayland = Weston(BINARY, SHOTS)
        self.env = dict(self.x.env, WAYLAND_DISPLAY=self.wayland.socket,
                        XDG_RUNTIME_DIR=self.wayland.runtime, WAYLAND_DEBUG="client")
        self.env.pop("QT_QPA_PLATFORM")
        self.only_x11 = tempfile.mkdtemp(prefix="lotuswheel-platforms-")
        # A copy: a link would lead back into the folder it hides.
        shutil.copy(os.path.join(PLATFORMS, "libqxcb.so"), self.only_x11)
        self.processes = []

    def tearDown(self):
        stop(*self.processes)
        self.wayland.close()
        self.x.close()
        shutil.rmtree(self.only_x11)
        for process in self.processes:
            process.log.close()

    def start(self, without_wayland_plugin, **changes):
        env = dict(self.env, **changes)
        env = {k: v for k, v in env.items() if v is not None}
        command = [BINARY]
        if without_wayland_plugin:
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                       f'mount --bind "{self.only_x11}" "{PLATFORMS}" && exec "$0"', BINARY]
        log = tempfile.TemporaryFile()
        process = subprocess.Popen(command, env=env, cwd=self.x.work, stdout=subprocess.DEVNULL,
                                   stderr=log)
        process.log = log
        self.processes.append(process)
        return process

    @staticmethod
    def said(process):
        process.log.seek(0)
        return process.log.read().decode(errors="replace")

    def assert_wayland_window(self, process):
        deadline = time.monotonic() + 20
        while 'set_title("Lotuswheel v' not in self.said(process):
            self.assertIsNone(process.poll(), self.said(process)[-2000:])
            self.assertLess(time.monotonic(), deadline, "no Wayland window within 20 s")
            time.sleep(0.1)

    def test_with_the_plugin_it_runs_on_wayland(self):
        process = self.start(False)
        self.assert_wayland_window(process)
        self.assertEqual(self.x.windows(MAIN_WINDOW), [])

    @unittest.skipUnless(can_hide_plugins(), "needs a private mount namespace (root)")
    def test_without_the_plugin_it_falls_back_to_x11(self):
        process = self.start(True)
        self.x.wait_for_windows(MAIN_WINDOW)
        self.assertIsNone(process.poll())
        # Not a word of Wayland, neither its protocol nor a plugin Qt failed to find: the program
        # went straight to X11.
        self.assertNotIn("wayland", self.said(process).lower())

    @unittest.skipUnless(can_hide_plugins(), "needs a private mount namespace (root)")
    def test_without_the_plugin_or_an_x_display_it_says_what_is_missing(self):
        process = self.start(True, DISPLAY=None)
        self.assertEqual(process.wait(timeout=20), 1)
        said = self.said(process)
        self.assertEqual(said.count("\n"), 1, said)
        self.assertIn("the qt6-wayland package is not installed", said)

    def test_with_no_display_at_all_it_says_so(self):
        process = self.start(False, DISPLAY=None, WAYLAND_DISPLAY=None)
        self.assertEqual(process.wait(timeout=20), 1)
        said = self.said(process)
        self.assertEqual(said.count("\n"), 1, said)
        self.assertIn("no display to open a window on", said)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
