"""A stand-in for the authentication service on loopback: it serves the
pages a test sets, and collects what those pages report back."""

import json
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Service:
    def __init__(self, port):
        self.pages = {}      # path -> (status, headers, body bytes)
        self.requests = []   # (method, path) in arrival order
        self.reports = {}
        self._cond = threading.Condition()
        service = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _send(self, status, headers, body):
                self.send_response(status)
                for k, v in headers:
                    self.send_header(k, v)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                with service._cond:
                    service.requests.append(("GET", self.path))
                path = self.path.split("?", 1)[0]
                page = service.pages.get(path)
                if page is None:
                    self._send(404, [("Content-Type", "text/plain")], b"not found")
                else:
                    self._send(*page)

            def do_OPTIONS(self):
                self._send(204, [("Access-Control-Allow-Origin", "*"),
                                 ("Access-Control-Allow-Headers", "*"),
                                 ("Access-Control-Allow-Methods", "POST")], b"")

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length)
                with service._cond:
                    service.requests.append(("POST", self.path))
                if self.path.startswith("/report/"):
                    name = self.path[len("/report/"):]
                    try:
                        data = json.loads(body or b"null")
                    except ValueError:
                        data = {"unreadable": body.decode("utf-8", "replace")}
                    with service._cond:
                        service.reports[name] = data
                        service._cond.notify_all()
                self._send(200, [("Access-Control-Allow-Origin", "*"),
                                 ("Content-Type", "text/plain")], b"ok")

        self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def page(self, path, html, headers=()):
        self.pages[path] = (200, [("Content-Type", "text/html; charset=utf-8"), *headers], html.encode())

    def file(self, path, data, headers):
        self.pages[path] = (200, list(headers), data)

    def wait_report(self, name, timeout=30):
        with self._cond:
            self._cond.wait_for(lambda: name in self.reports, timeout)
            return self.reports.get(name)

    def reset(self):
        with self._cond:
            self.pages.clear()
            self.requests.clear()
            self.reports.clear()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
