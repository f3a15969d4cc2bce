'''Accounts service stand-in (org.freedesktop.Accounts) for the test session.

Manager object /org/freedesktop/Accounts, interface org.freedesktop.Accounts:
  FindUserById(x) -> o, FindUserByName(s) -> o, ListCachedUsers() -> ao,
  properties DaemonVersion, HasNoUsers, HasMultipleUsers, AutomaticLoginUsers,
  signal UserAdded(o) (sent by AddUser below).

One object per user, /org/freedesktop/Accounts/User<uid>, interface
org.freedesktop.Accounts.User, with the usual properties (Uid, UserName,
RealName, AccountType, HomeDirectory, Shell, Email, Language, IconFile,
BackgroundFile, ...) and the setters SetRealName(s), SetIconFile(s),
SetBackgroundFile(s), SetEmail(s), SetLanguage(s); a setter updates its
property and emits PropertiesChanged and Changed.

Parameters (JSON, all optional):
  "users": list of {"uid": N, "name": "...", "real_name": "...", "home": "...",
           "icon": "...", "background": "..."}; default: the user running
           the mock, from the password database.

Mock interface additions (org.freedesktop.DBus.Mock):
  AddUser(t uid, s name, s real_name) -> o   adds a user object, emits UserAdded.

Every call is in the call log of the object it was made on (the manager's
calls on /org/freedesktop/Accounts, a user's setters on the user's path).
'''

import os
import pwd

import dbus

from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.freedesktop.Accounts'
MAIN_OBJ = '/org/freedesktop/Accounts'
MAIN_IFACE = 'org.freedesktop.Accounts'
USER_IFACE = 'org.freedesktop.Accounts.User'
SYSTEM_BUS = True

ERROR_FAILED = 'org.freedesktop.Accounts.Error.Failed'


def user_path(uid):
    return f'{MAIN_OBJ}/User{int(uid)}'


def _setter(prop):
    def set_value(self, value):
        self.UpdateProperties(USER_IFACE, {prop: dbus.String(value)})
        self.EmitSignal(USER_IFACE, 'Changed', '', [])
    return set_value


def _current_user():
    uid = os.getuid()
    try:
        entry = pwd.getpwuid(uid)
        return {'uid': uid, 'name': entry.pw_name,
                'real_name': entry.pw_gecos.split(',')[0],
                'home': entry.pw_dir, 'shell': entry.pw_shell}
    except KeyError:
        return {'uid': uid, 'name': f'user{uid}', 'real_name': '',
                'home': os.environ.get('HOME', '/'), 'shell': '/bin/sh'}


def _add_user(mock, user):
    uid = int(user['uid'])
    path = user_path(uid)
    if path in mockobject.objects:
        raise dbus.exceptions.DBusException(f'user {uid} exists', name=ERROR_FAILED)
    name = str(user['name'])
    props = {
        'Uid': dbus.UInt64(uid),
        'UserName': dbus.String(name),
        'RealName': dbus.String(user.get('real_name', '')),
        'AccountType': dbus.Int32(user.get('account_type', 1)),
        'HomeDirectory': dbus.String(user.get('home', f'/home/{name}')),
        'Shell': dbus.String(user.get('shell', '/bin/bash')),
        'Email': dbus.String(user.get('email', '')),
        'Language': dbus.String(user.get('language', '')),
        'Session': dbus.String(''),
        'SessionType': dbus.String(''),
        'XSession': dbus.String(''),
        'Location': dbus.String(''),
        'LoginFrequency': dbus.UInt64(0),
        'LoginTime': dbus.Int64(0),
        'LoginHistory': dbus.Array([], signature='(xxa{sv})'),
        'IconFile': dbus.String(user.get('icon', '')),
        'BackgroundFile': dbus.String(user.get('background', '')),
        'Saved': dbus.Boolean(True),
        'Locked': dbus.Boolean(False),
        'PasswordMode': dbus.Int32(0),
        'PasswordHint': dbus.String(''),
        'AutomaticLogin': dbus.Boolean(False),
        'SystemAccount': dbus.Boolean(uid < 1000 and uid != 0),
        'LocalAccount': dbus.Boolean(True),
    }
    mock.AddObject(path, USER_IFACE, props, [
        ('SetRealName', 's', '', _setter('RealName')),
        ('SetIconFile', 's', '', _setter('IconFile')),
        ('SetBackgroundFile', 's', '', _setter('BackgroundFile')),
        ('SetEmail', 's', '', _setter('Email')),
        ('SetLanguage', 's', '', _setter('Language')),
    ])
    mock.users[uid] = name
    mock.UpdateProperties(MAIN_IFACE, {
        'HasNoUsers': dbus.Boolean(False),
        'HasMultipleUsers': dbus.Boolean(len(mock.users) > 1),
    })
    return dbus.ObjectPath(path)


def load(mock, parameters):
    mock.users = {}
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'DaemonVersion': dbus.String('0.6.55'),
        'HasNoUsers': dbus.Boolean(True),
        'HasMultipleUsers': dbus.Boolean(False),
        'AutomaticLoginUsers': dbus.Array([], signature='o'),
    }, signature='sv'))
    for user in parameters.get('users') or [_current_user()]:
        _add_user(mock, user)


@dbus.service.method(MAIN_IFACE, in_signature='x', out_signature='o')
def FindUserById(self, uid):
    if int(uid) not in self.users:
        raise dbus.exceptions.DBusException(f'Failed to look up user with uid {int(uid)}.',
                                            name=ERROR_FAILED)
    return dbus.ObjectPath(user_path(uid))


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='o')
def FindUserByName(self, name):
    for uid, user_name in self.users.items():
        if user_name == name:
            return dbus.ObjectPath(user_path(uid))
    raise dbus.exceptions.DBusException(f"Failed to look up user with name '{name}'.",
                                        name=ERROR_FAILED)


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='ao')
def ListCachedUsers(self):
    return dbus.Array([dbus.ObjectPath(user_path(uid)) for uid in sorted(self.users)],
                      signature='o')


@dbus.service.method(MOCK_IFACE, in_signature='tss', out_signature='o')
def AddUser(self, uid, name, real_name):
    path = _add_user(self, {'uid': int(uid), 'name': str(name), 'real_name': str(real_name)})
    self.EmitSignal(MAIN_IFACE, 'UserAdded', 'o', [path])
    return path
