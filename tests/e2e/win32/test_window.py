"""The Windows program under Wine on a private X server: its window, then
the missing-runtime dialog, and the exit code after the dialog."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "unit", "win32"))
from harness import Xvfb  # noqa: E402
from make_icon_fixtures import decode_png  # noqa: E402

EXE = os.environ["MIREL_EXE"]
PROBE = os.environ["MIREL_PROBE"]
ICON_PNG32 = os.environ["MIREL_ICON_PNG32"]
ICON_PNG48 = os.environ["MIREL_ICON_PNG48"]
SCREENSHOT = os.environ.get("MIREL_SCREENSHOT")  # where to save the dialog over the window, if set

DOWNLOAD = "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
DIALOG_TEXT = ("Could not find the WebView2 Runtime.\\n\\nMake sure it is installed or download it from "
               f'<A href="{DOWNLOAD}">{DOWNLOAD}</A>\\n\\n'
               "You may have it installed on another user account, but it is not available for this one.\\n")
IDENTIFIER = "de.velqoran.mirelauth.desktop"


def wait_for(what, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = what()
        if value:
            return value
        time.sleep(0.2)
    return None


class WindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Tall enough for the window at 150 %.
        cls.xvfb = Xvfb("1600x1600x24")
        cls.prefix = tempfile.mkdtemp(prefix="mirel-wine-")
        cls.env = cls.xvfb.env(WINEPREFIX=cls.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineboot", "-i"], env=cls.env, check=True, capture_output=True, timeout=300)
        # Wine draws the Win32 frames itself (there is no window manager), so
        # captions and borders are those of the program's window styles.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"],
                       env=cls.env, check=True, capture_output=True, timeout=120)
        # The user's browser: a stand-in that records the address it is given.
        cls.opened = os.path.join(cls.prefix, "opened-addresses")
        browser = os.path.join(cls.prefix, "browser.sh")
        with open(browser, "w") as f:
            f.write(f'#!/bin/sh\necho "$@" >> "{cls.opened}"\n')
        os.chmod(browser, 0o755)
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/d", browser, "/f"],
                       env=cls.env, check=True, capture_output=True, timeout=120)
        subprocess.run(["wineserver", "-w"], env=cls.env, timeout=120)
        local = glob.glob(os.path.join(cls.prefix, "drive_c", "users", "*", "AppData", "Local"))
        local = [p for p in local if os.sep + "Public" + os.sep not in p]
        assert len(local) == 1, local
        cls.data_folder = os.path.join(local[0], IDENTIFIER)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        cls.xvfb.close()
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def start(self):
        p = subprocess.Popen(["wine", EXE], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            if p.poll() is None:
                p.kill()
                p.wait()
        self.addCleanup(stop)
        return p

    def probe(self, *args):
        # A file, not a pipe: Wine's own background processes, when this call
        # starts them, inherit the output and would hold a pipe open.
        with tempfile.TemporaryFile("w+") as out:
            r = subprocess.run(["wine", PROBE, *args], env=self.env, stdout=out, stderr=subprocess.DEVNULL, timeout=60)
            out.seek(0)
            text = out.read()
        if r.returncode != 0:
            return None
        found = {}
        for line in text.splitlines():
            key, _, value = line.partition("=")
            found.setdefault(key, []).append(value)
        return found

    def x_window(self, name):
        r = subprocess.run(["xdotool", "search", "--name", f"^{name}$"], env=self.env, capture_output=True, text=True)
        return r.stdout.split()[0] if r.stdout.split() else None

    def net_wm_icons(self, wid):
        """{(width, height): [ARGB, ...]} of the window's _NET_WM_ICON."""
        out = subprocess.run(["xprop", "-id", wid, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], env=self.env,
                             capture_output=True, text=True).stdout
        values = [int(v) for v in out.partition("=")[2].replace(",", " ").split()]
        icons, i = {}, 0
        while i + 2 <= len(values):
            w, h = values[i], values[i + 1]
            icons[(w, h)] = values[i + 2:i + 2 + w * h]
            i += 2 + w * h
        return icons

    def expected_icon(self, path):
        _, _, rgba = decode_png(path)
        return [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                for i in range(0, len(rgba), 4)]

    def set_dpi(self, dpi):
        """The system's DPI for programs started from now on."""
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env=self.env, check=True, capture_output=True, timeout=120)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)

    def dismiss(self, p, dialog):
        left, top, right, bottom = map(int, dialog["ok_button"][0].split(","))
        subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"],
                       env=self.env, check=True)
        self.assertEqual(p.wait(60), 101)

    def test_window_then_missing_runtime_dialog_then_101(self):
        shutil.rmtree(self.data_folder, ignore_errors=True)
        p = self.start()

        window = wait_for(lambda: self.probe("window", "Mirel Auth"))
        self.assertIsNotNone(window, "no window titled Mirel Auth")
        self.assertEqual(window["class"], ["Window Class"])
        self.assertEqual(window["dpi"], ["96"])
        self.assertEqual(window["client"], ["480x820"])
        self.assertEqual(window["visible"], ["1"])

        # The icon as the desktop receives it: the 32 pixel image, unchanged.
        wid = self.x_window("Mirel Auth")
        self.assertIsNotNone(wid)
        icons = self.net_wm_icons(wid)
        self.assertIn((32, 32), icons)
        self.assertEqual(icons[(32, 32)], self.expected_icon(ICON_PNG32))

        dialog = wait_for(lambda: self.probe("dialog", "Error"))
        self.assertIsNotNone(dialog, "no missing-runtime dialog")
        self.assertEqual(dialog["owner"], ["0"])
        controls = dialog["control"]
        self.assertIn("SysLink|" + DIALOG_TEXT, controls, "the text, with the download page as its link")
        buttons = [c for c in controls if c.startswith("Button|")]
        self.assertEqual(buttons, ["Button|OK"], "one OK button")
        self.assertEqual(dialog["icon_control"], ["1"], "the icon")
        self.assertTrue(os.path.isdir(self.data_folder), "the data folder is created before the runtime check")
        self.assertIsNone(p.poll(), "the program waits for the dialog")

        if SCREENSHOT:
            _, _, ok_right, ok_bottom = map(int, dialog["ok_button"][0].split(","))
            crop = f"{ok_right + 24}x{max(ok_bottom + 24, 860)}+0+0"
            subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", SCREENSHOT], env=self.env, check=True)

        # The window stays usable behind the dialog and keeps its minimum size.
        self.assertEqual(self.probe("resize", "Mirel Auth", "100", "100")["client"], ["380x560"])

        # The link opens in the user's browser; the dialog stays.
        if os.path.exists(self.opened):
            os.remove(self.opened)
        subprocess.run(["xdotool", "key", "Tab", "Return"], env=self.env, check=True)
        self.assertTrue(wait_for(lambda: os.path.exists(self.opened), 30), "the browser was not started")
        with open(self.opened) as f:
            self.assertEqual(f.read().split(), [DOWNLOAD])
        self.assertIsNotNone(self.probe("dialog", "Error"))
        self.assertIsNone(p.poll())

        self.dismiss(p, dialog)
        self.assertIsNone(self.probe("window", "Mirel Auth"), "the window went with the process")

    def test_at_150_percent_sizes_and_icon_scale(self):
        self.set_dpi(144)
        self.addCleanup(self.set_dpi, 96)
        p = self.start()
        window = wait_for(lambda: self.probe("window", "Mirel Auth"))
        self.assertIsNotNone(window, "no window titled Mirel Auth")
        self.assertEqual(window["dpi"], ["144"])
        self.assertEqual(window["client"], ["720x1230"])
        # The large-icon size is 48 now: that image, unscaled.
        icons = self.net_wm_icons(self.x_window("Mirel Auth"))
        self.assertIn((48, 48), icons)
        self.assertEqual(icons[(48, 48)], self.expected_icon(ICON_PNG48))
        dialog = wait_for(lambda: self.probe("dialog", "Error"))
        self.assertIsNotNone(dialog)
        self.assertEqual(self.probe("resize", "Mirel Auth", "100", "100")["client"], ["570x840"])
        self.dismiss(p, dialog)

    def test_a_file_in_place_of_the_data_folder_ends_with_101_and_no_dialog(self):
        shutil.rmtree(self.data_folder, ignore_errors=True)
        with open(self.data_folder, "w") as f:
            f.write("in the way")
        self.addCleanup(os.remove, self.data_folder)
        p = self.start()
        self.assertEqual(p.wait(120), 101)
        with open(self.data_folder) as f:
            self.assertEqual(f.read(), "in the way")


if __name__ == "__main__":
    unittest.main()
