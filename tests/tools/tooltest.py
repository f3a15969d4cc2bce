"""Shared pieces of the helper programs' tests.

The helper programs work on fixed system paths (/etc/shadow,
/etc/mate-settings-daemon/xrandr). The tests run the installed programs
unchanged and put their fixtures at those paths inside a private mount
namespace: the test script re-executes itself under unshare(1) and mounts
what it needs there; everything it mounted goes away with the namespace.

As root (the developer machines and CI) the namespace is a plain mount
namespace and the tests can also run programs as other users with
setpriv(1). As another user the namespace lives in a user namespace where
only that user is mapped (to root); what needs other users is skipped.
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SKIP = 77
_MARKER = 'TARVO_TOOLS_TEST_NAMESPACE'
NOBODY = 65534


def _unshare_command():
    base = ['unshare', '--mount', '--propagation', 'private']
    if os.geteuid() != 0:
        base.insert(1, '--map-root-user')
    return base


def enter_private_namespace():
    """Re-executes this script in a private mount namespace (once)."""
    if os.environ.get(_MARKER) == '1':
        return
    if shutil.which('unshare') is None:
        print('unshare(1) is missing: cannot make a private mount namespace', file=sys.stderr)
        sys.exit(SKIP)
    command = _unshare_command()
    probe = subprocess.run(command + ['true'], capture_output=True, text=True)
    if probe.returncode != 0:
        print('cannot make a private mount namespace: ' + probe.stderr.strip(), file=sys.stderr)
        sys.exit(SKIP)
    env = dict(os.environ)
    env[_MARKER] = '1'
    os.execvpe(command[0], command + [sys.executable] + sys.argv, env)


def whole_root():
    """True when we are root of the machine, not just of a user namespace."""
    try:
        with open('/proc/self/uid_map') as f:
            fields = f.read().split()
    except OSError:
        return False
    return os.geteuid() == 0 and fields[:3] == ['0', '0', '4294967295']


def system_root_ids():
    """The ids under which the machine's root shows here: (0, 0), or in a
    user namespace the ids that unmapped users show as."""
    if whole_root():
        return 0, 0
    info = os.stat('/')
    return info.st_uid, info.st_gid


def needs_whole_root(test):
    return unittest.skipUnless(whole_root(), 'needs root: runs programs as other users')(test)


def mount(*args):
    subprocess.run(['mount'] + list(args), check=True)


def mount_points():
    """The mount points of this namespace, from /proc/self/mountinfo."""
    points = []
    with open('/proc/self/mountinfo', encoding='utf-8') as f:
        for line in f:
            field = line.split()[4]
            # Blanks and backslashes come as octal escapes (\040).
            points.append(re.sub(r'\\([0-7]{3})', lambda m: chr(int(m.group(1), 8)), field))
    return points


def is_mount_point(path):
    return os.path.abspath(path) in mount_points()


def umount(path, lazy=False):
    """Unmounts the topmost mount at PATH; lazily (detached at once, freed
    when no longer busy) when asked."""
    subprocess.run(['umount'] + (['--lazy'] if lazy else []) + [path], check=True)


def umount_at_end(path):
    """Teardown: unmounts PATH if it still is a mount point.  The namespace
    ends with this process anyway; a mount that is already gone is reported,
    not failed, since the test that lost it has failed itself."""
    if is_mount_point(path):
        umount(path, lazy=True)
    else:
        print('note: %s is no longer mounted at the end; mounts here:\n  %s'
              % (path, '\n  '.join(mount_points())), file=sys.stderr)


class Scratch:
    """A tmpfs of our own inside the namespace, without nosuid."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix='tarvo-tools-test-')
        mount('-t', 'tmpfs', '-o', 'mode=0755', 'tarvo-tools-test', self.path)

    def join(self, *parts):
        return os.path.join(self.path, *parts)

    def mkdir(self, *parts, mode=0o755):
        path = self.join(*parts)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, mode)
        return path

    def close(self):
        subprocess.run(['umount', '--lazy', self.path], check=False)
        os.rmdir(self.path)


def _reachable_by_others(path):
    """Whether every folder above PATH lets other users pass."""
    folder = os.path.dirname(os.path.abspath(path))
    while True:
        if not os.stat(folder).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(folder)
        if parent == folder:
            return True
        folder = parent


def runnable_by_others(path, scratch, setuid=False):
    """PATH itself when other users can run it as installed (set-user-id
    honoured: not on a nosuid mount); otherwise a copy with the same owner
    and mode on the scratch tmpfs of the namespace."""
    info = os.stat(path)
    nosuid = bool(os.statvfs(path).f_flag & os.ST_NOSUID)
    if _reachable_by_others(path) and not (setuid and nosuid):
        return path
    folder = scratch.mkdir('bin')
    copy = os.path.join(folder, os.path.basename(path))
    shutil.copyfile(path, copy)
    os.chown(copy, info.st_uid, info.st_gid)
    os.chmod(copy, stat.S_IMODE(info.st_mode))
    return copy


def as_user(uid, gid=None, ruid=None, euid=None):
    """setpriv(1) prefix that runs a program with other user ids."""
    command = ['setpriv', '--clear-groups']
    if ruid is not None or euid is not None:
        if ruid is not None:
            command.append('--ruid=%d' % ruid)
        if euid is not None:
            command.append('--euid=%d' % euid)
        return command
    gid = uid if gid is None else gid
    return command + ['--reuid=%d' % uid, '--regid=%d' % gid]


def clean_env(**extra):
    """A small fixed environment: English messages, nothing inherited."""
    env = {'PATH': '/usr/sbin:/usr/bin:/sbin:/bin', 'LC_ALL': 'C'}
    # Sanitizer builds keep their settings.
    for name in ('ASAN_OPTIONS', 'LSAN_OPTIONS', 'UBSAN_OPTIONS'):
        if name in os.environ:
            env[name] = os.environ[name]
    env.update(extra)
    return env
