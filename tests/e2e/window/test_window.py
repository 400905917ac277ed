"""The main window as the user and the window manager meet it."""

import os
import tempfile
import unittest

from harness import XTestCase

EXE = os.environ["MIREL_EXE"]
BAD_URL_EXE = os.environ["MIREL_BAD_URL_EXE"]


class MainWindow(XTestCase):
    def test_size_title_minimum_and_close(self):
        for scale, size, minimum in [("1", (480, 820), (380, 560)), ("2", (960, 1640), (760, 1120))]:
            with self.subTest(scale=scale):
                p = self.start(EXE, GDK_SCALE=scale)
                wid = p.find_window("Mirel Auth")
                self.assertIsNotNone(wid, "no window named Mirel Auth: " + p.describe())
                self.assertEqual(p.geometry(wid), size)
                self.assertEqual(p.min_size(wid), minimum)
                p.close_window(wid)
                self.assertEqual(p.wait(), 0, p.stderr)

    def test_unparsable_service_address_is_fatal_before_any_window(self):
        p = self.start(BAD_URL_EXE)
        self.assertEqual(p.wait(), 101)
        self.assertIn("called `Result::unwrap()` on an `Err` value: ", p.stderr)
        self.assertNotIn("Mirel Auth", p.x("xdotool", "search", "--name", "."))

    def test_profile_folder_that_cannot_be_made_is_fatal(self):
        # A file where the data folder's parent must go.
        blocker = tempfile.NamedTemporaryFile(prefix="mirel-e2e-")
        self.addCleanup(blocker.close)
        p = self.start(EXE, XDG_DATA_HOME=blocker.name)
        self.assertEqual(p.wait(), 101)
        self.assertIn("Failed to setup app: ", p.stderr)

    def test_profile_folders_are_made_on_first_run(self):
        p = self.start(EXE)
        wid = p.find_window("Mirel Auth")
        self.assertIsNotNone(wid)
        home = p.home.name
        self.assertTrue(os.path.isdir(home + "/data/de.velqoran.mirelauth.desktop"))
        self.assertTrue(os.path.isdir(home + "/cache/de.velqoran.mirelauth.desktop"))
        p.close_window(wid)
        self.assertEqual(p.wait(), 0, p.stderr)


if __name__ == "__main__":
    unittest.main()
