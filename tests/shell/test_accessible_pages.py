#!/usr/bin/python3
"""Every page as a screen reader user meets it: each focusable control has a
name that says what it does (not its value), each slider a value text."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from atspi_app import AtspiApp, wait_for  # noqa: E402
from atspi_audit import audit  # noqa: E402

# The home buttons that open a page of the window (the others start programs).
PAGES = ["Date and Time", "Personalization", "Default Applications", "Autostart",
         "Network Proxy", "Keyboard", "Mouse and Touchpad", "Sound", "Display"]


class AccessiblePagesTest(unittest.TestCase):
    def test_every_page_names_its_controls(self):
        app = AtspiApp.start()
        self.addCleanup(app.stop)
        problems = {}
        home = audit(app.frame)
        if home:
            problems["Home"] = home
        for page in PAGES:
            app.click(app.wait_find("push button", page))
            self.assertTrue(wait_for(lambda: app.frame.name != "Control Center"), page)
            # Each tab of the page in turn; pages fill in after they are shown
            # (lists, the sound server).
            tabs = [None] + [t.name for t in app.find_all("page tab", root=app.frame) if t.name]
            for tab in tabs:
                if tab is not None:
                    node = app.find("page tab", tab, root=app.frame)
                    if node is None:
                        continue
                    # A tab is chosen through its tab list's selection.
                    node.parent.querySelection().selectChild(node.getIndexInParent())
                found = wait_for(lambda: (lambda p: p if not p else None)(audit(app.frame)),
                                 timeout=5)
                if found is None:
                    where = page if tab is None else f"{page}, tab {tab}"
                    problems[where] = audit(app.frame)
            app.click(app.wait_find("push button", "Home"))
            self.assertTrue(wait_for(lambda: app.frame.name == "Control Center"))
        self.assertEqual(problems, {}, "\n".join(
            f"{page}:\n  " + "\n  ".join(p) for page, p in problems.items()))


if __name__ == "__main__":
    unittest.main()
