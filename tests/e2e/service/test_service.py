"""The program in the real engine, showing a stand-in for the service on
loopback: the window, the page bridge as pages meet it, local content,
popups and downloads."""

import os
import time
import unittest

from harness import XTestCase
from service import Service

EXE = os.environ["MIREL_E2E_EXE"]
PORT = int(os.environ["MIREL_E2E_PORT"])
PAGES = os.path.join(os.path.dirname(__file__), "pages")
SCREENSHOT = os.environ.get("MIREL_E2E_SCREENSHOT")
FALLBACK = ('<!doctype html>\n<html><head><meta charset="utf-8"><title>Mirel Auth</title></head>\n'
            '<body>Loading Mirel Auth...</body></html>\n')


def read(name):
    with open(os.path.join(PAGES, name)) as f:
        return f.read()


class ServiceInTheWindow(XTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.service = Service(PORT)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()
        super().tearDownClass()

    def setUp(self):
        self.service.reset()
        self.service.file("/probe.js", read("probe.js").encode(), [("Content-Type", "text/javascript")])

    def run_page(self, html, report, headers=()):
        self.service.page("/", html, headers)
        p = self.start(EXE)
        data = self.service.wait_report(report)
        self.assertIsNotNone(data, f"no '{report}' report: " + p.describe())
        return p, data

    def close(self, p):
        wid = p.find_window("Mirel Auth")
        p.close_window(wid)
        self.assertEqual(p.wait(), 0, p.stderr)

    def test_window_loads_the_service_and_closes_with_0(self):
        p, _ = self.run_page(read("index.html"), "bridge")
        self.assertEqual(self.service.requests[0], ("GET", "/"))
        wid = p.find_window("Mirel Auth")
        self.assertIsNotNone(wid)
        self.assertEqual(p.geometry(wid), (480, 820))
        self.assertEqual(p.min_size(wid), (380, 560))
        self.assertTrue(p.has_icon(wid), "no icon on the window")
        if SCREENSHOT:
            time.sleep(0.5)
            p.screenshot(wid, SCREENSHOT)
        self.close(p)

    def test_bridge_from_the_services_page(self):
        p, r = self.run_page(read("index.html"), "bridge")
        self.assertNotIn("crashed", r)
        self.assertIs(r["marker"], True)
        self.assertIs(r["markerAfterAssign"], True)
        self.assertTrue(r["internalsKept"])
        for name, d in r["descriptors"].items():
            self.assertEqual(d, {"writable": False, "configurable": False, "hasSetter": False}, name)
        self.assertTrue(r["ipcFrozen"])
        self.assertEqual(r["ipcMembers"], ["postMessage"])
        self.assertEqual(r["pattern"], "brownfield")
        self.assertTrue(r["patternFrozen"])
        self.assertEqual(r["members"], [])
        self.assertEqual(r["metadata"], {"currentWindow": {"label": "main"}, "currentWebview": {"label": "main"}})
        self.assertEqual(r["eventsUnregister"], "function")
        for command, outcome in r["invoke"].items():
            self.assertEqual(outcome, {"err": f"Command {command} not allowed by ACL"}, command)
        self.assertIn("err", r["channel"])
        self.assertNotIn("not allowed", r["channel"]["err"])
        self.assertEqual(r["warningsAfterInvoke"], 0)

        self.assertTrue(r["keyCaptured"])
        t = r["transport"]
        self.assertEqual((t["options"]["status"], t["options"]["body"]), (200, ""))
        self.assertEqual((t["get"]["status"], t["get"]["body"]), (405, "only POST and OPTIONS are allowed"))
        self.assertEqual(t["get"]["type"], "text/plain")
        self.assertEqual((t["noCallback"]["status"], t["noCallback"]["body"]), (500, "missing Mirel-Callback header"))
        self.assertEqual(t["badCallback"]["status"], 500)
        self.assertIn("numeric string", t["badCallback"]["body"])
        self.assertEqual((t["noKey"]["status"], t["noKey"]["body"]), (500, "missing Mirel-Invoke-Key header"))
        self.assertEqual((t["textPlain"]["status"], t["textPlain"]["body"]),
                         (500, "content type text/plain is not implemented"))
        self.assertEqual(t["badJson"]["status"], 500)
        self.assertIsNone(t["badJson"]["response"])
        self.assertEqual((t["emptyJson"]["status"], t["emptyJson"]["response"], t["emptyJson"]["type"]),
                         (200, "error", "application/json"))
        self.assertEqual(t["emptyJson"]["body"], '"Command plugin:window|title not allowed by ACL"')
        self.assertEqual(r["wrongKey"], "pending")

        for path, answer in r["local"].items():
            kind = "image/svg+xml" if path.endswith(".svg") else "text/html"
            self.assertEqual(answer, {"status": 200, "type": kind, "body": FALLBACK}, path)
        self.assertEqual(r["keyFound"], [])
        self.close(p)

    def test_policy_that_forbids_the_bridge_scheme_falls_back_to_post_message(self):
        html = read("csp.html")
        p, r = self.run_page(html, "csp", [("Content-Security-Policy", "connect-src 'self'")])
        self.assertEqual(r["first"], {"err": "Command plugin:window|title not allowed by ACL"})
        self.assertEqual(r["second"], {"err": "Command plugin:app|version not allowed by ACL"})
        self.assertEqual(len(r["warnings"]), 1, r["warnings"])
        self.close(p)

    def test_local_page_is_local_content(self):
        html = ('<!doctype html><script>location.href = "mirel://localhost/probe.html?report=" + '
                'encodeURIComponent(location.origin);</script>')
        p, r = self.run_page(html, "local")
        self.assertEqual(r["url"].split("?")[0], "mirel://localhost/probe.html")
        self.assertIs(r["marker"], True)
        self.assertEqual(r["greet"], {"err": "Command greet not found"})
        self.assertEqual(r["Plugin:window|title"], {"err": "Command Plugin:window|title not found"})
        self.assertEqual(r["plugin:window|title"], {"err": "Command plugin:window|title not allowed by ACL"})
        self.assertEqual(r["plugin:"], {"err": "Command plugin: not allowed by ACL"})
        fetch = r["plugin:__mirel_channel__|fetch"]
        self.assertIn("err", fetch)
        self.assertNotIn("not allowed", fetch["err"])
        self.close(p)

    def test_popups_open_nothing_and_downloads_land_silently(self):
        self.service.page("/elsewhere", "<!doctype html><title>Elsewhere</title>")
        self.service.file("/file.bin", b"payload bytes",
                          [("Content-Type", "application/octet-stream"),
                           ("Content-Disposition", 'attachment; filename="report.bin"')])
        self.service.page("/", read("popup.html"))
        p = self.start(EXE)
        os.makedirs(p.downloads, exist_ok=True)
        with open(os.path.join(p.downloads, "report.bin"), "wb") as f:
            f.write(b"keep me")
        popup = self.service.wait_report("popup")
        self.assertEqual(popup, {"opened": None, "url": f"http://127.0.0.1:{PORT}/"})
        after = self.service.wait_report("after-download")
        self.assertEqual(after["url"], f"http://127.0.0.1:{PORT}/")
        saved = os.path.join(p.downloads, "report (1).bin")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not os.path.exists(saved):
            time.sleep(0.05)
        time.sleep(0.3)
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), b"payload bytes")
        with open(os.path.join(p.downloads, "report.bin"), "rb") as f:
            self.assertEqual(f.read(), b"keep me")
        self.assertNotIn(("GET", "/elsewhere"), self.service.requests)
        self.assertEqual(len(p.windows()), 1, "a second window appeared")
        self.close(p)


if __name__ == "__main__":
    unittest.main()
