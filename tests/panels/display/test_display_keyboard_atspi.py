#!/usr/bin/python3
"""The display page through the accessibility bus and the keyboard alone:
every focusable control is named for what it does, and the monitors are
rearranged and applied without a mouse (the real settings daemon applies
them; xrandr reads the outcome back)."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ["TARVO_SOURCE_ROOT"], "tests", "harness"))
import pyatspi  # noqa: E402

import mocks  # noqa: E402
from atspi_app import AtspiApp, has_state, wait_for  # noqa: E402


def xrandr_geometry(output):
    out = subprocess.run(["xrandr"], capture_output=True, text=True).stdout
    m = re.search(output + r" connected (?:primary )?(\d+x\d+\+-?\d+\+-?\d+)", out)
    return m.group(1) if m else ""


def press(*keys):
    """Keys to whatever window has the focus (a dialog too)."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


class DisplayKeyboardTest(unittest.TestCase):
    def setUp(self):
        subprocess.run(["xrandr", "--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0",
                        "--primary", "--output", "DUMMY1", "--mode", "1920x1080", "--pos",
                        "1920x0", "--output", "DUMMY2", "--mode", "1280x1024", "--pos", "3840x0"],
                       check=True)
        self.app = AtspiApp.start()
        self.addCleanup(self.app.stop)
        # From the home page to the display page with the keyboard.
        self.tab_to(self.app.wait_find("push button", "Display"))
        self.app.key("Return")
        self.canvas = self.app.wait_find("list", "Monitor arrangement")

    def focused_is(self, node):
        return has_state(node, pyatspi.STATE_FOCUSED)

    def tab_to(self, node, limit=60):
        for _ in range(limit):
            self.app.key("Tab")
            if wait_for(lambda: self.focused_is(node), timeout=0.5):
                return
        self.fail(f"Tab never reached {node.name!r}")

    def item(self, connector):
        for child in self.canvas:
            if child.name.endswith(f"<{connector}>"):
                return child
        self.fail(f"no item for {connector}: {[c.name for c in self.canvas]}")

    def selected(self):
        for child in self.canvas:
            if has_state(child, pyatspi.STATE_SELECTED):
                return child
        return None

    def test_every_focusable_control_is_named_for_what_it_does(self):
        page = self.canvas.parent
        while page is not None and page.getRoleName() != "page tab":
            page = page.parent
        self.assertIsNotNone(page)
        values = re.compile(r"^(\d+ x \d+|\d+ Hz|Normal|Left|Right|Upside-down|.*<DUMMY\d>)$")
        # Combo boxes take the focus through their button.
        focusable = pyatspi.findAllDescendants(
            page, lambda n: has_state(n, pyatspi.STATE_SHOWING)
            and (has_state(n, pyatspi.STATE_FOCUSABLE) or n.getRoleName() == "combo box")
            and n.getRoleName() != "list item")
        self.assertGreater(len(focusable), 8)
        for node in focusable:
            with self.subTest(role=node.getRoleName(), name=node.name):
                self.assertTrue(node.name.strip())
                self.assertIsNone(values.match(node.name))
        # The outputs are told apart by name, with their size and place.
        self.assertEqual(self.canvas.childCount, 3)
        self.assertRegex(self.item("DUMMY2").description, r"^1280 x 1024 at \(3840, 0\)")

    def test_monitors_rearranged_and_applied_with_the_keyboard(self):
        self.tab_to(self.canvas)
        target = self.item("DUMMY2")
        for _ in range(3):
            if wait_for(lambda: has_state(target, pyatspi.STATE_SELECTED), timeout=1):
                break
            press("Right")
        self.assertTrue(has_state(target, pyatspi.STATE_SELECTED))
        self.assertTrue(wait_for(lambda: has_state(target, pyatspi.STATE_FOCUSED)))

        press("shift+Down")
        moved = wait_for(lambda: re.match(r"1280 x 1024 at \((-?\d+), (-?\d+)\)",
                                          target.description)
                         if "(3840, 0)" not in target.description else None)
        self.assertIsNotNone(moved, target.description)
        x, y = int(moved.group(1)), int(moved.group(2))
        self.assertGreater(y, 0)
        # The page's output list follows the canvas.
        monitor = self.app.wait_find("combo box", "Monitor")
        self.assertTrue(wait_for(lambda: any(
            c.name.endswith("<DUMMY2>") and has_state(c, pyatspi.STATE_SELECTED)
            for c in pyatspi.findAllDescendants(monitor, lambda n: n.getRoleName() in
                                                ("menu item", "table cell", "list item")))))

        keep = self.app.wait_find("push button", "Keep Settings")
        self.tab_to(keep)
        press("Return")
        # The warning: Enter continues.
        self.app.wait_find("push button", "I known, Continue")
        press("Return")
        mocks.answer_display_dialog(keep=True, timeout=30)
        self.assertTrue(wait_for(lambda: xrandr_geometry("DUMMY2") == f"1280x1024+{x}+{y}",
                                 timeout=30), xrandr_geometry("DUMMY2"))


if __name__ == "__main__":
    unittest.main()
