#!/usr/bin/python3
"""The sound page through the accessibility bus, as a screen reader meets it:
every focusable object of its tabs has a name that is not its value, and the
sliders give their value as text."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness"))
from atspi_app import AtspiApp, has_state, wait_for  # noqa: E402

import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

TABS = ["Applications", "Sound Effects", "Input", "Output", "Hardware"]


class SoundPageTest(unittest.TestCase):
    def setUp(self):
        self.app = AtspiApp.start()
        self.addCleanup(self.app.stop)
        self.app.click(self.app.wait_find("push button", "Sound"))
        self.app.wait_find("page tab", "Applications", timeout=30)

    def open_tab(self, name):
        tab = self.app.wait_find("page tab", name)
        parent = tab.parent
        parent.querySelection().selectChild(tab.getIndexInParent())
        self.assertTrue(wait_for(lambda: has_state(tab, pyatspi.STATE_SELECTED)), name)

    def test_every_focusable_object_of_each_tab_is_named_not_by_its_value(self):
        for name in TABS:
            self.open_tab(name)
            page = self.app.wait_find("page tab", name)
            focusable = pyatspi.findAllDescendants(
                page, lambda n: n is not None and n.getRoleName() != "table cell"
                and has_state(n, pyatspi.STATE_FOCUSABLE) and has_state(n, pyatspi.STATE_SHOWING))
            self.assertTrue(focusable, name)
            for node in focusable:
                value = ""
                try:
                    value = self.app.text_of(node)
                except NotImplementedError:
                    pass
                self.assertTrue(node.name, f"{node.getRoleName()} on {name} has no name")
                self.assertNotEqual(node.name, value, f"{node.getRoleName()} named by its value")

    def test_volume_slider_gives_a_percentage(self):
        slider = self.app.wait_find("slider", "Sound Output Volume")
        value = slider.queryValue()
        value.currentValue = 32768
        text = wait_for(lambda: (lambda t: t if t == "50 %" else None)(Atspi.Value.get_text(slider)))
        self.assertEqual(text, "50 %", Atspi.Value.get_text(slider))


if __name__ == "__main__":
    unittest.main()
