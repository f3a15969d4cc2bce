#!/usr/bin/python3
"""End to end through the accessibility bus: a home button, then the home button."""

import os
import subprocess
import time
import unittest

import pyatspi

PROGRAM = os.path.join(os.environ["TARVO_INSTALL_PREFIX"], "bin", "tarvo-control-center")


def wait_for(predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = predicate()
        except Exception:  # the tree changes while it is read
            value = None
        if value:
            return value
        time.sleep(0.1)
    return None


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing_button(node, name):
    if node is None:
        return None
    if (node.getRoleName() == "push button" and node.name == name
            and node.getState().contains(pyatspi.STATE_SHOWING)):
        return node
    for child in node:
        found = showing_button(child, name)
        if found:
            return found
    return None


def click(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "click":
            action.doAction(i)
            return
    raise AssertionError("no click action on " + button.name)


class EndToEndTest(unittest.TestCase):
    def test_home_button_and_back(self):
        env = dict(os.environ)
        env.pop("NO_AT_BRIDGE", None)
        proc = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (proc.terminate(), proc.wait(10)))
        app = wait_for(lambda: find_app(proc.pid))
        self.assertIsNotNone(app, "the program is not on the accessibility bus")
        frame = wait_for(lambda: app[0] if app.childCount and app[0].name else None)
        self.assertEqual(frame.name, "Control Center")

        click(wait_for(lambda: showing_button(app, "Sound")))
        self.assertTrue(wait_for(lambda: frame.name == "Sound"), frame.name)
        click(wait_for(lambda: showing_button(app, "Home")))
        self.assertTrue(wait_for(lambda: frame.name == "Control Center"), frame.name)


if __name__ == "__main__":
    unittest.main()
