#!/usr/bin/python3
"""The date page's zone search over the cities of the desktop's location
database (the installed one), through the accessibility bus: a city sets its
zone through the time service, in English and in Chinese; a name of several
countries is offered once per country."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from atspi_app import AtspiApp, private_locale, wait_for  # noqa: E402
import mocks  # noqa: E402

LOCATIONS = "/usr/share/libmateweather/Locations.xml.gz"


@unittest.skipUnless(os.path.exists(LOCATIONS), "the location database is not installed")
class ZoneCityTest(unittest.TestCase):
    def setUp(self):
        mocks.set_timezone("Europe/Berlin")
        mocks.clear_calls(mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH)

    def start(self, env=None):
        app = AtspiApp.start(["--time"], env=env)
        self.addCleanup(app.stop)
        return app

    def offered(self, app):
        """The rows the zone entry's completion list shows."""
        return [cell.name for cell in app.find_all("table cell") if cell.name]

    def enter_city(self, app, entry_name, typed):
        entry = app.wait_find("text", entry_name)
        entry.queryComponent().grabFocus()
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().name == entry_name))
        # The text through the accessibility bus (exact, in any script), then
        # a key typed and taken back: the completion list opens on real keys.
        app.set_text(entry, typed)
        app.key("space", "BackSpace")
        self.assertTrue(wait_for(lambda: app.text_of(entry) == typed), app.text_of(entry))
        return entry

    def sent_zones(self):
        return [str(c.args[0]) for c in mocks.calls(mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH, "SetTimezone")]

    def test_hangzhou_sets_asia_shanghai(self):
        app = self.start()
        self.enter_city(app, "Find a time zone by city", "Hangzhou")
        rows = wait_for(lambda: (lambda r: r if "Hangzhou (Asia/Shanghai)" in r else None)(self.offered(app)))
        self.assertIsNotNone(rows, self.offered(app))
        self.assertEqual(rows[0], "Hangzhou (Asia/Shanghai)")
        app.key("Return")
        mocks.wait_for_call(mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH, "SetTimezone")
        self.assertEqual(self.sent_zones(), ["Asia/Shanghai"])

    def test_chinese_name_in_the_chinese_locale(self):
        env = private_locale("zh_CN.UTF-8", tempfile.mkdtemp(prefix="tarvo-locale-"))
        if env is None:
            self.skipTest("the zh_CN.UTF-8 locale cannot be made here")
        app = self.start(env)
        self.enter_city(app, "按城市查找时区", "杭州")
        self.assertTrue(wait_for(lambda: "杭州 (Asia/Shanghai)" in self.offered(app)), self.offered(app))
        app.key("Return")
        mocks.wait_for_call(mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH, "SetTimezone")
        self.assertEqual(self.sent_zones(), ["Asia/Shanghai"])

    def test_a_name_of_two_countries_names_both(self):
        app = self.start()
        self.enter_city(app, "Find a time zone by city", "Barcelona")
        expected = {"Barcelona, Spain (Europe/Madrid)", "Barcelona, Venezuela (America/Caracas)"}
        rows = wait_for(lambda: (lambda r: r if expected <= set(r) else None)(self.offered(app)))
        self.assertIsNotNone(rows, self.offered(app))
        self.assertNotIn("Barcelona (Europe/Madrid)", rows)


if __name__ == "__main__":
    unittest.main()
