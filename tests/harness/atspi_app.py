"""The installed program as a process, driven through the accessibility bus
(inside tarvo-session).

    app = AtspiApp.start(env={"TARVO_TASEC_FUNCS": "3"})
    entry = app.wait_find("text", "Search settings")
    app.set_text(entry, "repeat")
    app.key("Return")
    app.stop()
"""

import os
import subprocess
import tempfile
import time

import pyatspi

PROGRAM = os.path.join(os.environ.get("TARVO_INSTALL_PREFIX", "/usr"), "bin", "tarvo-control-center")


def wait_scale():
    """The factor waits stretch by ($TARVO_WAIT_SCALE, at least 1: the
    session sets it where the program runs several times slower)."""
    try:
        return max(1.0, float(os.environ.get("TARVO_WAIT_SCALE", "1")))
    except ValueError:
        return 1.0


def wait_for(predicate, timeout=20.0, step=0.1):
    """Polls until predicate() gives a true value (errors count as false:
    the tree changes while it is read); returns the last value.  The
    time-out is stretched by wait_scale()."""
    end = time.monotonic() + timeout * wait_scale()
    while True:
        try:
            value = predicate()
        except Exception:  # noqa: BLE001
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:  # noqa: BLE001 - the object went away
        return False


def private_locale(name, folder=None):
    """Compiles the locale `name` ("zh_CN.UTF-8") from the system's locale
    sources into a folder of its own; returns the environment that selects
    it (LOCPATH and LANG), or None when it cannot be made."""
    folder = folder or tempfile.mkdtemp(prefix="tarvo-locale-")
    source, _, charset = name.partition(".")
    result = subprocess.run(["localedef", "-i", source, "-f", charset or "UTF-8",
                             os.path.join(folder, name)], capture_output=True)
    if not os.path.isdir(os.path.join(folder, name)):
        print(result.stderr.decode(errors="replace"))
        return None
    return {"LOCPATH": folder, "LANG": name, "LC_ALL": name, "LANGUAGE": ""}


class AtspiApp:
    def __init__(self, proc):
        self.proc = proc
        self.app = wait_for(self._find_app)
        if self.app is None:
            raise AssertionError("the program is not on the accessibility bus")
        self.frame = wait_for(lambda: self.app[0] if self.app.childCount and self.app[0].name else None)

    @classmethod
    def start(cls, args=(), env=None):
        full = dict(os.environ)
        full.pop("NO_AT_BRIDGE", None)
        full.update(env or {})
        proc = subprocess.Popen([PROGRAM, *args], env=full, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        return cls(proc)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def _find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.proc.pid:
                return app
        return None

    def find_all(self, role=None, name=None, showing=True, root=None):
        """The objects below `root` (the application) with that role name
        and accessible name (None: any), showing ones only unless told."""
        def matches(node):
            if node is None:
                return False
            if role is not None and node.getRoleName() != role:
                return False
            if name is not None and node.name != name:
                return False
            return not showing or has_state(node, pyatspi.STATE_SHOWING)
        return pyatspi.findAllDescendants(root or self.app, matches)

    def find(self, role=None, name=None, showing=True, root=None):
        found = self.find_all(role, name, showing, root)
        return found[0] if found else None

    def wait_find(self, role=None, name=None, showing=True, timeout=20.0):
        found = wait_for(lambda: self.find(role, name, showing), timeout)
        if found is None:
            raise AssertionError(f"no {'showing ' if showing else ''}{role or 'object'} named {name!r}")
        return found

    def focused(self):
        """The object that has the keyboard focus, or None."""
        found = pyatspi.findDescendant(self.app, lambda n: n is not None
                                       and has_state(n, pyatspi.STATE_FOCUSED))
        return found

    def click(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("click") if "click" in names else 0)

    def set_text(self, node, text):
        node.queryEditableText().setTextContents(text)

    def text_of(self, node):
        t = node.queryText()
        return t.getText(0, t.characterCount)

    def window_id(self):
        """The X window of the main window: the largest shown window of the
        process (a tooltip or a pop-up may be shown as well)."""
        def area(wid):
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                                 capture_output=True, text=True).stdout
            geometry = dict(line.split("=", 1) for line in out.split() if "=" in line)
            return int(geometry.get("WIDTH", 0)) * int(geometry.get("HEIGHT", 0))
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                             capture_output=True, text=True).stdout.split()
        return max(out, key=area) if out else None

    def key(self, *keys):
        """Presses keys ("Return", "ctrl+f") on the focused main window."""
        wid = wait_for(self.window_id)
        if wid is None:
            raise AssertionError("the main window has no X window")
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
