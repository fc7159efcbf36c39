"""Runs the real lotuswheel binary on a virtual X display of its own and drives it with
xdotool, as a user at a keyboard would."""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

# The version comes from the build (CMake's project version); the caption shows major.minor.
VERSION = os.environ["LOTUSWHEEL_VERSION"]
CAPTION = "Lotuswheel v" + ".".join(VERSION.split(".")[:2])
MAIN_WINDOW = "^" + re.escape(CAPTION) + "$"
MESSAGE_BOX = r"^Lotuswheel$"


class Display:
    """An Xvfb display with its own runtime, configuration and home folders; screen is its
    size in device pixels, "WIDTHxHEIGHT"."""

    def __init__(self, binary, shots_dir, screen="1280x1024"):
        self.binary = binary
        self.shots_dir = shots_dir
        os.makedirs(shots_dir, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="lotuswheel-e2e-")
        self.runtime = os.path.join(self.work, "runtime")
        self.config = os.path.join(self.work, "config")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(self.config)
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{screen}x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=os.path.join(self.work, "data"),
                        XDG_CACHE_HOME=os.path.join(self.work, "cache"), HOME=self.work,
                        QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, **extra_env):
        # Started in the scratch folder, so that nothing it might write lands in the sources.
        # What it says on stderr is kept, to tell a copy the X server turned away.
        self.started = getattr(self, "started", 0) + 1
        log = open(os.path.join(self.work, f"stderr-{self.started}.log"), "w+b")
        process = subprocess.Popen([self.binary], env=dict(self.env, **extra_env), cwd=self.work,
                                   stdout=subprocess.DEVNULL, stderr=log)
        process.stderr_log = log
        return process

    def turned_away(self, process):
        """True when the process ended because the X server closed its connection unanswered,
        which Xvfb does now and then when several clients connect at the same moment."""
        if process.poll() in (None, 0):
            return False
        process.stderr_log.seek(0)
        return b"could not connect to display" in process.stderr_log.read()

    def xdotool(self, *args, timeout=20):
        for _ in range(5):
            result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                    text=True, timeout=timeout)
            # One the X server turned away did nothing, so it is safe to run again.
            if "Can't open display" not in result.stderr:
                break
        return result.stdout.split()

    def windows(self, name_pattern):
        return self.xdotool("search", "--onlyvisible", "--name", name_pattern)

    def wait_for_windows(self, name_pattern, count=1, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.windows(name_pattern)
            if len(found) >= count:
                return found
            time.sleep(0.1)
        shot = self.screenshot("timeout")
        raise AssertionError(f"no window matching {name_pattern!r} within {timeout} s; see {shot}")

    def wait_until_gone(self, name_pattern, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.windows(name_pattern):
                return
            time.sleep(0.1)
        raise AssertionError(f"a window matching {name_pattern!r} is still there")

    def key(self, window, *keys):
        self.xdotool("windowfocus", "--sync", window)
        time.sleep(0.2)
        self.xdotool("key", "--clearmodifiers", *keys)

    def screenshot(self, name, window="root"):
        path = os.path.join(self.shots_dir, name + ".png")
        subprocess.run(["import", "-window", window, path], env=self.env, check=True, timeout=20)
        return path

    def close_window(self, window):
        """Asks a window to close as its close box does: a window manager sends the window
        WM_DELETE_WINDOW, and there is no window manager here, so the test sends it."""
        send_delete_window(self.display, int(window))


class Weston:
    """A Wayland compositor (weston) with the same runtime, configuration and home folders as
    Display gives; the program gets no X display at all. Headless by default; given an X
    display (a Display), weston shows its output in a window there instead, and keys sent to
    that window (key()) reach the focused Wayland window as a keyboard's would, which the
    headless compositor has no way to do. The compositor's socket lies in the caller's
    XDG_RUNTIME_DIR (the private D-Bus session's), where the program looks for it."""

    def __init__(self, binary, shots_dir, on_x=None):
        self.on_x = on_x
        self.binary = binary
        self.shots_dir = shots_dir
        os.makedirs(shots_dir, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix="lotuswheel-wayland-")
        self.runtime = os.environ["XDG_RUNTIME_DIR"]
        self.config = os.path.join(self.work, "config")
        os.makedirs(self.config)
        self.socket = f"lotuswheel-{os.getpid()}"
        self.log = open(os.path.join(self.work, "weston.log"), "w+b")
        backend = "x11-backend.so" if on_x else "headless-backend.so"
        self.weston = subprocess.Popen(
            ["weston", f"--backend={backend}", f"--socket={self.socket}", "--idle-time=0",
             "--width=1280", "--height=1024"],
            env=dict(on_x.env, XDG_RUNTIME_DIR=self.runtime) if on_x else None,
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(self.runtime, self.socket)):
            if self.weston.poll() is not None or time.monotonic() > deadline:
                self.weston.kill()
                self.weston.wait()
                self.log.seek(0)
                raise AssertionError("weston did not start: " + self.log.read().decode())
            time.sleep(0.05)
        if on_x:
            # weston's window takes the X keyboard once, now, before any Wayland window exists, so
            # that sending a key later is not also a focus change: weston hands its keyboard out
            # again whenever its X window gains focus, which would race with the newest window.
            [self.x_window] = on_x.xdotool("search", "--sync", "--onlyvisible", "--class", "Weston")
            on_x.xdotool("windowfocus", "--sync", self.x_window)
        self.env = dict(os.environ, WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                        XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=os.path.join(self.work, "data"),
                        XDG_CACHE_HOME=os.path.join(self.work, "cache"), HOME=self.work)
        self.env.pop("DISPLAY", None)

    def close(self):
        self.weston.terminate()
        self.weston.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def key(self, *keys):
        """Types keys into weston's window on the X display, for the focused Wayland window."""
        self.on_x.key(self.x_window, *keys)

    # A copy of the program, started as on the X display.
    start = Display.start


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise AssertionError(f"cannot open the display {display_name}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(display, window, False, 0, ctypes.byref(event))
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def wait_exit(process, timeout=20):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait()
        raise AssertionError("the process did not end")


def stop(*processes):
    for process in processes:
        if process.poll() is None:
            process.kill()
            process.wait()
