#!/usr/bin/python3
"""The program as a process: switches, the single instance and the help key."""

import os
import re
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import mocks  # noqa: E402

PROGRAM = os.path.join(os.environ["TARVO_INSTALL_PREFIX"], "bin", "tarvo-control-center")

SWITCHES = [
    ("-t", "--time", "Go to Time and Date settings  page"),
    ("-a", "--appearance", "Go to Personalization settings page "),
    ("-p", "--power", "Go to Power Management page"),
    ("-s", "--sound", "Go to Sound settings page"),
    ("-u", "--user", "Go to User Account page"),
    ("-k", "--keyboard", "Go to Keyboard settings page"),
    ("-d", "--display", "Go to Display settings page"),
]


def wait_for(predicate, timeout=20.0, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def windows(**query):
    args = ["xdotool", "search", "--onlyvisible"]
    for key, value in query.items():
        args += ["--" + key, value]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    return out.split()


def title_of(wid):
    return subprocess.run(["xdotool", "getwindowname", wid], capture_output=True,
                          text=True).stdout.rstrip("\n")


def guide_calls():
    return [(c.method, [str(a) for a in c.args])
            for c in mocks.calls(mocks.USERGUIDE_NAME, mocks.USERGUIDE_PATH)]


class TitleSpy:
    """Every title the window has had since it was made, read from `xprop -spy`."""

    def __init__(self, wid):
        self.proc = subprocess.Popen(["xprop", "-spy", "-id", wid, "_NET_WM_NAME"],
                                     stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line)

    def titles(self):
        text = "".join(self.lines)
        return re.findall(r'^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$', text, re.M)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class CommandLineTest(unittest.TestCase):
    def test_help_lists_the_seven_switches(self):
        out = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("-Tarvo Control Center", out.stdout)
        for short, long, text in SWITCHES:
            self.assertRegex(out.stdout, r"(?m)^\s+%s, %s\s+%s$" % (short, long, re.escape(text)))

    def test_bad_option_ends_with_status_1(self):
        out = subprocess.run([PROGRAM, "--no-such-switch"], capture_output=True, text=True,
                             timeout=30)
        self.assertEqual(out.returncode, 1)
        self.assertIn("Context parse", out.stderr)
        self.assertEqual(windows(name="Control Center"), [])


class SingleInstanceTest(unittest.TestCase):
    def setUp(self):
        self.first = subprocess.Popen([PROGRAM], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_first)
        self.wid = wait_for(lambda: windows(pid=str(self.first.pid)))
        self.assertTrue(self.wid, "the first instance shows no window")
        self.wid = self.wid[0]

    def stop_first(self):
        self.first.terminate()
        try:
            self.first.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.first.kill()
            self.first.communicate()

    def second(self, *args):
        out = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        return out

    def title_becomes(self, title):
        return wait_for(lambda: title_of(self.wid) == title, timeout=10)

    def test_second_start_hands_over_and_exits(self):
        self.assertEqual(title_of(self.wid), "Control Center")
        out = self.second("--time", "--sound")
        self.assertIn("have argument", out.stderr)
        self.assertTrue(self.title_becomes("Sound"), title_of(self.wid))
        self.assertEqual(len(windows(name="^(Sound|Control Center)$")), 1)

        # Without a switch the window only comes to the front: the next
        # request's title follows "Sound" directly.
        spy = TitleSpy(self.wid)
        self.addCleanup(spy.stop)
        self.assertTrue(wait_for(lambda: spy.titles() == ["Sound"], timeout=10), spy.titles())
        self.second()
        self.second("-d")
        self.assertTrue(self.title_becomes("MonitorMainpage"), title_of(self.wid))
        self.assertTrue(wait_for(lambda: spy.titles()[-1:] == ["MonitorMainpage"], timeout=10))
        self.assertEqual(spy.titles(), ["Sound", "MonitorMainpage"])
        self.second("--keyboard", "--display")
        self.assertTrue(self.title_becomes("Keyboard"), title_of(self.wid))
        self.assertIsNone(self.first.poll())

    def test_f1_asks_the_guide_service_once(self):
        mocks.clear_calls(mocks.USERGUIDE_NAME, mocks.USERGUIDE_PATH)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], check=False)
        subprocess.run(["xdotool", "key", "--window", self.wid, "F2"], check=True)
        subprocess.run(["xdotool", "key", "--window", self.wid, "F1"], check=True)
        self.assertTrue(wait_for(guide_calls, timeout=10), "no showGuide call")
        # A second F1 is the marker: each press asks once, so two presses
        # make two calls (the in-process shell test checks the order exactly).
        subprocess.run(["xdotool", "key", "--window", self.wid, "F1"], check=True)
        self.assertTrue(wait_for(lambda: len(guide_calls()) >= 2, timeout=10), guide_calls())
        self.assertEqual(guide_calls(), [("showGuide", ["tarvo-control-center"])] * 2)


if __name__ == "__main__":
    unittest.main()
