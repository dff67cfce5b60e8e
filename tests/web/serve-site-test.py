#!/usr/bin/env python3
"""What ./play --web serves and says: scripts/compress-site and scripts/serve-site on a small
site made here, and scripts/serve-web's answer to a port that is taken. Every connection goes
to 127.0.0.1, also when the server listens on all addresses.

  python3 tests/web/serve-site-test.py     (scripts/test-web runs it)
"""
import gzip
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SERVE = os.path.join(ROOT, "scripts", "serve-site")
COMPRESS = os.path.join(ROOT, "scripts", "compress-site")
HAS_BROTLI = shutil.which("brotli") is not None


def brotli_decoded(data):
    return subprocess.run(["brotli", "--decompress", "--stdout"], input=data, capture_output=True,
                          check=True).stdout


def decoded(body, coding):
    if coding == "gzip":
        return gzip.decompress(body)
    if coding == "br":
        return brotli_decoded(body)
    return body


def make_site(folder):
    files = {
        "index.html": b"<!doctype html><title>t</title>" + b"<p>page</p>" * 200,
        "app.js": b"function f(x) { return x * 2; }\n" * 400,
        "game.wasm": bytes(range(256)) * 64 + b"\0" * 40000,
        "pic.png": os.urandom(3000),
        "sub/more.json": b'{"a": [1, 2, 3]}' * 100,
        ".hidden.js": b"secret",
    }
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return files


