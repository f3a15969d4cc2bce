#!/usr/bin/python3
'''Screenshots of the control center's pages, inside tarvo-session.

    tests/harness/tarvo-session -- tests/harness/screenshot.py --out DIR \\
        [--pages FILE] [--page NAME=ACCESSIBLE-NAME]... [--timeout S] \\
        [-- tarvo-control-center [ARGS...]]

Starts the program given after "--" (or, without one, attaches to a running
application named --app, default "tarvo-control-center"), waits through
AT-SPI until its main window shows, and writes DIR/00-home.png. Then, for
each page in order, it presses the control whose accessible name is given
(through its AT-SPI action, a tab through its tab list's selection, or a
pointer click at its centre when it has neither), waits until the window's
title has changed (or, for a tab inside a page, its picture) and the window
has redrawn and stopped changing, and writes DIR/NN-PAGE.png.
With --query TEXT it then types TEXT into the home page's search (the
editable control named --search-entry), waits for its result list and
writes DIR/00-home-search.png, and clears the search again.
A control that cannot be found or pressed is logged and skipped. DIR/index.txt
lists every step with its result; DIR/controls.txt the role and accessible
name of every showing control with an action on the first screen.

The pages come from --page arguments, or a --pages file with one
"page-name=accessible-name" per line (# starts a comment); by default the
navigation-bar labels of the panels and finally the home button.
'''

import argparse
import os
import re
import subprocess
import sys
import time

import gi
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402
import pyatspi  # noqa: E402

DEFAULT_PAGES = [
    ('datetime', 'Time and Dates'),
    ('user-accounts', 'User Account'),
    ('personalization', 'Personalization'),
    ('default-applications', 'Default Aplication'),
    ('keyboard', 'Keyboard'),
    ('mouse', 'Mouse'),
    ('sound', 'Sound'),
    ('network', 'Network Agent'),
    ('autostart', 'Autostart'),
    ('display', 'MonitorMainpage'),
    ('power', 'Power Management'),
    ('system-check', 'System Check'),
    ('home', 'Home'),
]


def log(msg):
    sys.stderr.write(f'screenshot: {msg}\n')
    sys.stderr.flush()


def parse_pair(text):
    if '=' not in text:
        raise argparse.ArgumentTypeError(f'{text!r} is not PAGE=ACCESSIBLE-NAME')
    page, name = text.split('=', 1)
    return page.strip(), name.strip()


def read_pages(path):
    pages = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                pages.append(parse_pair(line))
    return pages


def states(acc):
    try:
        return acc.getState()
    except Exception:   # noqa: BLE001 - object went away
        return None


def showing(acc):
    st = states(acc)
    return st is not None and st.contains(pyatspi.STATE_SHOWING)


