'''Helpers for tests that run inside tarvo-session.

Reads the session's buses from DBUS_SESSION_BUS_ADDRESS and
DBUS_SYSTEM_BUS_ADDRESS and talks to the python-dbusmock stand-ins through
their org.freedesktop.DBus.Mock interface:

    import mocks
    mocks.clear_calls(mocks.ACCOUNTS_NAME, mocks.user_path())
    ...  # let the program do its work
    call = mocks.wait_for_call(mocks.ACCOUNTS_NAME, mocks.user_path(), 'SetBackgroundFile')
    assert call.args == ['/usr/share/backgrounds/a.png']

Every call that a mock received is a `Call(time, method, args)`; `args` are
plain Python values (GLib's unpacking of the D-Bus values).

Needs Debian's python3-gi (run with /usr/bin/python3).
'''

import os
import subprocess
import time
from collections import namedtuple

from gi.repository import Gio, GLib

MOCK_IFACE = 'org.freedesktop.DBus.Mock'

TIMEDATE_NAME = 'org.freedesktop.timedate1'
TIMEDATE_PATH = '/org/freedesktop/timedate1'
TIMEDATE_IFACE = 'org.freedesktop.timedate1'

ACCOUNTS_NAME = 'org.freedesktop.Accounts'
ACCOUNTS_PATH = '/org/freedesktop/Accounts'
ACCOUNTS_IFACE = 'org.freedesktop.Accounts'
ACCOUNTS_USER_IFACE = 'org.freedesktop.Accounts.User'

SYSTEMD_NAME = 'org.freedesktop.systemd1'
SYSTEMD_PATH = '/org/freedesktop/systemd1'
SYSTEMD_IFACE = 'org.freedesktop.systemd1.Manager'

SYSINFO_NAME = 'com.tarvo.system.info'
SYSINFO_PATH = '/CustdomObject'
SYSINFO_IFACE = 'com.tarvo.system.info.interface'

DEVAPI_NAME = 'cn.tarvoos.TarvoDevAPI'
DEVAPI_PATH = '/'
DEVAPI_IFACE = 'cn.tarvoos.TarvoDevAPI'

USERGUIDE_NAME = f'com.tarvoUserGuide.hotel_{os.getuid()}'
USERGUIDE_PATH = '/'
USERGUIDE_IFACE = 'com.guide.hotel'

MSD_NAME = 'org.mate.SettingsDaemon'
MSD_XRANDR_PATH = '/org/mate/SettingsDaemon/XRANDR'

SESSION_BUS_NAMES = (USERGUIDE_NAME, MSD_NAME)

DEFAULT_TIMEOUT = 10.0

Call = namedtuple('Call', 'time method args')

_buses = {}


def bus(kind='system'):
    '''The session's 'system' or 'session' bus connection (cached).'''
    if kind not in ('system', 'session'):
        raise ValueError(f'unknown bus {kind!r}')
    if kind not in _buses:
        address = os.environ['DBUS_SYSTEM_BUS_ADDRESS' if kind == 'system'
                             else 'DBUS_SESSION_BUS_ADDRESS']
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        _buses[kind] = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    return _buses[kind]


def _bus_for(name, kind):
    if kind is None:
        kind = 'session' if name in SESSION_BUS_NAMES else 'system'
    return bus(kind)


def call(name, path, iface, method, args=None, reply=None, kind=None, timeout=5.0):
    '''Call a method synchronously; `args` is a GLib.Variant tuple or None.
    Returns the unpacked reply tuple.'''
    result = _bus_for(name, kind).call_sync(
        name, path, iface, method, args, GLib.VariantType(reply) if reply else None,
        Gio.DBusCallFlags.NONE, int(timeout * 1000), None)
    return result.unpack() if result is not None else ()


def calls(name, path, method=None, kind=None):
    '''The calls the mock object `path` of `name` recorded since the last
    clear_calls(), oldest first; only those of `method` when given.'''
    if method is None:
        rows = call(name, path, MOCK_IFACE, 'GetCalls', None, '(a(tsav))', kind)[0]
        return [Call(t, m, list(a)) for t, m, a in rows]
    rows = call(name, path, MOCK_IFACE, 'GetMethodCalls', GLib.Variant('(s)', (method,)),
                '(a(tav))', kind)[0]
    return [Call(t, method, list(a)) for t, a in rows]


def clear_calls(name, path, kind=None):
    call(name, path, MOCK_IFACE, 'ClearCalls', None, None, kind)


def wait_for_call(name, path, method, count=1, timeout=DEFAULT_TIMEOUT, kind=None,
                  context=None):
    '''Wait until `method` was called at least `count` times; returns the
    last of those calls. Iterates `context` (default: the default GLib main
    context) while waiting, so that a program in this process keeps running.
    Raises TimeoutError.'''
    ctx = context or GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        found = calls(name, path, method, kind)
        if len(found) >= count:
            return found[count - 1]
        if time.monotonic() > deadline:
            raise TimeoutError(f'{name} {path}: {method} called {len(found)} times, '
                               f'waited for {count}')
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.01)


def get_property(name, path, iface, prop, kind=None):
    return call(name, path, 'org.freedesktop.DBus.Properties', 'Get',
                GLib.Variant('(ss)', (iface, prop)), '(v)', kind)[0]


def set_property(name, path, iface, prop, value, kind=None):
    '''Change a property of a mock and send PropertiesChanged. `value` is a
    GLib.Variant (its type is the property's type).'''
    if not isinstance(value, GLib.Variant):
        raise TypeError('value must be a GLib.Variant')
    call(name, path, MOCK_IFACE, 'UpdateProperties',
         GLib.Variant('(sa{sv})', (iface, {prop: value})), None, kind)