class Served:
    """serve-site on a free port; stops when the test ends."""

    def __init__(self, *args):
        self.process = subprocess.Popen([sys.executable, "-B", SERVE, "--port", "0", *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = []
        first = self.read_line(20)
        if first is None or "http://" not in first:
            self.stop()
            raise AssertionError(f"no address printed: {first!r} {self.process.stderr.read()}")
        self.port = int(first.split("http://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])
        self.lines.append(first)

    def read_line(self, seconds):
        got = []
        reader = threading.Thread(target=lambda: got.append(self.process.stdout.readline()))
        reader.daemon = True
        reader.start()
        reader.join(seconds)
        return got[0] if got else None

    def get(self, path, headers=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        try:
            connection.request(method, path, headers=headers or {})
            response = connection.getresponse()
            return response, response.read()
        finally:
            connection.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process.stdout.close()
        self.process.stderr.close()


class ServeSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="serve-site-test-")
        cls.site = os.path.join(cls.folder, "site")
        cls.compressed = os.path.join(cls.folder, "compressed")
        cls.files = make_site(cls.site)
        subprocess.run([sys.executable, "-B", COMPRESS, cls.site, cls.compressed], check=True)
        cls.server = Served(cls.site, cls.compressed)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_each_client_gets_the_best_coding_it_takes_and_the_length_it_is_sent(self):
        br = "br" if HAS_BROTLI else "gzip"
        cases = [
            ("gzip, deflate, br", br),
            ("br;q=1.0, gzip;q=0.8, *;q=0.1", br),
            ("gzip", "gzip"),
            ("gzip;q=1, br;q=0.5", "gzip"),
            ("br;q=0, gzip", "gzip"),
            ("*", br),
            ("identity", None),
            ("", None),
        ]
        for name in ("index.html", "app.js", "game.wasm", "sub/more.json"):
            for accept, expected in cases:
                with self.subTest(name=name, accept=accept):
                    response, body = self.server.get("/" + name, {"Accept-Encoding": accept})
                    self.assertEqual(response.status, 200)
                    self.assertEqual(response.getheader("Content-Encoding"), expected)
                    self.assertEqual(int(response.getheader("Content-Length")), len(body))
                    self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                    self.assertEqual(decoded(body, expected), self.files[name])
                    if expected:
                        self.assertLess(len(body), len(self.files[name]))

    def test_types_and_cache_headers(self):
        cases = [("/", "text/html; charset=utf-8"), ("/app.js", "text/javascript; charset=utf-8"),
                 ("/game.wasm", "application/wasm"), ("/pic.png", "image/png"),
                 ("/sub/more.json", "application/json")]
        for path, content_type in cases:
            with self.subTest(path=path):
                response, _ = self.server.get(path, {"Accept-Encoding": "gzip"})
                self.assertEqual(response.getheader("Content-Type"), content_type)
                self.assertEqual(response.getheader("Cache-Control"), "no-cache")
                self.assertTrue(response.getheader("ETag", "").startswith('"'))

    def test_pictures_go_as_they_are(self):
        response, body = self.server.get("/pic.png", {"Accept-Encoding": "gzip, br"})
        self.assertIsNone(response.getheader("Content-Encoding"))
        self.assertIsNone(response.getheader("Vary"))
        self.assertEqual(body, self.files["pic.png"])

    def test_a_known_file_is_revalidated_without_a_body(self):
        for accept in ("gzip", "br", ""):
            with self.subTest(accept=accept):
                first, _ = self.server.get("/game.wasm", {"Accept-Encoding": accept})
                tag = first.getheader("ETag")
                again, body = self.server.get("/game.wasm", {"Accept-Encoding": accept,
                                                             "If-None-Match": tag})
                self.assertEqual(again.status, 304)
                self.assertEqual(body, b"")
                self.assertEqual(again.getheader("ETag"), tag)
                changed, _ = self.server.get("/game.wasm", {"Accept-Encoding": accept,
                                                            "If-None-Match": '"old"'})
                self.assertEqual(changed.status, 200)

    def test_head_gives_the_headers_alone(self):
        response, body = self.server.get("/app.js", {"Accept-Encoding": "gzip"}, method="HEAD")
        self.assertEqual(response.status, 200)
        self.assertEqual(body, b"")
        self.assertGreater(int(response.getheader("Content-Length")), 0)

    def test_nothing_outside_the_site_nor_hidden(self):
        outside = os.path.join(self.folder, "outside.js")
        with open(outside, "w") as f:
            f.write("nope")
        os.symlink(outside, os.path.join(self.site, "link.js"))
        for path in ("/../outside.js", "/%2e%2e/outside.js", "/sub/../../outside.js",
                     "/.hidden.js", "/link.js", "/sub", "/missing.js", "/%00"):
            with self.subTest(path=path):
                response, _ = self.server.get(path)
                self.assertEqual(response.status, 404)

    def test_a_copy_made_from_an_older_file_is_not_sent(self):
        path = os.path.join(self.site, "fresh.js")
        with open(path, "wb") as f:
            f.write(b"var old = 1;\n" * 300)
        subprocess.run([sys.executable, "-B", COMPRESS, self.site, self.compressed], check=True)
        newer = b"var changed = 2;\n" * 300
        with open(path, "wb") as f:
            f.write(newer)
        response, body = self.server.get("/fresh.js", {"Accept-Encoding": "br, gzip"})
        self.assertEqual(response.getheader("Content-Encoding"), "gzip")
        self.assertEqual(gzip.decompress(body), newer)

    def test_the_same_site_gives_the_same_copies_and_a_second_run_leaves_them(self):
        site = os.path.join(self.folder, "again")
        make_site(site)
        outputs = [os.path.join(self.folder, "again-1"), os.path.join(self.folder, "again-2")]
        for out in outputs:
            subprocess.run([sys.executable, "-B", COMPRESS, site, out], check=True)

        def contents(out):
            found = {}
            for folder, _dirs, names in os.walk(out):
                for name in names:
                    path = os.path.join(folder, name)
                    with open(path, "rb") as f:
                        found[os.path.relpath(path, out)] = (f.read(), os.stat(path).st_mtime_ns)
            return found

        first = contents(outputs[0])
        self.assertIn("game.wasm.gz", first)
        self.assertEqual({k: v[0] for k, v in first.items()},
                         {k: v[0] for k, v in contents(outputs[1]).items()})
        subprocess.run([sys.executable, "-B", COMPRESS, site, outputs[0]], check=True)
        self.assertEqual(contents(outputs[0]), first)


class PortTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="serve-site-port-")
        make_site(self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_a_busy_port_is_one_line_and_exit_status_two(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            commands = [
                [sys.executable, "-B", SERVE, "--port", str(port), self.folder],
                [os.path.join(ROOT, "scripts", "serve-web"), "--port", str(port)],
                [os.path.join(ROOT, "play"), "--web", "--port", str(port)],
            ]
            for command in commands:
                with self.subTest(command=command[-3:]):
                    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
                    self.assertEqual(done.returncode, 2, done.stderr)
                    lines = done.stderr.strip().splitlines()
                    self.assertEqual(len(lines), 1, done.stderr)
                    self.assertIn(f"port {port}", lines[0])
                    self.assertIn("--port", lines[0])
                    self.assertNotIn("Traceback", done.stdout + done.stderr)

    def test_bad_hosts_and_ports_are_refused(self):
        for args in (["--host", "my.example"], ["--host", "1.2.3.4; rm"], ["--port", "70000"],
                     ["--port", "x"]):
            with self.subTest(args=args):
                done = subprocess.run([os.path.join(ROOT, "scripts", "serve-web"), *args],
                                      capture_output=True, text=True, timeout=120)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)
                self.assertNotIn("Traceback", done.stderr)

    def test_all_addresses_are_served_and_the_way_in_is_said(self):
        server = Served("--host", "0.0.0.0", self.folder)
        try:
            self.assertIn(f"http://127.0.0.1:{server.port}/", server.lines[0])
            said = [server.read_line(5) or "", server.read_line(5) or ""]
            self.assertIn("localhost", said[-1])
            self.assertIn("HTTPS", said[-1])
            with open("/proc/net/tcp") as table:
                listening = table.read()
            self.assertIn(f"00000000:{server.port:04X} 00000000:0000 0A", listening)
            response, body = server.get("/")
            self.assertEqual(response.status, 200)
            self.assertIn(b"page", body)
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
