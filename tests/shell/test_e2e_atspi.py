#!/usr/bin/python3
"""End to end through the accessibility bus: a home button, then the home button."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from atspi_app import AtspiApp, wait_for  # noqa: E402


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


if __name__ == "__main__":
    unittest.main()
