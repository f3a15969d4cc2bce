#!/usr/bin/python3
"""The home page's search, through the accessibility bus: what it offers,
where Enter leads, the keys, the security module's hidden pages."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from atspi_app import AtspiApp, has_state, private_locale, wait_for  # noqa: E402

import pyatspi  # noqa: E402

ENTRY = "Search settings"
RESULTS = "Matching settings"


class SearchTest(unittest.TestCase):
    def start(self, env=None):
        app = AtspiApp.start(env=env)
        self.addCleanup(app.stop)
        return app

    def results(self, app, results_name=RESULTS, node=None):
        """The names of the shown results (empty while the list is hidden
        or while its rows are made again)."""
        try:
            node = node or app.find(None, results_name)
            return [child.name for child in node if child is not None] if node else []
        except Exception:  # noqa: BLE001 - a row went while it was read
            return []

    def search(self, app, text, expect, entry_name=ENTRY, results_name=RESULTS):
        """Types the query and waits until the result `expect` is listed."""
        entry = app.wait_find(None, entry_name)
        entry.queryComponent().grabFocus()
        app.set_text(entry, text)
        # The list is found once (walking every page's tree is slow); its
        # rows are read from it.
        listed = app.wait_find(None, results_name)
        names = wait_for(lambda: (lambda n: n if expect in n else None)(
            self.results(app, results_name, listed)))
        self.assertIsNotNone(names, f"{expect!r} not among {self.results(app, results_name, listed)}")
        return entry, names

    def test_repeat_lists_the_keyboard_repeat_controls_and_enter_focuses_the_delay(self):
        app = self.start()
        entry, names = self.search(app, "repeat", "Repeat delay, on the page Keyboard")
        for name in ("Repeat speed, on the page Keyboard",
                     "Key presses repeat when key is held down, on the page Keyboard"):
            self.assertIn(name, names)
        self.assertEqual(names[0], "Repeat delay, on the page Keyboard", names)
        app.key("Return")
        self.assertTrue(wait_for(lambda: app.frame.name == "Keyboard"), app.frame.name)
        focused = wait_for(lambda: (lambda f: f if f is not None and f.name == "Repeat delay" else None)(
            app.focused()))
        self.assertIsNotNone(focused, "the repeat delay scale has no focus")
        self.assertEqual(focused.getRoleName(), "slider")
        self.assertTrue(has_state(focused, pyatspi.STATE_SHOWING))

    def test_proxy_offers_the_proxy_mode_radios(self):
        app = self.start()
        _, names = self.search(app, "proxy", "Manual proxy configuration, on the page Network Proxy")
        self.assertIn("Automatic proxy configuration, on the page Network Proxy", names)
        # Each is a real list item that a screen reader reads by its name.
        listed = app.find(None, RESULTS)
        roles = {child.getRoleName() for child in listed}
        self.assertEqual(roles, {"list item"})

    def test_a_chinese_query_finds_the_time_zone_combo(self):
        env = private_locale("zh_CN.UTF-8", tempfile.mkdtemp(prefix="tarvo-locale-"))
        if env is None:
            self.skipTest("the zh_CN.UTF-8 locale cannot be made here")
        app = self.start(env)
        self.assertTrue(wait_for(lambda: app.frame.name == "控制中心"), app.frame.name)
        entry = app.wait_find(None, "搜索设置")
        entry.queryComponent().grabFocus()
        app.set_text(entry, "时区")
        names = wait_for(lambda: [n for n in self.results(app, "匹配的设置") if n.startswith("时区")])
        self.assertTrue(names, self.results(app, "匹配的设置"))
        self.assertEqual(names, ["时区，位于日期和时间页面"])
        app.key("Return")
        self.assertTrue(wait_for(lambda: app.frame.name == "日期和时间"), app.frame.name)
        self.assertTrue(wait_for(lambda: app.find("combo box")), "the time-zone combo is not shown")
        # The English text finds it too.
        app.key("ctrl+f")
        app.set_text(entry, "time zone")
        self.assertTrue(wait_for(lambda: [n for n in self.results(app, "匹配的设置") if n.startswith("时区")]),
                        self.results(app, "匹配的设置"))

    def test_a_page_hidden_by_the_edition_is_not_offered(self):
        # This session has no edition package: the system check page is
        # hidden, and none of its controls is offered.
        app = self.start()
        self.assertIsNone(app.find("push button", "System Check"))
        entry, _ = self.search(app, "repeat", "Repeat delay, on the page Keyboard")
        for query in ("system check", "diagnose", "export"):
            app.set_text(entry, query)
            self.assertTrue(wait_for(lambda: app.find("label", "No setting matches the search.")), query)
            self.assertEqual(self.results(app), [], query)

    def test_keys_down_up_and_escape_back_to_the_grid(self):
        app = self.start()
        entry, names = self.search(app, "sound", "The page Sound")
        self.assertIsNone(app.find("push button", "Mouse and Touchpad"))  # the results take the grid's place
        app.key("Down")
        first = wait_for(lambda: (lambda f: f if f is not None and f.getRoleName() == "list item" else None)(
            app.focused()))
        self.assertIsNotNone(first, "Down does not move into the results")
        self.assertEqual(first.name, names[0])
        app.key("Up")
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().name == ENTRY))
        # Typing in the list goes on with the query, in the entry.
        app.key("Down")
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().getRoleName() == "list item"))
        app.key("s")
        self.assertTrue(wait_for(lambda: app.text_of(entry) == "sounds"), app.text_of(entry))
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().name == ENTRY))
        app.key("Escape")
        self.assertTrue(wait_for(lambda: app.text_of(entry) == ""), app.text_of(entry))
        self.assertTrue(wait_for(lambda: app.find("push button", "Mouse and Touchpad")), "the grid is not back")
        self.assertEqual(self.results(app), [])

    def test_control_f_from_a_panel_focuses_the_search(self):
        app = self.start()
        app.click(app.wait_find("push button", "Sound"))
        self.assertTrue(wait_for(lambda: app.frame.name == "Sound"), app.frame.name)
        app.key("ctrl+f")
        self.assertTrue(wait_for(lambda: app.frame.name == "Control Center"), app.frame.name)
        focused = wait_for(lambda: (lambda f: f if f is not None and f.name == ENTRY else None)(app.focused()))
        self.assertIsNotNone(focused, f"focus on {app.focused()}")
        # From a page reached through the result list (Down, then Enter on
        # the row) as well.
        self.search(app, "left-handed", "Left-handed, on the page Mouse and Touchpad")
        app.key("Down")
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().getRoleName() == "list item"))
        app.key("Return")
        self.assertTrue(wait_for(lambda: app.frame.name == "Mouse"), app.frame.name)
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().name == "Left-handed"),
                        app.focused())
        app.key("ctrl+f")
        self.assertTrue(wait_for(lambda: app.frame.name == "Control Center"), app.frame.name)
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().name == ENTRY),
                        app.focused())

    def press(self, app, button):
        button.queryComponent().grabFocus()
        self.assertTrue(wait_for(lambda: app.focused() is not None and app.focused().name == button.name))
        app.key("space")

    def selected_cell(self, app, name):
        """The showing, selected cell of a list row with this name, or None."""
        for cell in app.find_all("table cell", name):
            if has_state(cell, pyatspi.STATE_SELECTED):
                return cell
        return None

    def test_lock_screen_selects_the_shortcut_row(self):
        app = self.start()
        _, names = self.search(app, "lock screen", "Lock screen, in Shortcuts on the page Keyboard")
        self.assertEqual(names[0], "Lock screen, in Shortcuts on the page Keyboard", names)
        app.key("Return")
        self.assertTrue(wait_for(lambda: app.frame.name == "Keyboard"), app.frame.name)
        self.assertIsNotNone(wait_for(lambda: app.find("page tab", "Shortcuts")))
        cell = wait_for(lambda: self.selected_cell(app, "Lock screen"))
        self.assertIsNotNone(cell, "the Lock screen row is not selected and shown")
        focused = wait_for(lambda: (lambda f: f if f is not None and f.getRoleName() == "tree table" else None)(
            app.focused()))
        self.assertIsNotNone(focused, f"focus on {app.focused()}")

    def test_an_autostart_program_is_found_by_its_name(self):
        folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "tarvo-search-probe.desktop")
        with open(path, "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Quokka Probe\nExec=true\n")
        self.addCleanup(os.remove, path)
        app = self.start()
        entry = app.wait_find(None, ENTRY)
        entry.queryComponent().grabFocus()
        app.set_text(entry, "quokka")
        names = wait_for(lambda: [n for n in self.results(app) if n.startswith("Quokka Probe, ")])
        self.assertTrue(names, self.results(app))
        self.assertTrue(names[0].endswith(" on the page Autostart"), names)
        app.key("Return")
        self.assertTrue(wait_for(lambda: self.selected_cell(app, "Quokka Probe")),
                        "the program's row is not selected and shown")

    def test_a_new_custom_shortcut_is_found_after_it_is_added(self):
        app = self.start()
        entry, _ = self.search(app, "lock screen", "Lock screen, in Shortcuts on the page Keyboard")
        app.key("Return")
        self.assertTrue(wait_for(lambda: app.frame.name == "Keyboard"), app.frame.name)
        # The dialog runs its own loop: pressed with the keyboard, the
        # button does not hold up the accessibility call.
        self.press(app, app.wait_find("push button", "Add"))
        dialog = app.wait_find("dialog", "Add Shortcuts")
        # Name above command.
        name, command = sorted(app.find_all("text", root=dialog),
                               key=lambda t: t.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)[1])[:2]
        app.set_text(name, "Wombat Launcher")
        app.set_text(command, "true")
        app.click(app.find("push button", "OK", root=dialog))
        self.assertTrue(wait_for(lambda: app.find("table cell", "Wombat Launcher", showing=False)),
                        "the shortcut was not added")
        app.key("ctrl+f")
        entry = app.wait_find(None, ENTRY)
        app.set_text(entry, "wombat")
        self.assertTrue(wait_for(lambda: "Wombat Launcher, in Shortcuts on the page Keyboard" in self.results(app)),
                        self.results(app))


if __name__ == "__main__":
    unittest.main()