def emit_signal(name, path, iface, signal, signature, args, kind=None):
    '''Let a mock send a signal; `args` a list of GLib.Variant (one per
    argument of `signature`).'''
    call(name, path, MOCK_IFACE, 'EmitSignal',
         GLib.Variant('(sssav)', (iface, signal, signature, args)), None, kind)


# -- time service ------------------------------------------------------------

def set_ntp(on):
    for prop in ('NTP', 'NTPSynchronized'):
        set_property(TIMEDATE_NAME, TIMEDATE_PATH, TIMEDATE_IFACE, prop, GLib.Variant('b', on))


def set_can_ntp(on):
    set_property(TIMEDATE_NAME, TIMEDATE_PATH, TIMEDATE_IFACE, 'CanNTP', GLib.Variant('b', on))


def set_timezone(zone):
    set_property(TIMEDATE_NAME, TIMEDATE_PATH, TIMEDATE_IFACE, 'Timezone',
                 GLib.Variant('s', zone))


# -- service manager -----------------------------------------------------------

def set_units(units):
    '''Replace the unit list that ListUnits returns: rows of
    (name, description, load_state, active_state, sub_state).'''
    call(SYSTEMD_NAME, SYSTEMD_PATH, MOCK_IFACE, 'SetUnits',
         GLib.Variant('(a(sssss))', ([tuple(u) for u in units],)))


def list_units():
    return call(SYSTEMD_NAME, SYSTEMD_PATH, SYSTEMD_IFACE, 'ListUnits', None,
                '(a(ssssssouso))')[0]


# -- accounts service ------------------------------------------------------------

def user_path(uid=None):
    return f'{ACCOUNTS_PATH}/User{os.getuid() if uid is None else uid}'


def add_user(uid, name, real_name=''):
    return call(ACCOUNTS_NAME, ACCOUNTS_PATH, MOCK_IFACE, 'AddUser',
                GLib.Variant('(tss)', (uid, name, real_name)), '(o)')[0]


# -- system-information service ------------------------------------------------------

def set_diagnosis_result(text):
    '''What ReturnSignal carries after start_diagnosis_daemon (default "ok").'''
    call(SYSINFO_NAME, SYSINFO_PATH, MOCK_IFACE, 'SetDiagnosisResult', GLib.Variant('(s)', (text,)))


def set_diagnosis_auto_return(on):
    '''With False, start_diagnosis_daemon only replies; send the result with
    send_diagnosis_result().'''
    call(SYSINFO_NAME, SYSINFO_PATH, MOCK_IFACE, 'SetAutoReturn', GLib.Variant('(b)', (on,)))


def send_diagnosis_result(text):
    emit_signal(SYSINFO_NAME, SYSINFO_PATH, SYSINFO_IFACE, 'ReturnSignal', 's',
                [GLib.Variant('s', text)])


def set_export_reply(text):
    call(SYSINFO_NAME, SYSINFO_PATH, MOCK_IFACE, 'SetExportReply', GLib.Variant('(s)', (text,)))


def set_diagnosis_start(mode):
    '''How start_diagnosis_daemon answers: "reply" (default), "fail" (a D-Bus
    error) or "never".'''
    call(SYSINFO_NAME, SYSINFO_PATH, MOCK_IFACE, 'SetStartMode', GLib.Variant('(s)', (mode,)))


def set_diagnosis_delay(ms):
    '''Milliseconds between the reply and the automatic ReturnSignal.'''
    call(SYSINFO_NAME, SYSINFO_PATH, MOCK_IFACE, 'SetReturnDelay', GLib.Variant('(u)', (ms,)))


def set_export_error(text):
    '''A non-empty text makes export_info_daemon fail with it.'''
    call(SYSINFO_NAME, SYSINFO_PATH, MOCK_IFACE, 'SetExportError', GLib.Variant('(s)', (text,)))


# -- desktop ---------------------------------------------------------------------------

def has_owner(name, kind=None):
    return call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                'NameHasOwner', GLib.Variant('(s)', (name,)), '(b)', kind)[0]


def atspi_bus_address():
    return call('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None, '(s)',
                'session')[0]


def answer_display_dialog(keep=True, timeout=DEFAULT_TIMEOUT):
    '''Press "Keep This Configuration" (or "Restore Previous Configuration")
    in mate-settings-daemon's confirmation dialog after an XRANDR apply.
    Needs the AT-SPI bus. Raises TimeoutError when no such dialog shows.'''
    import pyatspi   # pylint: disable=import-outside-toplevel
    label = 'Keep This Configuration' if keep else 'Restore Previous Configuration'
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != 'mate-settings-daemon':
                continue
            button = pyatspi.findDescendant(
                app, lambda a: a.getRoleName() == 'push button' and a.name == label)
            if button is not None:
                button.queryAction().doAction(0)
                return
        time.sleep(0.05)
    raise TimeoutError(f'no "{label}" button of mate-settings-daemon')


# -- the system dconf database (tarvo-session --dconf-db) -------------------------

def set_dconf_lock(path, locked=True):
    '''Add `path` (a key's dconf path, or a folder ending in "/") to the
    session's lock list, or remove it, and run `dconf update`: every client
    sees the change at once ("writable-changed").'''
    db = os.environ['TARVO_SESSION_DCONF_DB']
    name = os.path.join(db, 'site.d', 'locks', 'tests')
    try:
        with open(name, encoding='utf-8') as f:
            lines = [l for l in f.read().splitlines() if l and l != path]
    except FileNotFoundError:
        lines = []
    if locked:
        lines.append(path)
    with open(name, 'w', encoding='utf-8') as f:
        f.write(''.join(l + '\n' for l in lines))
    subprocess.run(['dconf', 'update', db], check=True)
