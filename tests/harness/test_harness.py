#!/usr/bin/python3
'''Self-test of the headless session; runs inside tarvo-session:

    tests/harness/tarvo-session [--xorg] -- tests/harness/test_harness.py

Checks that every part of the session is up and real, that the stand-ins
answer and record their calls, and (with nested sessions) that a session
leaves no process behind, also when it is killed.
'''

import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from gi.repository import Gio, GLib
import pyatspi  # noqa: E402  (imported here: its importer warns under unittest)

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)
import mocks  # noqa: E402

SESSION = os.path.join(HERE, 'tarvo-session')
STATE = os.environ.get('TARVO_SESSION_STATE', '')


def run(*argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, check=False, **kw)


def is_xorg():
    return os.path.exists(os.path.join(STATE, 'xorg.conf'))


def proc_start(pid):
    try:
        with open(f'/proc/{pid}/stat', 'rb') as f:
            data = f.read()
    except OSError:
        return None
    fields = data[data.rindex(b')') + 2:].split()
    if fields[0] in (b'Z', b'X'):
        return None
    return int(fields[19])


def marked_processes(marker):
    found = []
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open(f'/proc/{name}/environ', 'rb') as f:
                env = f.read().split(b'\0')
        except OSError:
            continue
        if f'TARVO_SESSION_ID={marker}'.encode() in env and proc_start(int(name)):
            found.append(int(name))
    return found


def recorded_pids(state):
    with open(os.path.join(state, 'pids'), encoding='utf-8') as f:
        return [(int(p), int(t), n) for p, t, n in (line.split(None, 2) for line in f)]


def left_over(pids):
    return [(p, n.strip()) for p, t, n in pids if proc_start(p) == t]


