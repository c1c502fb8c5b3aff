"""Starts `ddhost serve` on the simulated transmitter for a test, and stops it."""
import http.client
import json
import os
import re
import select
import signal
import subprocess
import tempfile
import time

DDHOST = os.environ["DDHOST"]
OUT = os.environ.get("WEB_TEST_OUT", ".")


class Server:
    """ddhost serve --device sim:<temp file> --http 127.0.0.1:0 (the system picks a free port)."""

    def __init__(self, *extra, state=None):
        """A fresh simulated device, or the one kept in `state`."""
        self.folder = None if state else tempfile.TemporaryDirectory(prefix="ddhost-web-")
        self.state = state or os.path.join(self.folder.name, "device.json")
        self.process = subprocess.Popen(
            [DDHOST, "serve", "--device", "sim:" + self.state, "--http", "127.0.0.1:0", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.output = ""
        deadline = time.monotonic() + 30
        while "(Ctrl-C stops)" not in self.output:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                _, output = self.stop()
                raise RuntimeError("ddhost serve did not start: " + output)
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:  # unbuffered: select sees what Python has not read yet
                self.output += os.read(self.process.stdout.fileno(), 4096).decode()
        self.url = re.search(r"open (http://\S+)", self.output).group(1)
        match = re.match(r"http://127\.0\.0\.1:(\d+)/(\?token=(\w+))?", self.url)
        self.port = int(match.group(1))
        self.token = match.group(3)

    def stop(self):
        """SIGTERM; returns the exit status and what serve printed."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process.stdout.closed:
            return self.process.returncode, self.output
        self.output += self.process.stdout.read() + self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode, self.output

    def close(self):
        self.stop()
        if self.folder:
            self.folder.cleanup()

    def request(self, method, path, body=None, headers=None, raw=None):
        """One request; returns (status, headers, parsed JSON or bytes)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        all_headers = dict(headers or {})
        data = raw
        if body is not None:
            data = json.dumps(body).encode()
            all_headers.setdefault("Content-Type", "application/json")
        try:
            connection.request(method, path, body=data, headers=all_headers)
            response = connection.getresponse()
            content = response.read()
        finally:
            connection.close()
        if response.getheader("Content-Type", "").startswith("application/json"):
            content = json.loads(content)
        return response.status, response, content

    def get(self, path, **kw):
        return self.request("GET", path, **kw)

    def post(self, path, body, **kw):
        return self.request("POST", path, body=body, **kw)

    def ok(self, method, path, body=None):
        status, _, content = self.request(method, path, body=body)
        if status != 200:
            raise AssertionError(f"{method} {path}: {status} {content}")
        return content

    def wait_method(self, predicate, seconds=20):
        """Polls GET /api/method until predicate(state) holds (bounded)."""
        deadline = time.monotonic() + seconds
        while True:
            state = self.ok("GET", "/api/method")
            if predicate(state):
                return state
            if time.monotonic() > deadline:
                raise AssertionError("method state not reached: " + json.dumps(state))
            time.sleep(0.05)
