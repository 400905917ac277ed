"""Start-up time and memory of the program beside a bare GTK + WebKitGTK
window, both loading the same page from a loopback service, on one private X
server and in one run.

    python3 tests/bench/startup/measure.py build/release [runs]

Time: from the process start to the page's load event, as the page reports
it to the service. Memory: resident set of the UI process, and of the UI
process with its engine processes, read once the page has loaded."""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))
from harness import Program, Xvfb  # noqa: E402
from service import Service  # noqa: E402

PAGE = """<!doctype html><title>Service</title><h1>Mirel Auth service</h1>
<script>addEventListener("load", () => fetch("/report/loaded", {method: "POST", body: "{}"}));</script>"""


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def descendants(pid):
    children = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            if ppid == pid:
                children.append(int(entry))
    return children + [d for c in children for d in descendants(c)]


def measure(cmd, xvfb, service):
    service.reset()
    service.page("/", PAGE)
    start = time.monotonic()
    p = Program(cmd[0], xvfb, *cmd[1:])
    if service.wait_report("loaded", 60) is None:
        raise RuntimeError(f"{cmd[0]}: page never loaded")
    elapsed = time.monotonic() - start
    time.sleep(0.5)
    own = rss_kib(p.proc.pid)
    total = own + sum(rss_kib(c) for c in descendants(p.proc.pid))
    p.kill()
    return elapsed, own, total


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    port = int(os.environ.get("MIREL_E2E_PORT", "47615"))
    url = f"http://127.0.0.1:{port}/"
    programs = {
        "mirel-auth (test build, loopback service)": [os.path.join(build, "tests/e2e/service/mirel-auth-e2e")],
        "bare GTK + WebKitGTK window": [os.path.join(build, "tests/bench/startup/bare_window"), url],
    }
    xvfb = Xvfb()
    service = Service(port)
    results = {name: [] for name in programs}
    try:
        for _ in range(runs):  # interleaved, so that both see the same machine
            for name, cmd in programs.items():
                results[name].append(measure(cmd, xvfb, service))
    finally:
        service.close()
        xvfb.close()
    print(f"{runs} runs each, medians")
    print("| program | start to load event | UI process RSS | RSS with engine processes |")
    print("|---|---|---|---|")
    for name, rows in results.items():
        t = statistics.median(r[0] for r in rows)
        own = statistics.median(r[1] for r in rows)
        total = statistics.median(r[2] for r in rows)
        print(f"| {name} | {t * 1000:.0f} ms | {own / 1024:.1f} MiB | {total / 1024:.1f} MiB |")


if __name__ == "__main__":
    main()
