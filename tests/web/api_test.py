"""The JSON API of ddhost serve on the simulated transmitter: every route, its errors, the rules
that guard it, and a clean stop."""
import http.client
import json
import os
import re
import subprocess
import tempfile
import time
import unittest

from serve import DDHOST, Server

MENU_MINIMUM = os.environ["MENU_MINIMUM"]


def names(menu):
    return {item["name"]: item for item in menu["items"]}


class EventStream:
    """GET /api/events, read as server-sent events with a bounded wait."""

    def __init__(self, server, query=""):
        self.connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
        self.connection.request("GET", "/api/events" + query)
        self.response = self.connection.getresponse()

    def next(self, kind, predicate=lambda data: True, seconds=15):
        """The data of the next `kind` event that satisfies predicate."""
        deadline = time.monotonic() + seconds
        event, data = None, None
        while time.monotonic() < deadline:
            line = self.response.fp.readline().decode()
            if not line:
                break
            line = line.rstrip("\n")
            if line.startswith("event: "):
                event = line[7:]
            elif line.startswith("data: "):
                data = json.loads(line[6:])
            elif line == "" and event:
                if event == kind and predicate(data):
                    return data
                event, data = None, None
        raise AssertionError(f"no {kind} event came")

    def close(self):
        self.connection.close()


