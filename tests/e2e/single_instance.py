"""The single-instance guard and the end of the program, on the real binary."""

import os
import sys
import time
import unittest

from harness import MAIN_WINDOW, MESSAGE_BOX, Display, stop, wait_exit

BINARY, SHOTS = sys.argv[1], sys.argv[2]


class SingleInstance(unittest.TestCase):
    def setUp(self):
        self.x = Display(BINARY, SHOTS)
        self.processes = []

    def tearDown(self):
        stop(*self.processes)
        self.x.close()

    def start(self):
        process = self.x.start()
        self.processes.append(process)
        return process

    def test_second_copy_shows_the_message_and_ends(self):
        first = self.start()
        [main] = self.x.wait_for_windows(MAIN_WINDOW)
        second = self.start()
        [box] = self.x.wait_for_windows(MESSAGE_BOX)
        self.x.screenshot("second-copy-message")
        self.x.key(box, "Return")
        self.assertEqual(wait_exit(second), 0)
        self.assertIsNone(first.poll())
        self.assertEqual(self.x.windows(MAIN_WINDOW), [main])

    def test_killed_copy_does_not_block_the_next(self):
        first = self.start()
        self.x.wait_for_windows(MAIN_WINDOW)
        first.kill()
        first.wait()
        self.x.wait_until_gone(MAIN_WINDOW)
        self.start()
        self.x.wait_for_windows(MAIN_WINDOW)
        self.assertEqual(self.x.windows(MESSAGE_BOX), [])

    def leave_stale_lock(self, content, days_old=False):
        """A lock file as a crash or a power loss leaves it: nobody holds it any more."""
        path = os.path.join(self.x.runtime, "lotuswheel.lock")
        with open(path, "wb") as lock:
            lock.write(content)
        if days_old:
            old = time.time() - 3 * 24 * 3600
            os.utime(path, (old, old))

    def start_together_and_count(self, round_):
        """Starts three copies at once and checks that exactly one of them runs."""
        copies = [self.start() for _ in range(3)]
        # A copy the X server turned away never reached the guard; it is started again.
        time.sleep(1)
        for i, copy in enumerate(copies):
            if self.x.turned_away(copy):
                copies[i] = self.start()
        self.x.wait_for_windows(MAIN_WINDOW)
        boxes = self.x.wait_for_windows(MESSAGE_BOX, count=2)
        time.sleep(0.5)
        self.assertEqual(len(self.x.windows(MAIN_WINDOW)), 1, f"round {round_}")
        self.assertEqual(len(boxes), 2)
        deadline = time.monotonic() + 15
        while sum(p.poll() is None for p in copies) > 1 and time.monotonic() < deadline:
            for box in self.x.windows(MESSAGE_BOX)[:1]:
                self.x.key(box, "Return")
            time.sleep(0.3)
        self.assertEqual(sum(p.poll() is None for p in copies), 1, f"round {round_}")
        self.assertEqual(sorted(p.returncode for p in copies if p.poll() is not None), [0, 0])
        stop(*copies)
        self.x.wait_until_gone(MAIN_WINDOW)

    def test_copies_started_together_leave_exactly_one(self):
        for round_ in range(3):
            self.start_together_and_count(round_)

    def test_copies_started_together_on_a_stale_lock_leave_exactly_one(self):
        for round_, content in enumerate([b"", b"\xfe\x00garbled\xff", b"12\nlotuswheel\n"]):
            self.leave_stale_lock(content, days_old=round_ == 2)
            self.start_together_and_count(round_)

    def test_stale_lock_does_not_keep_the_user_out(self):
        for kind, content in [("empty", b""), ("garbled", b"\x00\xff\x13\n\xfe")]:
            with self.subTest(kind):
                self.leave_stale_lock(content)
                app = self.start()
                self.x.wait_for_windows(MAIN_WINDOW)
                self.assertEqual(self.x.windows(MESSAGE_BOX), [])
                stop(app)
                self.x.wait_until_gone(MAIN_WINDOW)

    def test_exit_and_farewell_end_the_process_and_free_the_lock(self):
        app = self.start()
        [main] = self.x.wait_for_windows(MAIN_WINDOW)
        self.x.key(main, "alt+f")
        time.sleep(0.3)
        self.x.key(main, "e")
        # Only the farewell form is left; its exit button has the focus.
        [farewell] = self.x.wait_for_windows(MAIN_WINDOW)
        self.assertNotEqual(farewell, main)
        self.x.screenshot("farewell")
        self.x.key(farewell, "space")
        self.assertEqual(wait_exit(app), 0)
        self.assertFalse([f for f in os.listdir(self.x.runtime) if f.endswith(".lock")])
        self.start()
        self.x.wait_for_windows(MAIN_WINDOW)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])
