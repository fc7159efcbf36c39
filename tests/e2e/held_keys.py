"""A key held down on the question wizard is one key: each hold of Enter or Space moves on by
exactly one question, however the X server's repeats reach the program.

The X server repeats a held key as pairs of a release and a press; the program must not take
them for presses of their own even when it reads them one by one (a busy machine). The number
of holds comes from HELD_KEYS_HOLDS (5 unless set); scripts/held-keys runs many more beside
busy processes."""

import os
import time

import a11y
import journey
from journey import Journey

HOLDS = int(os.environ.get("HELD_KEYS_HOLDS", "5"))
# Three chakras: 24 questions, room for 20 holds and the check after the last.
TICKED = ["Root Chakra (Muladhara)", "Heart Chakra (Anahata)", "Crown Chakra (Sahasrara)"]


class HeldKeys(Journey):
    def test_each_hold_moves_on_by_one_question(self):
        self.assertLess(HOLDS, 8 * len(TICKED))
        self.launch()
        wizard = self.start_test(*TICKED)
        counter = self.counter(wizard)
        total = 8 * len(TICKED)
        self.ui.wait_name(counter, f"Question No. 1 of {total}")
        self.x.xdotool("windowfocus", "--sync", self.x_window())
        time.sleep(0.2)
        moves = []
        for hold in range(HOLDS):
            # Enter presses Next on its press, Space on its release: both are held in turn.
            key = "Return" if hold % 2 == 0 else "space"
            self.x.xdotool("keydown", key)
            time.sleep(1)
            self.x.xdotool("keyup", key)
            # Let every repeat already sent arrive before reading where the wizard stands.
            time.sleep(0.5)
            counter.clear_cache()
            number = int(a11y.name(counter).split()[2])
            moves.append(number - 1 - sum(moves))
            print(f"hold {hold + 1} ({key}): question {number}", flush=True)
        self.assertEqual(moves, [1] * HOLDS, "questions moved on by each hold")
        # Nothing answered twice over: the questions passed were each answered once, and the
        # wizard is still on screen.
        self.assertEqual(self.window_kinds(), ["wizard"])


if __name__ == "__main__":
    journey.main()
