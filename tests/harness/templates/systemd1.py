'''Service manager stand-in (org.freedesktop.systemd1) for the test session.

Object /org/freedesktop/systemd1, interface org.freedesktop.systemd1.Manager:
  ListUnits() -> a(ssssssouso)   (name, description, load state, active state,
                                  sub state, following, unit path, job id,
                                  job type, job path)
  property Version.

The unit list comes from the parameter "units": a list of
[name, description, load_state, active_state, sub_state] rows (the other
fields are filled in). The session passes the JSON file named by
TARVO_SESSION_UNITS here when it is set. Default: a few running services
(dbus, systemd-journald, cron), no ntp.service.

Mock interface additions (org.freedesktop.DBus.Mock):
  SetUnits(a(sssss))   replaces the list that ListUnits returns.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'
SYSTEM_BUS = True

DEFAULT_UNITS = [
    ['dbus.service', 'D-Bus System Message Bus', 'loaded', 'active', 'running'],
    ['systemd-journald.service', 'Journal Service', 'loaded', 'active', 'running'],
    ['cron.service', 'Regular background program processing daemon', 'loaded', 'active', 'running'],
]


def unit_path(name):
    '''Object path of a unit, escaped the way systemd escapes it.'''
    escaped = ''.join(c if c.isascii() and c.isalnum() else f'_{ord(c):02x}'
                      for c in name)
    return f'{MAIN_OBJ}/unit/{escaped}'


def _row(unit):
    name, description, load_state, active_state, sub_state = (str(f) for f in unit[:5])
    return dbus.Struct((name, description, load_state, active_state, sub_state, '',
                        dbus.ObjectPath(unit_path(name)), dbus.UInt32(0), '',
                        dbus.ObjectPath('/')), signature='ssssssouso')


def load(mock, parameters):
    units = parameters.get('units')
    mock.unit_rows = [_row(u) for u in (DEFAULT_UNITS if units is None else units)]
    mock.AddProperties(MAIN_IFACE, {'Version': dbus.String('252')})


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='a(ssssssouso)')
def ListUnits(self):
    return dbus.Array(self.unit_rows, signature='(ssssssouso)')


@dbus.service.method(MOCK_IFACE, in_signature='a(sssss)', out_signature='')
def SetUnits(self, units):
    self.unit_rows = [_row(u) for u in units]
