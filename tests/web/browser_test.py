"""The page of ddhost serve in headless chromium, as a technician uses it: one scenario, in steps
that build on each other, each step leaving a screenshot in the build folder."""
import json
import os
import shutil
import tempfile
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select, WebDriverWait

from serve import OUT, Server

WAIT = 20  # seconds for anything the page does


def chromium():
    profile = tempfile.mkdtemp(prefix="ddhost-chromium-")
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1024,900", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.path.exists("/usr/bin/chromium"):
        options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service(os.environ.get("CHROMEDRIVER", "chromedriver")), options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver, profile


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        cls.driver, cls.profile = chromium()
        cls.driver.get(cls.server.url)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.server.close()

    # ---- helpers -------------------------------------------------------------------------------

    def wait(self, condition, what):
        try:
            return WebDriverWait(self.driver, WAIT).until(condition, message="waited for " + what)
        except TimeoutException:
            self.screenshot("failed")
            raise

    def screenshot(self, name):
        self.driver.save_screenshot(os.path.join(OUT, f"web-{name}.png"))

    def row(self, name):
        return self.wait(EC.visibility_of_element_located((By.CSS_SELECTOR, f'li.row[data-name="{name}"]')), name)

    def open_menu(self, label):
        toggle = self.wait(EC.element_to_be_clickable(
            (By.XPATH, f'//button[contains(@class,"submenu-toggle")][normalize-space()="{label}"]')), "menu " + label)
        if toggle.get_attribute("aria-expanded") != "true":
            toggle.click()
        return toggle

    def edit(self, name, value, select=False):
        """Opens the editor of a row, enters a value with the keyboard and returns the result text."""
        row = self.row(name)
        row.find_element(By.CSS_SELECTOR, "button.edit").click()
        field = self.wait(EC.visibility_of_element_located((By.ID, "edit-" + name)), "editor of " + name)
        self.assertEqual(self.driver.switch_to.active_element, field, "the editor takes the focus")
        if select:
            Select(field).select_by_visible_text(value)
        else:
            field.send_keys(Keys.CONTROL, "a")
            field.send_keys(value)
        field.send_keys(Keys.ENTER)
        result = row.find_element(By.CSS_SELECTOR, ".result")
        self.wait(lambda d: result.text not in ("", "…"), "the result of writing " + name)
        return result

    def fits_1024(self):
        """Nothing is cut off or scrolls sideways in the 1024 pixel wide window."""
        width, scroll = self.driver.execute_script(
            "return [window.innerWidth, document.documentElement.scrollWidth]")
        self.assertEqual(width, 1024)
        self.assertLessEqual(scroll, width)

    def value(self, name):
        row = self.row(name)
        return row.find_element(By.CSS_SELECTOR, ".value").text, row.find_element(By.CSS_SELECTOR, ".unit").text

    # ---- the scenario ----------------------------------------------------------------------------

    def test_1_header_and_navigation_by_keyboard(self):
        self.wait(EC.text_to_be_present_in_element((By.ID, "tag"), "LT-101"), "the tag in the header")
        # Tab order: from the page's start, Tab reaches the first sub-menu, Enter opens it.
        body = self.driver.find_element(By.TAG_NAME, "body")
        body.click()
        for _ in range(30):
            webdriver.ActionChains(self.driver).send_keys(Keys.TAB).perform()
            if self.driver.switch_to.active_element.text == "Matrix group sel.":
                break
        active = self.driver.switch_to.active_element
        self.assertEqual(active.text, "Matrix group sel.")
        active.send_keys(Keys.ENTER)
        self.open_menu("CALIBRATION")
        value, unit = self.value("vh01_empty_calibration")
        self.assertRegex(value, r"^\d+\.\d{3}$")
        self.assertEqual(unit, "METER")
        self.fits_1024()
        self.screenshot("1-calibration")

    def test_2_write_in_range_reads_back_with_unit(self):
        result = self.edit("vh01_empty_calibration", "12.5")
        self.assertIn("ok", result.get_attribute("class"))
        self.assertIn("12.500 METER", result.text)
        self.assertEqual(self.value("vh01_empty_calibration"), ("12.500", "METER"))
        limits = self.row("vh01_empty_calibration").find_element(By.CSS_SELECTOR, ".limits").text
        self.assertIn("37", limits)
        self.screenshot("2-written")

    def test_3_out_of_range_is_refused(self):
        result = self.edit("vh01_empty_calibration", "99")
        self.assertIn("refused", result.get_attribute("class"))
        self.assertIn("nothing sent", result.text)
        self.assertEqual(self.value("vh01_empty_calibration"), ("12.500", "METER"))
        self.screenshot("3-refused")

    def test_4_feet_moves_the_limit(self):
        self.open_menu("MAIN PARAMETER")
        result = self.edit("vh85_select_distance_unit", "FEET", select=True)
        self.assertIn("FEET", result.text)
        self.wait(lambda d: self.value("vh01_empty_calibration")[1] == "FEET", "EMPTY CALIBRATION in feet")
        self.assertEqual(self.value("vh01_empty_calibration")[0], "41.010")  # 12.5 m
        row = self.row("vh01_empty_calibration")
        row.find_element(By.CSS_SELECTOR, "button.edit").click()
        limits = self.wait(lambda d: row.find_element(By.CSS_SELECTOR, ".limits"), "the limits").text
        self.assertIn("FEET", limits)
        self.assertIn("… 121.4 FEET", limits)
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.wait(lambda d: not row.find_elements(By.CSS_SELECTOR, ".editor"), "Escape closes the editor")
        self.screenshot("4-feet")

    def status(self, severity, text):
        """Waits for the header's status: its class and its words."""
        box = self.driver.find_element(By.ID, "status")
        try:
            WebDriverWait(self.driver, WAIT).until(
                lambda d: box.get_attribute("data-severity") == severity and text in box.text)
        except TimeoutException:
            self.driver.execute_script("window.scrollTo(0, 0)")
            self.screenshot("failed")
            self.fail(f"waited for the status {severity} saying {text!r}; it is "
                      f"{box.get_attribute('data-severity')}: {box.text!r}")
        self.assertIn("status-" + severity, box.get_attribute("class"))

    def test_5_sim_level_prompt_abort_transcript(self):
        # The writes before changed the configuration: the device says so, as information.
        self.status("info", "A modification has been made to the configuration")
        self.open_menu("MAIN PARAMETER")
        self.edit("vh80_operating_mode", "SIMULATION", select=True)
        # The next sample brings the device's word for it, coloured as a warning.
        self.status("warning", "613: Operating Mode Simulation Device Test")
        self.open_menu("SERVICE/SIMULATE")
        run = self.wait(EC.element_to_be_clickable(
            (By.CSS_SELECTOR, 'li[data-method="sim_level"] button.run')), "the method button")
        run.send_keys(Keys.ENTER)
        entry = self.wait(EC.visibility_of_element_located((By.ID, "method-entry")), "the prompt")
        self.wait(lambda d: d.switch_to.active_element == entry, "the prompt's focus")
        self.assertIn("SIM. LEVEL", self.driver.find_element(By.ID, "method-prompt-text").text)
        entry.send_keys("5", Keys.ENTER)
        transcript = self.driver.find_element(By.ID, "method-transcript")
        self.wait(lambda d: "> 5" in transcript.text, "the answer in the transcript")
        self.wait(lambda d: d.switch_to.active_element == entry, "the next prompt")
        self.screenshot("5-method-prompt")
        entry.send_keys(Keys.ESCAPE)  # Escape aborts
        result = self.wait(EC.visibility_of_element_located((By.ID, "method-result")), "the end of the method")
        self.wait(lambda d: result.text == "ended by abort", "ended by abort")
        self.assertIn("> abort", transcript.text)
        self.assertIn("sim_level ended by abort", transcript.text)
        self.screenshot("5-method-transcript")
        self.driver.find_element(By.ID, "method-close").click()
        self.wait(EC.invisibility_of_element_located((By.ID, "method")), "the dialog closing")
        self.edit("vh80_operating_mode", "LEVEL", select=True)
        self.status("info", "Information")

    def test_6_languages(self):
        language = Select(self.driver.find_element(By.ID, "language"))
        frames = self.driver.find_element(By.CSS_SELECTOR, 'nav button[data-view="frames"]')
        # The page's own texts in each language; the model's labels where the model has them.
        for code, page_text, status_text in (("fr", "Journal des trames", "Information"),
                                             ("ja", "fure-mu rogu", "zyouhou")):
            with self.subTest(language=code):
                language.select_by_value(code)
                self.wait(lambda d: frames.text == page_text, "the page's texts in " + code)
                self.status("info", status_text)
        language.select_by_value("de")
        self.wait(EC.text_to_be_present_in_element(
            (By.CSS_SELECTOR, 'li.row[data-name="vh01_empty_calibration"] .label'), "ABGLEICH LEER"), "German labels")
        self.assertEqual(frames.text, "Telegramme")
        # The monitor's events follow the language: the primary value's label in the header.
        self.wait(EC.text_to_be_present_in_element((By.ID, "live"), "MESSWERT"), "the monitor in German")
        self.status("info", "Hinweis")
        self.screenshot("6-german")
        language.select_by_value("en")
        self.wait(EC.text_to_be_present_in_element((By.ID, "live"), "MEASURED VALUE"), "the monitor in English")

    def test_7_frame_log(self):
        self.driver.find_element(By.CSS_SELECTOR, 'nav button[data-view="frames"]').click()
        self.wait(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#frames tbody tr")) > 10, "frames in the log")
        first = self.driver.find_element(By.CSS_SELECTOR, "#frames tbody tr")
        self.assertRegex(first.text, r"\d\d:\d\d:\d\d")
        self.screenshot("7-frames")
        self.driver.find_element(By.CSS_SELECTOR, 'nav button[data-view="menu"]').click()

    def test_8_monitor_updates(self):
        self.driver.find_element(By.CSS_SELECTOR, 'nav button[data-view="monitor"]').send_keys(Keys.ENTER)
        trend = self.wait(EC.visibility_of_element_located((By.ID, "trend")), "the trend chart")
        points = lambda: int(trend.get_attribute("data-points"))
        state = self.driver.find_element(By.ID, "monitor-state")
        self.wait(lambda d: points() >= 1 and state.text, "a first sample")
        first_points, first_state = points(), state.text
        # Updated while the page is open: new samples move the time and grow the chart.
        self.wait(lambda d: points() >= first_points + 2 and state.text != first_state, "new samples")
        cards = {c.get_attribute("data-name"): c.text.splitlines()
                 for c in self.driver.find_elements(By.CSS_SELECTOR, ".monitor-value")}
        self.assertEqual(list(cards), ["vh00_measured_parameter", "percent_range", "output_current"])
        self.assertEqual(cards["vh00_measured_parameter"][0], "MEASURED VALUE")
        self.assertRegex(cards["vh00_measured_parameter"][1], r"^\d+\.\d+ ?m$")
        self.assertRegex(cards["percent_range"][1], r"^\d+\.\d ?%$")
        self.assertRegex(cards["output_current"][1], r"^\d+\.\d ?mA$")
        self.assertIn("mA", self.driver.find_element(By.ID, "live").text)
        self.fits_1024()
        self.screenshot("8-monitor")
        # The CSV link of the page gives the samples.
        csv = self.driver.execute_async_script(
            "const done = arguments[0];"
            "fetch(document.getElementById('monitor-csv').href).then((r) => r.text()).then(done, (e) => done(String(e)));")
        lines = csv.splitlines()
        self.assertTrue(lines[0].startswith("time,vh00_measured_parameter,"), csv[:200])
        self.assertGreaterEqual(len(lines), 1 + first_points + 2)
        self.assertRegex(lines[-1], r",[\d.]+,m,[\d.]+,%,[\d.]+,mA,0x[0-9A-F]{2},(ok|info)( 0x[0-9A-F]{2})?$")
        self.driver.find_element(By.CSS_SELECTOR, 'nav button[data-view="menu"]').click()

    def test_9_configuration_compare_and_restore(self):
        saved = self.server.ok("GET", "/api/config/save")  # what the page's save link downloads
        path = os.path.join(self.profile, "tank.json")
        with open(path, "w") as f:
            json.dump(saved, f)
        self.server.ok("POST", "/api/write", {"name": "vh02_full_calibration", "value": "3"})
        self.driver.find_element(By.CSS_SELECTOR, 'nav button[data-view="config"]').click()
        self.driver.find_element(By.ID, "config-file").send_keys(path)
        compare = self.wait(EC.element_to_be_clickable((By.ID, "config-compare")), "the compare button")
        compare.click()
        result = self.driver.find_element(By.ID, "config-result")
        self.wait(lambda d: "FULL CALIBRATION" in result.text, "the difference")
        self.assertIn("3.000", result.text)
        preview = self.driver.find_element(By.ID, "config-preview")
        # Escape drops the preview: nothing is written.
        preview.click()
        confirm = self.wait(EC.element_to_be_clickable((By.ID, "config-confirm")), "the preview")
        self.assertEqual(self.driver.switch_to.active_element, confirm, "the confirmation takes the focus")
        confirm.send_keys(Keys.ESCAPE)
        self.wait(lambda d: not result.text, "Escape drops the preview")
        self.assertEqual(self.driver.switch_to.active_element, preview)
        self.assertEqual(self.server.ok("POST", "/api/read", {"names": ["vh02_full_calibration"]})
                         ["values"]["vh02_full_calibration"]["text"], "3.000")
        preview.send_keys(Keys.ENTER)
        confirm = self.wait(EC.element_to_be_clickable((By.ID, "config-confirm")), "the preview")
        self.assertIn("FULL CALIBRATION", result.text)
        self.fits_1024()
        self.screenshot("9-restore-preview")
        confirm.send_keys(Keys.ENTER)
        self.wait(lambda d: "✓" in result.text, "the restore")
        compare.click()
        self.wait(lambda d: "FULL CALIBRATION" not in result.text and result.text, "no difference left")
        self.screenshot("9-restored")


if __name__ == "__main__":
    unittest.main(verbosity=2, failfast=True)
