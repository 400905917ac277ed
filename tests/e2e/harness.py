"""Shared pieces of the end-to-end tests: a private X server, the program
under test, and the X11 queries that observe its windows."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

TOOLS = os.environ.get("MIREL_E2E_TOOLS", "")


class Xvfb:
    """An X server of the test's own, on a display number it picks itself."""

    def __init__(self, size="1280x1024x24"):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


class Program:
    """The program under test, with its own home folders so that no test
    touches the user's profile."""

    def __init__(self, exe, xvfb, *args, **env):
        self.home = tempfile.TemporaryDirectory(prefix="mirel-e2e-")
        h = self.home.name
        base = dict(HOME=h, XDG_DATA_HOME=h + "/data", XDG_CACHE_HOME=h + "/cache",
                    XDG_CONFIG_HOME=h + "/config", XDG_DOWNLOAD_DIR=h + "/Downloads")
        base.update(env)
        # GLib finds the download folder through the user-dirs file.
        os.makedirs(h + "/config", exist_ok=True)
        with open(h + "/config/user-dirs.dirs", "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        self.downloads = h + "/Downloads"
        self.env = xvfb.env(**base)
        self.display = xvfb.display
        self.proc = subprocess.Popen([exe, *args], env=self.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)

    def wait(self, timeout=30):
        out, err = self.proc.communicate(timeout=timeout)
        self.stdout, self.stderr = out, err
        return self.proc.returncode

    def describe(self):
        """What the process left behind, for a failure message."""
        if self.proc.poll() is None:
            return "still running"
        out, err = self.proc.communicate()
        return f"exited with {self.proc.returncode}; stderr: {err[-4000:]}"

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.communicate()
        self.home.cleanup()

    def x(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout

    def find_window(self, name, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return None
            ids = self.x("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(name) + "$").split()
            if ids:
                return ids[0]
            time.sleep(0.05)
        return None

    def geometry(self, wid):
        info = self.x("xwininfo", "-id", wid)
        w = int(re.search(r"Width: (\d+)", info).group(1))
        h = int(re.search(r"Height: (\d+)", info).group(1))
        return w, h

    def min_size(self, wid):
        hints = self.x("xprop", "-id", wid, "WM_NORMAL_HINTS")
        m = re.search(r"program specified minimum size: (\d+) by (\d+)", hints)
        return (int(m.group(1)), int(m.group(2))) if m else None

    def windows(self):
        """Visible top-level windows of this display."""
        return self.x("xdotool", "search", "--onlyvisible", "--name", ".").split()

    def has_icon(self, wid):
        return "_NET_WM_ICON(CARDINAL)" in self.x("xprop", "-id", wid, "_NET_WM_ICON")

    def close_window(self, wid):
        subprocess.run([os.path.join(TOOLS, "x11_close"), wid], env=self.env, check=True)

    def screenshot(self, wid, path):
        subprocess.run(["import", "-window", wid, path], env=self.env, check=True)


class XTestCase(unittest.TestCase):
    """A test case with one X server for all of its tests."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.close()

    def start(self, exe, **env):
        p = Program(exe, self.xvfb, **env)
        self.addCleanup(p.kill)
        return p