class OnOneServer(unittest.TestCase):
    """The tests of a class share one server on a fresh simulated device."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()


class ApiTest(OnOneServer):
    def error(self, status, expected_status, kind, exit_status=None):
        self.assertEqual(status[0], expected_status, status[2])
        self.assertEqual(status[2]["status"], kind)
        self.assertEqual(status[2]["exit"], exit_status)
        self.assertTrue(status[2]["error"])
        return status[2]["error"]

    def test_page_files_only_from_the_binary(self):
        status, response, body = self.server.get("/")
        self.assertEqual(status, 200)
        self.assertIn(b'src="/app.js"', body)
        self.assertIn("script-src 'self'", response.getheader("Content-Security-Policy"))
        for path, kind in (("/app.js", "text/javascript"), ("/style.css", "text/css")):
            status, response, _ = self.server.get(path)
            self.assertEqual((status, response.getheader("Content-Type").split(";")[0]), (200, kind))
        for path in ("/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/CMakeLists.txt", "/api/nothing", "/index.html/x"):
            with self.subTest(path=path):
                status, _, body = self.server.get(path)
                self.assertIn(status, (400, 404))
                self.assertNotIn(b"root:", body if isinstance(body, bytes) else json.dumps(body).encode())

    def test_identity(self):
        device = self.server.ok("GET", "/api/device")
        self.assertEqual(device["values"]["tag"]["text"], "LT-101")
        self.assertEqual(device["values"]["transmitter_revision"]["text"], "4")
        self.assertIn("simulated", device["link"])
        self.assertEqual(device["language"], "en")

    def test_menus_with_values_units_and_hidden_items(self):
        root = names(self.server.ok("GET", "/api/menu?name=root_menu"))
        self.assertEqual(root["matrix_parameters"]["kind"], "menu")
        calibration = names(self.server.ok("GET", "/api/menu?name=Main_function"))
        empty = calibration["vh01_empty_calibration"]
        self.assertEqual((empty["label"], empty["unit"], empty["writable"]), ("EMPTY CALIBRATION", "METER", True))
        self.assertRegex(empty["text"], r"^\d+\.\d{3}$")
        self.assertFalse(calibration["vh00_measured_parameter"]["writable"])
        # The linearization points do not apply while the linearization is linear.
        linearization = names(self.server.ok("GET", "/api/menu?name=Linearization"))
        self.assertIn("vh20_type_of_lin", linearization)
        self.assertNotIn("x_1", linearization)
        simulate = names(self.server.ok("GET", "/api/menu?name=Diagnostic"))
        self.assertEqual((simulate["sim_level"]["kind"], simulate["sim_level"]["label"]), ("method", "SIM. LEVEL"))
        german = names(self.server.ok("GET", "/api/menu?name=Main_function&lang=de"))
        self.assertEqual(german["vh01_empty_calibration"]["label"], "ABGLEICH LEER")
        self.error(self.server.get("/api/menu?name=no_such_menu"), 404, "not-found")
        self.error(self.server.get("/api/menu?name=root_menu&lang=xx"), 400, "bad-input", 2)

    def test_variable_editors(self):
        cases = [
            ("vh01_empty_calibration", {"type": "number", "min": 0, "max": 37}),
            ("vh26_value", {"type": "integer", "min": 0, "max": 4}),
            ("tag", {"type": "text", "length": 8}),
            ("date", {"type": "date"}),
        ]
        for name, expected in cases:
            with self.subTest(name=name):
                editor = self.server.ok("GET", "/api/variable?name=" + name)["editor"]
                self.assertEqual({k: editor.get(k) for k in expected}, expected)
        unit = self.server.ok("GET", "/api/variable?name=vh85_select_distance_unit")
        self.assertEqual(unit["editor"]["type"], "enum")
        self.assertIn({"value": 44, "text": "FEET"}, unit["editor"]["entries"])
        self.error(self.server.get("/api/variable?name=nope"), 404, "not-found")

    def test_read(self):
        read = self.server.ok("POST", "/api/read", {"names": ["vh04_output_damping", "tag"]})
        self.assertEqual(read["values"]["tag"]["text"], "LT-101")
        self.assertEqual(read["values"]["vh04_output_damping"]["unit"], "s")
        self.error(self.server.post("/api/read", {"names": ["nope"]}), 400, "bad-input", 2)
        self.error(self.server.post("/api/read", {"names": "tag"}), 400, "bad-input", 2)

    def frame_count(self):
        return len(self.server.ok("GET", "/api/frames?last=500")["frames"])

    def test_write_checked_before_anything_is_sent(self):
        written = self.server.ok("POST", "/api/write", {"name": "vh02_full_calibration", "value": "12"})
        self.assertEqual((written["text"], written["unit"]), ("12.000", "METER"))
        before = self.frame_count()
        for body in ({"name": "vh02_full_calibration", "value": "99"},
                     {"name": "vh02_full_calibration", "value": "twelve"},
                     {"name": "vh00_measured_parameter", "value": "1"},
                     {"name": "nope", "value": "1"},
                     {"name": "vh02_full_calibration", "value": 12}):
            with self.subTest(body=body):
                self.error(self.server.post("/api/write", body), 400, "bad-input", 2)
        self.assertEqual(self.frame_count(), before, "a refused value sent something")
        self.assertEqual(self.server.ok("POST", "/api/read", {"names": ["vh02_full_calibration"]})
                         ["values"]["vh02_full_calibration"]["text"], "12.000")

    def test_unit_change_converts_and_moves_the_limits(self):
        try:
            written = self.server.ok("POST", "/api/write", {"name": "vh85_select_distance_unit", "value": "FEET"})
            self.assertEqual(written["text"], "FEET")
            self.assertEqual(written["refreshed"]["vh01_empty_calibration"]["unit"], "FEET")
            editor = self.server.ok("GET", "/api/variable?name=vh01_empty_calibration")["editor"]
            self.assertAlmostEqual(editor["max"], 37 / 0.3048, places=1)
        finally:
            self.server.ok("POST", "/api/write", {"name": "vh85_select_distance_unit", "value": "METER"})

    def test_method_with_prompts_and_abort(self):
        self.server.ok("POST", "/api/write", {"name": "vh80_operating_mode", "value": "7"})
        try:
            self.error(self.server.post("/api/method/start", {"method": "no_method"}), 400, "bad-input", 2)
            started = self.server.ok("POST", "/api/method/start", {"method": "sim_level"})
            self.assertTrue(started["running"])
            prompt = self.server.wait_method(lambda s: s["step"] and s["step"]["type"] == "prompt")
            self.assertIn("SIM. LEVEL", prompt["step"]["text"])
            # One master: the device is busy for anything else while the method runs.
            self.error(self.server.post("/api/write", {"name": "tag", "value": "X"}), 409, "busy")
            self.error(self.server.post("/api/method/start", {"method": "sim_level"}), 409, "busy")
            self.error(self.server.post("/api/method/answer", {"step": prompt["step"]["id"] + 1, "value": "5"}),
                       400, "bad-input", 2)
            self.server.ok("POST", "/api/method/answer", {"step": prompt["step"]["id"], "value": "5"})
            again = self.server.wait_method(
                lambda s: s["step"] and s["step"]["type"] == "prompt" and s["step"]["id"] > prompt["step"]["id"])
            self.assertIn("> 5", again["transcript"])
            self.assertTrue(any("145" in line for line in again["transcript"]), again["transcript"])
            self.server.ok("POST", "/api/method/abort", {})
            ended = self.server.wait_method(lambda s: not s["running"])
            self.assertEqual(ended["end"], "aborted")
            self.assertEqual(ended["transcript"][-1], "sim_level ended by abort")
            self.error(self.server.post("/api/method/abort", {}), 400, "bad-input", 2)
        finally:
            self.server.wait_method(lambda s: not s["running"])
            self.server.ok("POST", "/api/write", {"name": "vh80_operating_mode", "value": "0"})

    def test_save_compare_and_restore_through_the_browser(self):
        status, response, saved = self.server.get("/api/config/save")
        self.assertEqual(status, 200)
        self.assertIn("attachment", response.getheader("Content-Disposition"))
        self.assertIn("vh01_empty_calibration", saved["values"])
        file = {"name": "tank.json", "text": json.dumps(saved)}
        before = self.server.ok("POST", "/api/read", {"names": ["vh01_empty_calibration"]})["values"]
        self.assertEqual(self.server.ok("POST", "/api/config/compare", file)["differences"], [])
        self.server.ok("POST", "/api/write", {"name": "vh01_empty_calibration", "value": "3"})
        differences = self.server.ok("POST", "/api/config/compare", file)["differences"]
        self.assertEqual([(d["name"], d["label"], d["file"]["text"], d["device"]["text"], d["device"]["unit"])
                          for d in differences],
                         [("vh01_empty_calibration", "EMPTY CALIBRATION", before["vh01_empty_calibration"]["text"],
                           "3.000", "METER")])
        plan = self.server.ok("POST", "/api/config/preview", file)
        names = [w["name"] for w in plan["writes"]]
        self.assertIn("vh01_empty_calibration", names)
        self.assertLess(names.index("vh85_select_distance_unit"), names.index("vh01_empty_calibration"))
        writes = [{"name": w["name"], "after": w["after"]} for w in plan["writes"]]
        # Only the writes the preview showed are made, with the values it showed: a file that would
        # write another value under the same names, fewer writes, or names alone are refused before
        # anything is sent.
        other = json.loads(file["text"])
        other["values"]["vh01_empty_calibration"].update(value=5.5, text="5.500")
        refused = [
            ("another value", {"name": "other.json", "text": json.dumps(other), "writes": writes}),
            ("fewer writes", {**file, "writes": writes[1:]}),
            ("names alone", {**file, "writes": names}),
            ("no writes", file),
        ]
        for case, body in refused:
            with self.subTest(case=case):
                message = self.error(self.server.post("/api/config/restore", body), 400, "bad-input", 2)
                self.assertIn("preview", message)
        self.assertEqual(self.server.ok("POST", "/api/read", {"names": ["vh01_empty_calibration"]})
                         ["values"]["vh01_empty_calibration"]["text"], "3.000")
        restored = self.server.ok("POST", "/api/config/restore", {**file, "writes": writes})
        self.assertEqual(len(restored["written"]), len(writes))
        self.assertEqual(self.server.ok("POST", "/api/config/compare", file)["differences"], [])
        for body in ({"text": "{not json"}, {"text": json.dumps({"values": {"nope": 1}})}, {"name": "x"}):
            with self.subTest(body=body):
                self.error(self.server.post("/api/config/preview", body), 400, "bad-input", 2)

    def test_events_stream_method_state(self):
        stream = EventStream(self.server)
        try:
            self.assertEqual(stream.response.getheader("Content-Type"), "text/event-stream")
            self.assertIn("running", stream.next("method"))
        finally:
            stream.close()

    def test_frame_log_and_capture(self):
        self.server.ok("POST", "/api/read", {"names": ["vh04_output_damping"]})
        frames = self.server.ok("GET", "/api/frames?last=2")["frames"]
        self.assertEqual([f["direction"] for f in frames], ["request", "reply"])
        self.assertEqual(frames[0]["command"], frames[1]["command"])
        self.assertTrue(frames[0]["hex"] and frames[0]["summary"])
        self.error(self.server.get("/api/frames?last=x"), 400, "bad-input", 2)
        status, response, pcap = self.server.get("/api/capture.pcap")
        self.assertEqual(status, 200)
        self.assertIn("attachment", response.getheader("Content-Disposition"))
        self.assertEqual(pcap[:4], bytes.fromhex("d4c3b2a1"))
        self.assertGreater(len(pcap), 24 + 16 + 42)

    def test_state_changes_need_own_origin_and_json(self):
        body = {"names": ["tag"]}
        own = f"http://127.0.0.1:{self.server.port}"
        self.assertEqual(self.server.post("/api/read", body, headers={"Origin": own})[0], 200)
        for headers in ({"Origin": "http://evil.example"}, {"Origin": "null"}, {"Sec-Fetch-Site": "cross-site"}):
            with self.subTest(headers=headers):
                self.error(self.server.post("/api/read", body, headers=headers), 403, "forbidden")
        status = self.server.request("POST", "/api/read", raw=b"names=tag",
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status[0], 415)
        self.error(self.server.request("POST", "/api/read", raw=b"{not json",
                                       headers={"Content-Type": "application/json"}), 400, "bad-input", 2)
        self.assertEqual(self.server.request("POST", "/api/read", raw=b"[" * (2 << 20),
                                             headers={"Content-Type": "application/json"})[0], 413)
        self.assertEqual(self.server.request("DELETE", "/api/method")[0], 405)
        # A page of another site whose name was resolved to this machine.
        self.error(self.server.get("/api/device", headers={"Host": "evil.example"}), 403, "forbidden")


class MonitorTest(OnOneServer):
    """The live monitor: sampled only while a page listens, in each page's language, serialized with
    the other transactions, kept for the chart and the CSV download."""

    def frames(self):
        return len(self.server.ok("GET", "/api/frames?last=500")["frames"])

    def quiet(self):
        """Waits (bounded) until nothing is sent for two sampling intervals; fails otherwise."""
        deadline = time.monotonic() + 15
        count = self.frames()
        while time.monotonic() < deadline:
            time.sleep(2.2)
            now = self.frames()
            if now == count:
                return
            count = now
        self.fail("the device is still polled with no page listening")

    def test_1_sampled_only_while_a_page_listens(self):
        before = self.frames()
        time.sleep(2.5)
        self.assertEqual(self.frames(), before, "the device was polled with no page open")
        self.assertEqual(self.server.ok("GET", "/api/monitor")["samples"], [])
        german, english = EventStream(self.server, "?lang=de"), EventStream(self.server)
        try:
            first = german.next("monitor")
            second = german.next("monitor", lambda d: d["time"] > first["time"])
            self.assertGreater(second["time"] - first["time"], 0.5)
            values = {v["name"]: v for v in second["values"]}
            self.assertEqual(list(values), ["vh00_measured_parameter", "percent_range", "output_current"])
            self.assertEqual((values["vh00_measured_parameter"]["label"], values["vh00_measured_parameter"]["unit"]),
                             ("MESSWERT", "m"))
            self.assertEqual((values["percent_range"]["unit"], values["output_current"]["unit"]), ("%", "mA"))
            self.assertAlmostEqual(values["output_current"]["value"], 4 + 0.16 * values["percent_range"]["value"],
                                   places=2)
            self.assertEqual((second["severity"], second["conditions"], second["error"]), ("ok", [], ""))
            # The same sample for the English page, in its words.
            same = english.next("monitor", lambda d: d["time"] >= second["time"])
            self.assertEqual(same["values"][0]["label"], "MEASURED VALUE")
            # One master: requests of the page and the monitor's samples never interleave on the
            # wire; each request is followed by its own reply.
            for _ in range(40):  # about 2 s, fewer frames than the log keeps
                self.server.ok("POST", "/api/read", {"names": ["vh04_output_damping", "tag"]})
                time.sleep(0.05)
            wire = self.server.ok("GET", "/api/frames?last=500")["frames"]
            self.assertIn(1, {f["command"] for f in wire})  # the monitor's primary value
            pairs = [(wire[i]["direction"], wire[i + 1]["direction"], wire[i]["command"] == wire[i + 1]["command"])
                     for i in range(len(wire) % 2, len(wire), 2)]
            self.assertEqual(set(pairs), {("request", "reply", True)})
        finally:
            german.close()
            english.close()
        self.quiet()
        history = self.server.ok("GET", "/api/monitor?lang=de")
        self.assertEqual(history["variables"][0], {"name": "vh00_measured_parameter", "label": "MESSWERT"})
        samples = history["samples"]
        self.assertGreaterEqual(len(samples), 2)
        self.assertEqual(samples[0]["units"], ["m", "%", "mA"])
        self.assertEqual(sorted(s["time"] for s in samples), [s["time"] for s in samples])
        status, response, csv = self.server.get("/api/monitor.csv")
        self.assertEqual(status, 200)
        self.assertIn("attachment", response.getheader("Content-Disposition"))
        lines = csv.decode().splitlines()
        self.assertEqual(lines[0], "time,vh00_measured_parameter,vh00_measured_parameter_unit,percent_range,"
                                   "percent_range_unit,output_current,output_current_unit,device_status,status")
        self.assertEqual(len(lines), 1 + len(samples))
        self.assertRegex(lines[1], r"^\d{4}-\d\d-\d\dT[\d:.]+Z,[\d.]+,m,[\d.]+,%,[\d.]+,mA,0x00,ok$")

    def test_2_status_in_words_and_a_method_keeps_the_device(self):
        self.server.ok("POST", "/api/write", {"name": "vh80_operating_mode", "value": "SIMULATION"})
        stream = EventStream(self.server)
        try:
            warned = stream.next("monitor", lambda d: d["severity"] == "warning")
            self.assertIn("613: Operating Mode Simulation Device Test", warned["conditions"])
            status = self.server.ok("GET", "/api/status?lang=de")
            self.assertEqual(status["severity"], "warning")
            self.assertIn("Field device has more status available", self.server.ok("GET", "/api/status")["conditions"])
            self.assertEqual(status["detail"]["device_status"]["label"], "Gerätestatus")
            # While a method runs it holds the device: the monitor says it is paused, sends nothing.
            self.server.ok("POST", "/api/method/start", {"method": "sim_level"})
            self.server.wait_method(lambda s: s["step"] and s["step"]["type"] == "prompt")
            busy = stream.next("monitor", lambda d: d["busy"])
            self.assertIn("sim_level", busy["error"])
            self.server.ok("POST", "/api/method/abort", {})
            self.server.wait_method(lambda s: not s["running"])
            stream.next("monitor", lambda d: not d["busy"] and d["time"] > busy["time"])
        finally:
            stream.close()
            self.server.wait_method(lambda s: not s["running"])
            self.server.ok("POST", "/api/write", {"name": "vh80_operating_mode", "value": "LEVEL"})
        self.quiet()

    def test_3_listeners_are_bounded(self):
        streams = []
        try:
            for _ in range(8):
                streams.append(EventStream(self.server))
                streams[-1].next("method")
            status, _, body = self.server.get("/api/events")
            self.assertEqual((status, body["status"]), (503, "busy"))
            self.assertEqual(self.server.get("/api/events?lang=xx")[0], 400)
        finally:
            for stream in streams:
                stream.close()
        self.quiet()


class MenuReadsTest(unittest.TestCase):
    """A menu view reads what it shows with the fewest transactions that carry it, each command and
    index once, as the routes of the model say (web_menu_minimum: an exhaustive search)."""

    MENUS = ("Main_function", "Linearization", "Diagnostic", "root_menu")

    def test_a_menu_view_sends_no_more_than_the_fewest_transactions(self):
        for menu in self.MENUS:
            with self.subTest(menu=menu), tempfile.TemporaryDirectory(prefix="ddhost-menu-") as folder:
                expected = json.loads(subprocess.run(
                    [MENU_MINIMUM, os.path.join(folder, "device.json"), menu],
                    capture_output=True, text=True, timeout=60, check=True).stdout)
                server = Server()  # a fresh device, as the minimum's
                try:
                    before = len(server.ok("GET", "/api/frames?last=500")["frames"])
                    view = server.ok("GET", "/api/menu?name=" + menu)
                    frames = server.ok("GET", "/api/frames?last=500")["frames"][before:]
                finally:
                    server.close()
                shown = [item["name"] for item in view["items"] if item["kind"] == "variable"]
                self.assertEqual(shown, expected["shown"])
                # Each request as the device sees it: preambles and checksum off.
                requests = [re.sub(r"^(FF )+", "", f["hex"])[:-3] for f in frames if f["direction"] == "request"]
                self.assertLessEqual(len(requests), expected["fewest"], requests)
                self.assertEqual(len(set(requests)), len(requests), "a command and index sent twice")


class TokenTest(unittest.TestCase):
    def test_token_once_in_the_url_then_a_cookie(self):
        server = Server("--token")
        try:
            self.assertTrue(server.token)
            self.assertEqual(server.get("/api/device")[0], 401)
            self.assertEqual(server.get("/?token=" + "0" * 64)[0], 401)
            status, response, _ = server.get("/?token=" + server.token)
            self.assertEqual((status, response.getheader("Location")), (303, "/"))
            cookie = response.getheader("Set-Cookie")
            self.assertIn("HttpOnly", cookie)
            self.assertIn("SameSite=Strict", cookie)
            pair = cookie.split(";")[0]
            self.assertEqual(server.get("/api/device", headers={"Cookie": pair})[0], 200)
            self.assertEqual(server.get("/api/device", headers={"Cookie": pair[:-1] + "x"})[0], 401)
        finally:
            server.close()


class LifecycleTest(unittest.TestCase):
    def test_a_stop_during_a_method_keeps_what_was_written_and_a_refusal_is_a_device_error(self):
        server = Server()
        try:
            server.ok("POST", "/api/write", {"name": "vh04_output_damping", "value": "7"})
            # Stopped in the middle of a method's display loop: the method is aborted, serve ends.
            server.ok("POST", "/api/method/start", {"method": "sim_level"})
            server.wait_method(lambda s: s["step"] and s["step"]["type"] == "delay")
            code, output = server.stop()
            self.assertEqual(code, 0, output)
            self.assertIn("device link closed", output)
            # Kept by the device: read back in a separate call.
            read = subprocess.run([DDHOST, "read", "--device", "sim:" + server.state, "vh04_output_damping"],
                                  capture_output=True, text=True, timeout=60)
            self.assertIn("vh04_output_damping = 7", read.stdout)
            # Write protection on: the device refuses, and the error says so in ddhost's terms.
            with open(server.state) as f:
                state = json.load(f)
            state["parameters"]["write_protect"] = 1
            with open(server.state, "w") as f:
                json.dump(state, f)
            protected = Server(state=server.state)
            try:
                status = protected.post("/api/write", {"name": "vh04_output_damping", "value": "3"})
                self.assertEqual((status[0], status[2]["status"], status[2]["exit"]), (502, "device", 1))
                self.assertIn("response code 7", status[2]["error"])
            finally:
                protected.close()
        finally:
            server.close()

    def test_bad_options(self):
        for args in (["--http", "localhost"], ["--http", "127.0.0.1:99999"], ["--lang", "xx"], ["--device", "nope"]):
            with self.subTest(args=args):
                run = subprocess.run([DDHOST, "serve", *args], capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertTrue(run.stderr.startswith("ddhost: "))


if __name__ == "__main__":
    unittest.main(verbosity=2)
