"""Reads and drives the running program through its accessibility interface (AT-SPI), the way a
screen reader sees it: windows and controls are found by role and accessible name, texts and
states are read back from the live program.

A script that uses this module calls run_on_private_bus() before anything else, so that it
talks to an accessibility registry of its own and never to a desktop session's."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PRIVATE_BUS_MARK = "LOTUSWHEEL_E2E_PRIVATE_BUS"


def run_on_private_bus():
    """Runs this script again inside a D-Bus session of its own, unless it already is, and
    ends with its exit status. The accessibility bus puts its socket in XDG_RUNTIME_DIR (else
    in the home folder, shared with every other run), so it gets a runtime folder of its own
    too, and journeys can run side by side."""
    if os.environ.get(PRIVATE_BUS_MARK) == "1":
        return
    runtime = tempfile.mkdtemp(prefix="lotuswheel-e2e-bus-")
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, **{PRIVATE_BUS_MARK: "1"})
        status = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv],
                                env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(status)


def accessible_env(env):
    """What the program needs to show itself to AT-SPI: the bridge on, and the X11 platform
    (the offscreen platform has no bridge)."""
    return dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")


# pyatspi connects to the bus when it is imported, so it is imported on first use only.
_pyatspi = None


def pyatspi():
    global _pyatspi
    if _pyatspi is None:
        import pyatspi as module
        _pyatspi = module
    return _pyatspi


def eventually(probe, what, timeout=15):
    """Calls probe until it returns something true and returns that; the program answers
    asynchronously (a button's click follows its Press action by a short animation)."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
            if last:
                return last
        except Exception as error:  # a node that went away while it was being read
            last = error
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not so within {timeout} s (last seen: {last!r})")
        time.sleep(0.05)


def role(node):
    return node.getRoleName()


def name(node):
    return node.name or ""


def states(node):
    at = pyatspi()
    return {at.stateToString(s) for s in node.getState().getStates()}


def showing(node):
    return "showing" in states(node)


def text(node):
    """The whole text of a text control."""
    content = node.queryText()
    return content.getText(0, content.characterCount)


def walk(node):
    """The node and all its descendants, depth first in the order the program gives them."""
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def matches(node, role_=None, name_=None):
    if role_ is not None and role(node) != role_:
        return False
    if name_ is None:
        return True
    if isinstance(name_, re.Pattern):
        return bool(name_.fullmatch(name(node)))
    return name(node) == name_


def find_all(root, role_=None, name_=None, only_showing=True):
    return [node for node in walk(root)
            if matches(node, role_, name_) and (not only_showing or showing(node))]


def press(node):
    """Runs the control's main action (Press for buttons, Toggle for check and option boxes).
    A button's click comes a moment later, so a button that opens a modal window returns at
    once; a menu item's action runs before the call returns, so a menu item that opens a
    modal window would hold the call until that window closes: open those with keys."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for wanted in ("Press", "Toggle", "Click", "ShowMenu"):
        if wanted in names:
            actions.doAction(names.index(wanted))
            return
    raise AssertionError(f"{role(node)} {name(node)!r} has no action to press: {names}")


class Program:
    """The accessible side of one running copy of the program, found by its process id."""

    def __init__(self, process, timeout=20):
        self.process = process
        at = pyatspi()
        desktop = at.Registry.getDesktop(0)

        def application():
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == process.pid:
                    return app
            return None

        self.app = eventually(application, f"the program (pid {process.pid}) on AT-SPI", timeout)

    def fresh(self):
        # Windows come and go; read the tree afresh rather than from the library's cache.
        self.app.clear_cache()
        return self.app

    def windows(self):
        """The program's top-level windows that are on screen."""
        app = self.fresh()
        found = []
        for index in range(app.childCount):
            node = app.getChildAtIndex(index)
            if node is not None and showing(node):
                found.append(node)
        return found

    def window(self, role_=None, name_=None, containing=None, timeout=15):
        """Waits for an on-screen window; containing names a control (role, name) it must hold,
        to tell apart windows that share their caption."""
        def probe():
            for node in self.windows():
                if not matches(node, role_, name_):
                    continue
                if containing and not find_all(node, *containing):
                    continue
                return node
            return None
        what = f"a window {role_ or ''} {name_!r}" + (f" with {containing}" if containing else "")
        return eventually(probe, what, timeout)

    def no_window(self, role_=None, name_=None, containing=None, timeout=15):
        def probe():
            return not any(matches(node, role_, name_) and
                           (not containing or find_all(node, *containing))
                           for node in self.windows())
        eventually(probe, f"window {role_} {name_!r} {containing or ''} gone", timeout)

    @staticmethod
    def control(window, role_, name_, timeout=15):
        def probe():
            found = find_all(window, role_, name_)
            return found[0] if found else None
        return eventually(probe, f"{role_} {name_!r} on screen", timeout)

    @staticmethod
    def wait_name(node, expected, timeout=15):
        """Waits for a label to read expected (a string or a compiled pattern)."""
        def probe():
            node.clear_cache()
            return matches(node, None, expected)
        eventually(probe, f"label reads {expected!r}", timeout)
        return name(node)

    @staticmethod
    def wait_state(node, state, present=True, timeout=15):
        def probe():
            node.clear_cache()
            return (state in states(node)) == present
        eventually(probe, f"{role(node)} {name(node)!r} {'is' if present else 'is not'} {state}",
                   timeout)

    @staticmethod
    def checked_option(window):
        """The caption of the option button that is selected, or None."""
        window.clear_cache()
        chosen = [name(node) for node in find_all(window, "radio button")
                  if "checked" in states(node)]
        return chosen[0] if len(chosen) == 1 else None


class Event:
    """One AT-SPI event as a screen reader meets it: its type, and what its source says of
    itself at that moment (read afresh, as a screen reader reads the object back)."""

    def __init__(self, event):
        self.type = event.type
        self.detail1 = event.detail1
        source = event.source
        try:
            source.clear_cache()
            self.role = role(source)
            self.name = name(source)
            self.description = source.description or ""
            self.focused = "focused" in states(source)
        except Exception as error:  # a source that went away before it was read
            self.role = self.name = self.description = f"<gone: {error}>"
            self.focused = False

    def __repr__(self):
        return (f"{self.type}({self.detail1}) {self.role} {self.name!r}"
                f"{' focused' if self.focused else ''} {self.description!r}")


class Events:
    """Listens for AT-SPI events of the given types and keeps them in order, as a screen reader
    would receive them. Events arrive only while the listener is pumped: wait_for and clear
    pump the queue and GLib's main loop."""

    def __init__(self, *types):
        self.types = types
        self.seen = []
        pyatspi().Registry.registerEventListener(self._record, *types)
        # The program learns of a new listener from the registry, a moment later.
        self.settle(0.5)

    def close(self):
        pyatspi().Registry.deregisterEventListener(self._record, *self.types)

    def _record(self, event):
        self.seen.append(Event(event))

    @staticmethod
    def _pump():
        from gi.repository import GLib
        pyatspi().Registry.pumpQueuedEvents()
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def settle(self, seconds):
        """Pumps for a while, to take in whatever is on its way."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._pump()
            time.sleep(0.02)

    def clear(self):
        self.settle(0.3)
        self.seen.clear()

    def wait_for(self, probe, what, timeout=10):
        """Pumps until probe(events seen so far) returns something true, and returns that."""
        deadline = time.monotonic() + timeout
        while True:
            self._pump()
            found = probe(self.seen)
            if found:
                return found
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: not within {timeout} s; events seen:\n  " +
                                     "\n  ".join(map(repr, self.seen)))
            time.sleep(0.02)