def find_app(pid, app_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            if pid is not None and app.get_process_id() == pid:
                return app
            if pid is None and app.name == app_name:
                return app
        except Exception:   # noqa: BLE001 - application went away
            continue
    return None


def find_window(app):
    for child in app:
        if child is not None and child.getRoleName() in ('frame', 'window') and showing(child):
            return child
    return None


def extents(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height
    except Exception:   # noqa: BLE001 - no component
        return None


class Screen:
    def __init__(self):
        Gdk.init([])
        self.root = Gdk.get_default_root_window()

    def grab(self, area=None):
        if area is None:
            area = (0, 0, self.root.get_width(), self.root.get_height())
        x, y, w, h = area
        rw, rh = self.root.get_width(), self.root.get_height()
        x, y = max(0, x), max(0, y)
        w, h = min(w, rw - x), min(h, rh - y)
        if w <= 0 or h <= 0:
            x, y, w, h = 0, 0, rw, rh
        return Gdk.pixbuf_get_from_window(self.root, x, y, w, h)

    def settle(self, area, timeout=10.0, changed_from=None, quiet=0.5):
        '''Wait until the area differs from the grab `changed_from` (when
        given: the window has redrawn) and then until it has not changed for
        `quiet` seconds (a page that fills its lists as it goes, such as the
        wallpaper grid on a first visit, is taken once it is full); return
        the last grab.'''
        if changed_from is not None:
            wait_for(lambda: not same(self.grab(area), changed_from), min(timeout, 3.0))
        last = self.grab(area)
        since = time.monotonic()
        deadline = since + timeout
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.grab(area)
            if not same(now, last):
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
        return last


def same(a, b):
    return a is not None and b is not None and a.get_pixels() == b.get_pixels()


def wait_for(condition, timeout):
    '''Poll until condition() holds; whether it did within `timeout` s.'''
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def name_of(acc):
    try:
        return acc.name
    except Exception:   # noqa: BLE001 - object went away
        return None


def press(app, name):
    '''Press the showing control named `name`; returns how, or None.'''
    matches = pyatspi.findAllDescendants(app, lambda a: a is not None and a.name == name)
    matches = [m for m in matches if showing(m)]
    if not matches:
        return None
    matches.sort(key=lambda a: a.getRoleName() != 'push button')
    for acc in matches:
        try:
            action = acc.queryAction()
        except NotImplementedError:
            action = None
        if action is not None and action.nActions > 0:
            names = [action.getName(i) for i in range(action.nActions)]
            index = names.index('click') if 'click' in names else 0
            if action.doAction(index):
                return f'{acc.getRoleName()} action {names[index]}'
    # A tab has no action: it is chosen through its tab list's selection (a
    # pointer click misses at a scale where the extents are not in pixels).
    for acc in matches:
        try:
            if acc.getRoleName() == 'page tab' and \
                    acc.parent.querySelection().selectChild(acc.getIndexInParent()):
                return 'page tab selection'
        except (NotImplementedError, Exception):  # noqa: BLE001
            pass
    box = extents(matches[0])
    if box and box[2] > 0 and box[3] > 0:
        pyatspi.Registry.generateMouseEvent(box[0] + box[2] // 2, box[1] + box[3] // 2, 'b1c')
        return f'{matches[0].getRoleName()} pointer click'
    return None


def list_controls(app, path):
    '''Write the showing controls that have an action, with role and name.'''
    lines = []
    for acc in pyatspi.findAllDescendants(app, lambda a: a is not None and showing(a)):
        try:
            if acc.queryAction().nActions > 0:
                lines.append(f'{acc.getRoleName()}\t{acc.name}')
        except NotImplementedError:
            continue
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def shoot_search(app, screen, area, shoot, query, entry_name):
    '''Types the query into the search entry, shoots the home page with its
    results, and empties the entry; returns the index line.'''
    entries = [a for a in pyatspi.findAllDescendants(app, lambda a: a is not None and a.name == entry_name)
               if showing(a)]
    if not entries:
        log(f'search: no showing control named "{entry_name}"; skipped')
        return f'home-search\t{entry_name}\tnot found\t-'
    entry = entries[0]
    before = screen.grab(area())
    try:
        entry.queryComponent().grabFocus()
        entry.queryEditableText().setTextContents(query)
    except Exception as e:   # noqa: BLE001 - keep going with the pages
        log(f'search: typing "{query}" failed: {e}')
        return f'home-search\t{entry_name}\tfailed\t-'
    # The results are listed a moment after the last key.
    time.sleep(0.5)
    path = shoot(0, 'home-search', before)
    log(f'search: typed "{query}" -> {path}')
    try:
        entry.queryEditableText().setTextContents('')
    except Exception:   # noqa: BLE001
        pass
    time.sleep(0.3)
    return f'home-search\t{query}\ttyped\t{path or "-"}'


def main(argv):
    if '--' in argv:
        i = argv.index('--')
        argv, command = argv[:i], argv[i + 1:]
    else:
        command = []
    p = argparse.ArgumentParser(description='Screenshots of the control center pages.')
    p.add_argument('--out', required=True, help='output folder')
    p.add_argument('--pages', help='file of PAGE=ACCESSIBLE-NAME lines')
    p.add_argument('--page', action='append', type=parse_pair, default=[],
                   metavar='PAGE=NAME', help='a page and the accessible name that opens it')
    p.add_argument('--app', default='tarvo-control-center',
                   help='application to attach to when no command is given')
    p.add_argument('--timeout', type=float, default=30.0,
                   help='seconds to wait for the main window')
    p.add_argument('--query', help='a search to shoot on the home page')
    p.add_argument('--search-entry', default='Search settings',
                   help='accessible name of the home page search entry')
    p.add_argument('--full-screen', action='store_true',
                   help='grab the whole screen instead of the window')
    opts = p.parse_args(argv)
    pages = opts.page or (read_pages(opts.pages) if opts.pages else DEFAULT_PAGES)
    os.makedirs(opts.out, exist_ok=True)

    proc = None
    if command:
        program_log = open(os.path.join(opts.out, 'program.log'), 'wb')
        env = dict(os.environ)
        env.pop('NO_AT_BRIDGE', None)
        try:
            proc = subprocess.Popen(command, stdout=program_log, stderr=subprocess.STDOUT, env=env)
        except OSError as e:
            log(f'cannot start {command[0]}: {e}')
            return 1
    screen = Screen()
    index = []
    try:
        deadline = time.monotonic() + opts.timeout
        window = None
        while window is None:
            if proc is not None and proc.poll() is not None:
                log(f'{command[0]} exited with status {proc.returncode} before its window showed')
                return 1
            if time.monotonic() > deadline:
                log('timed out waiting for the main window')
                return 1
            app = find_app(proc.pid if proc else None, opts.app)
            window = find_window(app) if app is not None else None
            if window is None:
                time.sleep(0.05)
        log(f'main window "{window.name}" of {app.name} is showing')

        def area():
            return None if opts.full_screen else extents(window)

        def shoot(number, page, before=None):
            path = os.path.join(opts.out, f'{number:02d}-{re.sub(r"[^A-Za-z0-9_.-]", "_", page)}.png')
            pix = screen.settle(area(), changed_from=before)
            if pix is None or not pix.savev(path, 'png', [], []):
                log(f'{page}: could not write {path}')
                return None
            return path

        first = shoot(0, 'home')
        list_controls(app, os.path.join(opts.out, 'controls.txt'))
        index.append(f'home\t-\t{"ok" if first else "failed"}\t{first or "-"}')
        if first is None:
            return 1
        if opts.query:
            index.append(shoot_search(app, screen, area, shoot, opts.query, opts.search_entry))
        for number, (page, name) in enumerate(pages, start=1):
            # What the window shows and is called before the press: the page
            # is captured once its title has changed and it has redrawn.
            title = name_of(window)
            before = screen.grab(area())
            try:
                how = press(app, name)
            except Exception as e:   # noqa: BLE001 - keep going with the next page
                how = None
                log(f'{page}: pressing "{name}" failed: {e}')
            if how is None:
                log(f'{page}: no showing control named "{name}"; skipped')
                index.append(f'{page}\t{name}\tnot found\t-')
                continue
            # A tab inside a page keeps the title: then the window's picture
            # changing is what tells that it is shown.
            if not wait_for(lambda: name_of(window) != title or
                            not same(screen.grab(area()), before), 5.0):
                log(f'{page}: the title stayed "{title}" and the window did not change')
            path = shoot(number, page, before)
            log(f'{page}: pressed "{name}" ({how}) -> {path}')
            index.append(f'{page}\t{name}\t{how}\t{path or "-"}')
    finally:
        with open(os.path.join(opts.out, 'index.txt'), 'w', encoding='utf-8') as f:
            f.write('\n'.join(index) + '\n')
        if proc is not None and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