def wait_until(predicate, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


class Environment(unittest.TestCase):
    def test_private_folders(self):
        self.assertTrue(STATE and os.path.isdir(STATE))
        for var in ('HOME', 'XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME',
                    'XDG_RUNTIME_DIR', 'GSETTINGS_SCHEMA_DIR'):
            with self.subTest(var=var):
                self.assertTrue(os.environ[var].startswith(STATE + '/'), os.environ[var])
                self.assertTrue(os.path.isdir(os.environ[var]))
        self.assertEqual(stat.S_IMODE(os.stat(os.environ['XDG_RUNTIME_DIR']).st_mode), 0o700)
        self.assertEqual(os.environ['GSETTINGS_BACKEND'], 'dconf')
        self.assertNotIn('NO_AT_BRIDGE', os.environ)
        self.assertTrue(os.environ['XDG_DATA_DIRS'].endswith('/usr/local/share:/usr/share'))

    def test_env_file_reproduces_session(self):
        env_file = os.path.join(STATE, 'session.env')
        out = run('bash', '-c', f'source {env_file} && echo "$DISPLAY|$DBUS_SESSION_BUS_ADDRESS'
                  f'|$PULSE_SERVER|$TARVO_SESSION_STATE"', env={'PATH': '/usr/bin:/bin'})
        self.assertEqual(out.stdout.strip(), '|'.join(
            os.environ.get(v, '') for v in ('DISPLAY', 'DBUS_SESSION_BUS_ADDRESS',
                                             'PULSE_SERVER', 'TARVO_SESSION_STATE')))


class Display(unittest.TestCase):
    def test_display_answers(self):
        out = run('xdpyinfo')
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn('RANDR', out.stdout)

    def test_outputs(self):
        out = run('xrandr', '--query')
        self.assertEqual(out.returncode, 0, out.stderr)
        connected = [l.split()[0] for l in out.stdout.splitlines() if ' connected' in l]
        if not is_xorg():
            self.assertEqual(len(connected), 1, out.stdout)
            return
        self.assertEqual(connected, ['DUMMY0', 'DUMMY1', 'DUMMY2'])
        # mode, position, primary and on/off changes are real
        res = run('xrandr', '--output', 'DUMMY2', '--off')
        self.assertEqual(res.returncode, 0, res.stderr)
        res = run('xrandr', '--output', 'DUMMY1', '--mode', '1024x768', '--pos', '0x0',
                  '--primary', '--output', 'DUMMY0', '--pos', '1024x0')
        self.assertEqual(res.returncode, 0, res.stderr)
        lines = run('xrandr', '--query').stdout.splitlines()
        self.assertIn('DUMMY1 connected primary 1024x768+0+0', '\n'.join(lines))
        self.assertIn('DUMMY2 connected', lines)   # connected, no mode: off
        run('xrandr', '--output', 'DUMMY2', '--auto', '--right-of', 'DUMMY0')


class Settings(unittest.TestCase):
    def test_gsettings_goes_through_dconf(self):
        res = run('gsettings', 'set', 'org.gnome.desktop.interface', 'cursor-size', '31')
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertEqual(run('gsettings', 'get', 'org.gnome.desktop.interface',
                             'cursor-size').stdout.strip(), '31')
        self.assertEqual(run('dconf', 'read', '/org/gnome/desktop/interface/cursor-size')
                         .stdout.strip(), '31')
        self.assertTrue(os.path.exists(os.path.join(os.environ['XDG_CONFIG_HOME'],
                                                    'dconf', 'user')))
        self.assertTrue(mocks.has_owner('ca.desrt.dconf', 'session'))

    def test_accessibility_on(self):
        self.assertEqual(run('gsettings', 'get', 'org.gnome.desktop.interface',
                             'toolkit-accessibility').stdout.strip(), 'true')


class Sound(unittest.TestCase):
    def test_pulseaudio(self):
        info = run('pactl', 'info')
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn(os.environ['PULSE_SERVER'], info.stdout)
        self.assertIn('Default Sink: null_a', info.stdout)
        sinks = [l.split('\t')[1] for l in run('pactl', 'list', 'short', 'sinks').stdout.splitlines()]
        self.assertEqual(sinks, ['null_a', 'null_b'])
        sources = run('pactl', 'list', 'short', 'sources').stdout
        self.assertIn('null_in', sources)
        modules = run('pactl', 'list', 'short', 'modules').stdout
        for module in ('module-stream-restore', 'module-card-restore', 'module-always-sink'):
            self.assertIn(module, modules)


class SettingsDaemon(unittest.TestCase):
    def test_owns_name_with_xrandr(self):
        self.assertTrue(mocks.has_owner(mocks.MSD_NAME, 'session'))
        xml = mocks.call(mocks.MSD_NAME, mocks.MSD_XRANDR_PATH,
                         'org.freedesktop.DBus.Introspectable', 'Introspect', None, '(s)')[0]
        self.assertIn('org.mate.SettingsDaemon.XRANDR_2', xml)

    def test_apply_without_monitor_file_is_an_error(self):
        with self.assertRaises(GLib.Error) as ctx:
            mocks.call(mocks.MSD_NAME, mocks.MSD_XRANDR_PATH, 'org.mate.SettingsDaemon.XRANDR_2',
                       'ApplyConfiguration', GLib.Variant('(xx)', (0, 0)))
        self.assertIn('monitors.xml', ctx.exception.message)


class Accessibility(unittest.TestCase):
    def test_bus_and_registry(self):
        address = mocks.atspi_bus_address()
        self.assertTrue(address.startswith('unix:'), address)
        desktop = pyatspi.Registry.getDesktop(0)
        self.assertEqual(desktop.getRoleName(), 'desktop frame')


class Mocks(unittest.TestCase):
    def test_timedate(self):
        n, p, i = mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH, mocks.TIMEDATE_IFACE
        self.assertEqual(mocks.get_property(n, p, i, 'Timezone'), 'Asia/Shanghai')
        self.assertFalse(mocks.get_property(n, p, i, 'NTP'))
        mocks.clear_calls(n, p)
        mocks.call(n, p, i, 'SetTime', GLib.Variant('(xbb)', (1577836800000000, False, True)))
        mocks.call(n, p, i, 'SetTimezone', GLib.Variant('(sb)', ('Europe/Berlin', True)))
        self.assertEqual(mocks.get_property(n, p, i, 'Timezone'), 'Europe/Berlin')
        self.assertEqual(mocks.wait_for_call(n, p, 'SetTime').args, [1577836800000000, False, True])
        self.assertEqual([c.method for c in mocks.calls(n, p)], ['SetTime', 'SetTimezone'])
        mocks.set_ntp(True)
        self.assertTrue(mocks.get_property(n, p, i, 'NTP'))
        mocks.set_ntp(False)
        mocks.set_timezone('Asia/Shanghai')

    def test_accounts(self):
        n, path = mocks.ACCOUNTS_NAME, mocks.user_path()
        self.assertEqual(mocks.call(n, mocks.ACCOUNTS_PATH, mocks.ACCOUNTS_IFACE, 'FindUserById',
                                    GLib.Variant('(x)', (os.getuid(),)), '(o)')[0], path)
        import pwd   # pylint: disable=import-outside-toplevel
        name = pwd.getpwuid(os.getuid()).pw_name
        self.assertEqual(mocks.call(n, mocks.ACCOUNTS_PATH, mocks.ACCOUNTS_IFACE,
                                    'FindUserByName', GLib.Variant('(s)', (name,)), '(o)')[0], path)
        with self.assertRaises(GLib.Error):
            mocks.call(n, mocks.ACCOUNTS_PATH, mocks.ACCOUNTS_IFACE, 'FindUserByName',
                       GLib.Variant('(s)', ('no-such-user',)))
        self.assertEqual(mocks.call(n, mocks.ACCOUNTS_PATH, mocks.ACCOUNTS_IFACE,
                                    'ListCachedUsers', None, '(ao)')[0], [path])
        self.assertEqual(mocks.get_property(n, path, mocks.ACCOUNTS_USER_IFACE, 'Uid'), os.getuid())
        self.assertEqual(mocks.get_property(n, path, mocks.ACCOUNTS_USER_IFACE, 'UserName'), name)
        for method, prop, value in (('SetBackgroundFile', 'BackgroundFile', '/tmp/b.png'),
                                    ('SetRealName', 'RealName', 'Test User'),
                                    ('SetIconFile', 'IconFile', '/tmp/face.png')):
            with self.subTest(method=method):
                mocks.clear_calls(n, path)
                mocks.call(n, path, mocks.ACCOUNTS_USER_IFACE, method, GLib.Variant('(s)', (value,)))
                self.assertEqual(mocks.calls(n, path, method)[0].args, [value])
                self.assertEqual(mocks.get_property(n, path, mocks.ACCOUNTS_USER_IFACE, prop), value)
        other = mocks.add_user(4242, 'guest', 'Guest')
        self.assertEqual(other, mocks.user_path(4242))
        self.assertEqual(len(mocks.call(n, mocks.ACCOUNTS_PATH, mocks.ACCOUNTS_IFACE,
                                        'ListCachedUsers', None, '(ao)')[0]), 2)

    def test_systemd_units(self):
        n, p = mocks.SYSTEMD_NAME, mocks.SYSTEMD_PATH
        units = mocks.list_units()
        self.assertIn(('dbus.service', 'active', 'running'),
                      [(u[0], u[3], u[4]) for u in units])
        self.assertEqual(units[0][6], '/org/freedesktop/systemd1/unit/dbus_2eservice')
        self.assertNotIn('ntp.service', [u[0] for u in units])
        mocks.set_units([('ntp.service', 'Network Time Service', 'loaded', 'active', 'running')])
        self.assertEqual([(u[0], u[4]) for u in mocks.list_units()], [('ntp.service', 'running')])
        self.assertGreaterEqual(len(mocks.calls(n, p, 'ListUnits')), 2)
        mocks.set_units([])
        self.assertEqual(mocks.list_units(), [])

    def test_sysinfo(self):
        n, p, i = mocks.SYSINFO_NAME, mocks.SYSINFO_PATH, mocks.SYSINFO_IFACE
        got = []
        loop = GLib.MainLoop()
        sub = mocks.bus('system').signal_subscribe(
            n, i, 'ReturnSignal', p, None, Gio.DBusSignalFlags.NONE,
            lambda *a: (got.append(a[5].unpack()[0]), loop.quit()))
        GLib.timeout_add_seconds(10, loop.quit)
        try:
            mocks.set_diagnosis_result('/etc/passwd\n/etc/group')
            mocks.bus('system').call(n, p, i, 'start_diagnosis_daemon', None, None,
                                     Gio.DBusCallFlags.NONE, -1, None, None)
            loop.run()
        finally:
            mocks.bus('system').signal_unsubscribe(sub)
            mocks.set_diagnosis_result('ok')
        self.assertEqual(got, ['/etc/passwd\n/etc/group'])
        self.assertEqual(len(mocks.calls(n, p, 'start_diagnosis_daemon')), 1)
        reply = mocks.call(n, p, i, 'export_info_daemon',
                           GLib.Variant('(ab)', ([True, False, True, True, False, False, True],)),
                           '(s)')
        self.assertEqual(reply, ('Info has Been Export At Desktop',))
        self.assertEqual(mocks.calls(n, p, 'export_info_daemon')[-1].args,
                         [[True, False, True, True, False, False, True]])

    def test_sysinfo_answers(self):
        n, p, i = mocks.SYSINFO_NAME, mocks.SYSINFO_PATH, mocks.SYSINFO_IFACE
        bus = mocks.bus('system')
        try:
            mocks.set_diagnosis_start('fail')
            with self.assertRaises(GLib.Error) as failed:
                bus.call_sync(n, p, i, 'start_diagnosis_daemon', None, None,
                              Gio.DBusCallFlags.NONE, 5000, None)
            self.assertIn('com.tarvo.system.info.Error.Failed', failed.exception.message)
            mocks.set_diagnosis_start('never')
            with self.assertRaises(GLib.Error) as unanswered:
                bus.call_sync(n, p, i, 'start_diagnosis_daemon', None, None,
                              Gio.DBusCallFlags.NONE, 300, None)
            self.assertTrue(unanswered.exception.matches(Gio.io_error_quark(),
                                                         Gio.IOErrorEnum.TIMED_OUT))
            mocks.set_export_error('no space left')
            with self.assertRaises(GLib.Error) as export_failed:
                mocks.call(n, p, i, 'export_info_daemon', GLib.Variant('(ab)', ([False] * 7,)), '(s)')
            self.assertIn('no space left', export_failed.exception.message)
        finally:
            mocks.set_diagnosis_start('reply')
            mocks.set_export_error('')
        # With a delay the signal follows the reply.
        got = []
        loop = GLib.MainLoop()
        sub = bus.signal_subscribe(n, i, 'ReturnSignal', p, None, Gio.DBusSignalFlags.NONE,
                                   lambda *a: (got.append(a[5].unpack()[0]), loop.quit()))
        GLib.timeout_add_seconds(10, loop.quit)
        try:
            mocks.set_diagnosis_delay(200)
            replied = []
            bus.call(n, p, i, 'start_diagnosis_daemon', None, None, Gio.DBusCallFlags.NONE, -1,
                     None, lambda b, r: replied.append((b.call_finish(r), list(got))))
            loop.run()
        finally:
            bus.signal_unsubscribe(sub)
            mocks.set_diagnosis_delay(0)
        self.assertEqual(got, ['ok'])
        self.assertEqual(replied, [(GLib.Variant('()', ()), [])])
        self.assertEqual(mocks.call(n, p, i, 'export_info_daemon',
                                    GLib.Variant('(ab)', ([True] * 7,)), '(s)'),
                         ('Info has Been Export At Desktop',))

    def test_devapi_records_only(self):
        n, p = mocks.DEVAPI_NAME, mocks.DEVAPI_PATH
        mocks.clear_calls(n, p)
        target = os.path.join(STATE, 'not-created')
        mocks.call(n, p, mocks.DEVAPI_IFACE, 'root_run_cmd', GLib.Variant('(s)', (f'touch {target}',)))
        self.assertEqual(mocks.wait_for_call(n, p, 'root_run_cmd').args, [f'touch {target}'])
        self.assertFalse(os.path.exists(target))

    def test_user_guide(self):
        n, p = mocks.USERGUIDE_NAME, mocks.USERGUIDE_PATH
        self.assertEqual(n, f'com.tarvoUserGuide.hotel_{os.getuid()}')
        mocks.clear_calls(n, p)
        mocks.call(n, p, mocks.USERGUIDE_IFACE, 'showGuide', GLib.Variant('(s)', ('tarvo-control-center',)))
        self.assertEqual([tuple(c[1:]) for c in mocks.calls(n, p)],
                         [('showGuide', ['tarvo-control-center'])])

    def test_no_real_system_service_activatable(self):
        with self.assertRaises(GLib.Error):
            mocks.call('org.freedesktop.login1', '/org/freedesktop/login1',
                       'org.freedesktop.DBus.Peer', 'Ping')


class NestedSession(unittest.TestCase):
    '''Runs further sessions inside this one.'''

    def nested(self, args, command, **kw):
        return subprocess.run([SESSION] + args + ['--'] + command, capture_output=True,
                              text=True, check=False, timeout=60, **kw)

    def test_status_schemas_and_clean_end(self):
        with tempfile.TemporaryDirectory() as tmp:
            schemas = os.path.join(tmp, 'schemas')
            os.mkdir(schemas)
            with open(os.path.join(schemas, 'org.tarvo.harness.test.gschema.xml'), 'w') as f:
                f.write('<schemalist><schema id="org.tarvo.harness.test" '
                        'path="/org/tarvo/harness/test/"><key name="word" type="s">'
                        '<default>"fixture"</default></key></schema></schemalist>')
            state = os.path.join(tmp, 'state')
            env_file = os.path.join(tmp, 'env')
            res = self.nested(
                ['--schemas', schemas, '--state', state, '--env-file', env_file],
                ['bash', '-c', 'gsettings get org.tarvo.harness.test word; '
                 'gsettings get org.mate.interface gtk-theme >/dev/null || exit 1; '
                 'echo "$TARVO_SESSION_ID"; sleep 300 & exit 3'])
            self.assertEqual(res.returncode, 3, res.stderr)
            out = res.stdout.split()
            self.assertEqual(out[0], "'fixture'")
            self.assertIn(f'state folder kept: {state}', res.stderr)
            self.assertTrue(os.path.exists(os.path.join(state, 'msd.log')))
            with open(env_file) as f:
                self.assertIn('export DISPLAY=', f.read())
            self.assertEqual(left_over(recorded_pids(state)), [])
            self.assertEqual(marked_processes(out[1]), [])

    def test_stand_in_settings_from_environment(self):
        with tempfile.TemporaryDirectory() as tmp:
            units = os.path.join(tmp, 'units.json')
            with open(units, 'w') as f:
                json.dump([['ntp.service', 'Network Time Service', 'loaded', 'active', 'running']], f)
            env = dict(os.environ, TARVO_SESSION_UNITS=units,
                       TARVO_SESSION_TIMEDATE='{"Timezone": "Europe/Paris", "NTP": true}')
            script = ('import sys; sys.path.insert(0, %r); import mocks; '
                      'print(mocks.list_units()[0][0], mocks.list_units()[0][4], '
                      'mocks.get_property(mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH, '
                      'mocks.TIMEDATE_IFACE, "Timezone"), '
                      'mocks.get_property(mocks.TIMEDATE_NAME, mocks.TIMEDATE_PATH, '
                      'mocks.TIMEDATE_IFACE, "NTP"))' % HERE)
            res = self.nested(['--no-msd', '--no-pulse', '--no-atspi'],
                              ['/usr/bin/python3', '-c', script], env=env)
            self.assertEqual(res.returncode, 0, res.stderr)
            self.assertEqual(res.stdout.split(), ['ntp.service', 'running', 'Europe/Paris', 'True'])

    def test_window_manager_started_replaced_and_stopped(self):
        wm = os.path.join(HERE, 'tarvo-wm')
        res = self.nested(['--wm', '--no-msd', '--no-pulse', '--no-atspi'],
                          ['bash', '-c', f'set -e; {wm} name; first=$({wm} window); '
                           f'{wm} replace >/dev/null; second=$({wm} window); '
                           f'[ "$first" != "$second" ]; {wm} stop; echo "[$({wm} window)]"; '
                           'echo "$TARVO_SESSION_ID"'])
        self.assertEqual(res.returncode, 0, res.stderr)
        out = res.stdout.splitlines()
        self.assertEqual(out[0], 'Metacity (Marco)')
        self.assertEqual(out[1], '[]')
        self.assertEqual(marked_processes(out[2]), [])

    def test_system_dconf_database(self):
        # a value and a lock from the keyfiles, and a lock added while a
        # client watches: it hears "writable-changed" and writes are refused
        script = (
            'import os, sys; sys.path.insert(0, %r); import mocks\n'
            'from gi.repository import Gio, GLib\n'
            's = Gio.Settings.new("org.mate.peripherals-mouse")\n'
            'print(s.get_int("double-click"), s.is_writable("double-click"),\n'
            '      s.is_writable("left-handed"))\n'
            'heard = []\n'
            's.connect("writable-changed::left-handed", lambda *a: heard.append(1))\n'
            'ctx = GLib.MainContext.default()\n'
            'import time\n'
            'def run_for(seconds, until=lambda: False):\n'
            '    end = time.monotonic() + seconds\n'
            '    while time.monotonic() < end and not until():\n'
            '        ctx.iteration(False) or time.sleep(0.01)\n'
            # dconf asks the system bus for its notices from a thread of its
            # own, with nothing to wait on: a client that has just started is
            # given a moment, as an open page has had
            'run_for(1)\n'
            'mocks.set_dconf_lock("/org/mate/desktop/peripherals/mouse/left-handed")\n'
            'run_for(20, lambda: heard)\n'
            'print(bool(heard), s.is_writable("left-handed"), s.set_boolean("left-handed", True))\n'
            'print(open("/etc/dconf/db/site.d/50-test").readline().strip())\n' % HERE)
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, 'locks'))
            with open(os.path.join(tmp, '50-test'), 'w') as f:
                f.write('[org/mate/desktop/peripherals/mouse]\ndouble-click=555\n')
            with open(os.path.join(tmp, 'locks', 'mouse'), 'w') as f:
                f.write('/org/mate/desktop/peripherals/mouse/double-click\n')
            res = self.nested(['--no-msd', '--no-pulse', '--no-atspi', '--dconf-db', tmp],
                              ['/usr/bin/python3', '-c', script])
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertEqual(res.stdout.splitlines(), ['555 False True', 'True False False',
                                                   '[org/mate/desktop/peripherals/mouse]'])
        self.assertFalse(os.path.exists('/etc/dconf/db/site.d'), 'the machine\'s folder changed')

    def test_success_removes_state(self):
        res = self.nested(['--no-msd', '--no-pulse', '--no-atspi'],
                          ['bash', '-c', 'echo $TARVO_SESSION_STATE'])
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertFalse(os.path.exists(res.stdout.strip()))

    def test_signal_status(self):
        with tempfile.TemporaryDirectory() as tmp:
            res = self.nested(['--no-msd', '--no-pulse', '--no-atspi', '--state', tmp],
                              ['bash', '-c', 'kill -TERM $$'])
            self.assertEqual(res.returncode, 128 + signal.SIGTERM, res.stderr)

    def check_killed(self, signum):
        with tempfile.TemporaryDirectory() as tmp:
            state = os.path.join(tmp, 'state')
            env_file = os.path.join(tmp, 'env')
            proc = subprocess.Popen([SESSION, '--state', state, '--env-file', env_file, '--',
                                     'sleep', '300'], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, text=True)
            self.assertTrue(wait_until(lambda: os.path.exists(env_file), 30))
            with open(env_file) as f:
                marker = [l.split('=', 1)[1].strip() for l in f
                          if l.startswith('export TARVO_SESSION_ID=')][0]
            pids = recorded_pids(state)
            self.assertGreaterEqual(len(marked_processes(marker)), len(pids))
            proc.send_signal(signum)
            proc.communicate(timeout=30)
            if signum != signal.SIGKILL:
                self.assertEqual(proc.returncode, 128 + signum)
            self.assertTrue(wait_until(lambda: not left_over(pids) and
                                       not marked_processes(marker)),
                            f'left: {left_over(pids)} {marked_processes(marker)}')
            if signum == signal.SIGKILL:
                # the watchdog did the work and wrote down what it ended
                watchdog_log = os.path.join(state, 'watchdog.log')

                def logged():
                    try:
                        with open(watchdog_log) as f:
                            return f.read().endswith('\n')
                    except OSError:
                        return False
                self.assertTrue(wait_until(logged))

    def test_terminated(self):
        self.check_killed(signal.SIGTERM)

    def test_killed_outright(self):
        self.check_killed(signal.SIGKILL)


if __name__ == '__main__':
    unittest.main(verbosity=2)
