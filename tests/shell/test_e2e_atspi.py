#!/usr/bin/python3
"""End to end through the accessibility bus: a home button, then the home button."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from atspi_app import AtspiApp, has_state, wait_for  # noqa: E402

import pyatspi  # noqa: E402


class EndToEndTest(unittest.TestCase):
    def test_home_button_and_back(self):
        app = AtspiApp.start()
        self.addCleanup(app.stop)
        frame = app.frame
        self.assertEqual(frame.name, "Control Center")

        app.click(app.wait_find("push button", "Sound"))
        self.assertTrue(wait_for(lambda: frame.name == "Sound"), frame.name)
        app.click(app.wait_find("push button", "Home"))
        self.assertTrue(wait_for(lambda: frame.name == "Control Center"), frame.name)

    def test_tab_reaches_a_shown_control_of_a_page_opened_by_its_switch(self):
        # The home page's search field had the focus, hidden behind the page.
        app = AtspiApp.start(["--keyboard"])
        self.addCleanup(app.stop)
        self.assertTrue(wait_for(lambda: app.frame.name == "Keyboard"), app.frame.name)
        app.key("Tab")
        focused = wait_for(lambda: (lambda f: f if f is not None and f.name != "Search settings"
                                    and has_state(f, pyatspi.STATE_SHOWING) else None)(app.focused()))
        self.assertIsNotNone(focused, f"Tab went nowhere: {app.focused() and app.focused().name!r}")


if __name__ == "__main__":
    unittest.main()
