#!/usr/bin/python3
"""Tests of the installed display-profile-installer. A fresh tmpfs is mounted
over /etc/mate-settings-daemon/xrandr for every test, in a private mount
namespace; the program is run as root the way pkexec runs it (PKEXEC_UID set
to the caller's id).

    test-display-profile-installer.py --installer INSTALLED_PATH --policy INSTALLED_POLICY
                                      --localedir LOCALEDIR [unittest args]
"""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tooltest  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument('--installer', required=True)
parser.add_argument('--policy', required=True)
parser.add_argument('--localedir', required=True)
options, unittest_args = parser.parse_known_args()

tooltest.enter_private_namespace()

SYSTEM_DIR = '/etc/mate-settings-daemon/xrandr'
USER = 1000
PROFILE = b'<monitors version="1">\n  <configuration>\n    <clone>no</clone>\n  </configuration>\n</monitors>\n'

USAGE = ('Usage: %s SOURCE_FILE DEST_NAME\n\n'
         'This program installs a RANDR profile for multi-monitor setups into\n'
         'a systemwide location.  The resulting profile will get used when\n'
         'the RANDR plug-in gets run in mate-settings-daemon.\n\n'
         'SOURCE_FILE - a full pathname, typically /home/username/.config/monitors.xml\n\n'
         'DEST_NAME - relative name for the installed file.  This will get put in\n'
         '            the systemwide directory for RANDR configurations,\n'
         '            so the result will typically be %s/DEST_NAME\n')


def setUpModule():
    global scratch
    if not os.path.exists(options.installer):
        raise RuntimeError('%s is not installed: run the install step first' % options.installer)
    if not os.path.isdir(SYSTEM_DIR):
        raise unittest.SkipTest('%s does not exist to mount the fixture over' % SYSTEM_DIR)
    scratch = tooltest.Scratch()


def tearDownModule():
    scratch.close()


def run_installer(args, pkexec_uid=str(USER), prefix=(), installer=None, env=None, umask=None):
    env = tooltest.clean_env(**(env or {}))
    if pkexec_uid is not None:
        env['PKEXEC_UID'] = pkexec_uid
    proc = subprocess.run(list(prefix) + [installer or options.installer] + list(args), env=env,
                          capture_output=True, timeout=60,
                          preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


class InstallerTest(unittest.TestCase):
    """Every test gets an empty system directory and an empty source folder."""

    def setUp(self):
        tooltest.mount('-t', 'tmpfs', '-o', 'mode=0755', 'xrandr-fixture', SYSTEM_DIR)
        self.addCleanup(tooltest.umount, SYSTEM_DIR)
        self.src = scratch.mkdir('src', self._testMethodName)
        self.addCleanup(shutil.rmtree, self.src)
        self.profile = self.source('monitors.xml', PROFILE)

    def source(self, name, content=PROFILE, owner=USER, mode=0o644):
        path = os.path.join(self.src, name)
        with open(path, 'wb') as f:
            f.write(content)
        if tooltest.whole_root():
            os.chown(path, owner, owner)
        os.chmod(path, mode)
        return path

    def remount_system_dir(self, mount_options):
        """Puts a fresh system directory with other mount options on top."""
        tooltest.mount('-t', 'tmpfs', '-o', 'mode=0755,' + mount_options, 'xrandr-fixture', SYSTEM_DIR)
        self.addCleanup(tooltest.umount, SYSTEM_DIR)

    def owner_of(self, path):
        return str(os.stat(path).st_uid)

    def system_files(self):
        return sorted(os.listdir(SYSTEM_DIR))

    def assertNoTemporaryFile(self):
        self.assertEqual([n for n in self.system_files() if n.startswith('gsd-')], [])

    def assertFails(self, args, expected_out, **kwargs):
        """Status 1, the message (text or compiled pattern), nothing else left."""
        before = self.system_files()
        status, out, err = run_installer(args, **kwargs)
        self.assertEqual((status, err), (1, ''), out)
        if isinstance(expected_out, re.Pattern):
            self.assertRegex(out, expected_out)
        else:
            self.assertEqual(out, expected_out)
        self.assertNoTemporaryFile()
        self.assertEqual(self.system_files(), before)


class InstalledFileTest(unittest.TestCase):
    def test_installer_mode(self):
        info = os.stat(options.installer)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o755)

    def test_policy_names_the_installed_installer(self):
        self.assertEqual(stat.S_IMODE(os.stat(options.policy).st_mode), 0o644)
        actions = ElementTree.parse(options.policy).getroot().findall('action')
        self.assertEqual([a.get('id') for a in actions],
                         ['org.tarvo.control-center.display-profile-installer'])
        action = actions[0]
        annotations = {a.get('key'): a.text for a in action.findall('annotate')}
        self.assertEqual(annotations['org.freedesktop.policykit.exec.path'], options.installer)
        defaults = {d.tag: d.text for d in action.find('defaults')}
        self.assertEqual(defaults, {'allow_any': 'auth_admin', 'allow_inactive': 'auth_admin',
                                    'allow_active': 'auth_admin'})

    @unittest.skipUnless(shutil.which('xmllint') and os.path.exists('/usr/share/polkit-1/policyconfig-1.dtd'),
                         'needs xmllint and the polkit DTD')
    def test_policy_is_valid(self):
        subprocess.run(['xmllint', '--noout', '--dtdvalid', '/usr/share/polkit-1/policyconfig-1.dtd',
                        options.policy], check=True)


class CheckOrderTest(InstallerTest):
    """Each check in turn fails with its message and status 1."""

    @tooltest.needs_whole_root
    def test_only_root_may_run_it(self):
        installer = tooltest.runnable_by_others(options.installer, scratch)
        message = 'This program can only be used by the root user\n'
        for ids in ({'uid': tooltest.NOBODY}, {'uid': 0, 'ruid': USER}, {'uid': 0, 'euid': USER}):
            with self.subTest(ids=ids):
                # The first check: the other arguments do not matter yet.
                self.assertFails([self.profile, 'profile.xml'], message,
                                 prefix=tooltest.as_user(**ids), installer=installer)
                self.assertFails([], message, prefix=tooltest.as_user(**ids), installer=installer,
                                 pkexec_uid=None)

    def test_argument_count(self):
        usage = USAGE % (options.installer, SYSTEM_DIR)
        for args in ([], [self.profile], [self.profile, 'profile.xml', 'extra']):
            with self.subTest(args=args):
                self.assertFails(args, usage)
                self.assertFails(args, usage, pkexec_uid=None)

    def test_source_must_be_absolute(self):
        for source in ('monitors.xml', './monitors.xml', '', '~/monitors.xml'):
            with self.subTest(source=source):
                self.assertFails([source, 'profile.xml'], 'The source filename must be absolute\n',
                                 pkexec_uid=None)

    def test_source_that_cannot_be_opened(self):
        os.symlink(self.profile, os.path.join(self.src, 'link.xml'))
        os.symlink(os.path.join(self.src, 'gone.xml'), os.path.join(self.src, 'dangling.xml'))
        cases = [
            ('missing.xml', 'No such file or directory'),
            ('link.xml', 'Too many levels of symbolic links'),     # a final link is not followed
            ('dangling.xml', 'Too many levels of symbolic links'),
            ('monitors.xml/x', 'Not a directory'),
        ]
        for name, error in cases:
            with self.subTest(source=name):
                path = os.path.join(self.src, name)
                self.assertFails([path, 'profile.xml'], 'Could not open %s: %s\n' % (path, error),
                                 pkexec_uid=None)

    def test_source_must_be_a_regular_file(self):
        folder = scratch.mkdir('src', self._testMethodName, 'folder')
        fifo = os.path.join(self.src, 'fifo')
        os.mkfifo(fifo)       # nobody writes to it: opening must not wait
        for path in (folder, fifo, '/dev/null'):
            with self.subTest(source=path):
                self.assertFails([path, 'profile.xml'], '%s must be a regular file\n' % path,
                                 pkexec_uid=None)

    def test_must_run_through_pkexec(self):
        self.assertFails([self.profile, 'profile.xml'], 'This program must only be run through pkexec(1)\n',
                         pkexec_uid=None)

    def test_pkexec_uid_must_be_a_user_id(self):
        for value in ('', 'abc', '12abc', '1000 ', ' 1000', '+1000', '-1', '-0', '0x3e8', '1e3',
                      '1000.0', '\u0661\u0660\u0660\u0660', '4294967295', '4294967296',
                      '18446744073709551616', '9' * 1100):
            with self.subTest(value=value[:24]):
                self.assertFails([self.profile, 'profile.xml'], 'PKEXEC_UID must be set to an integer value\n',
                                 pkexec_uid=value)

    @tooltest.needs_whole_root
    def test_source_must_belong_to_the_caller(self):
        other = self.source('other.xml', owner=USER + 1)
        root_owned = self.source('root.xml', owner=0)
        for path, caller in ((other, USER), (root_owned, USER), (self.profile, 0), (self.profile, USER + 1)):
            with self.subTest(source=os.path.basename(path), caller=caller):
                self.assertFails([path, 'profile.xml'], '%s must be owned by you\n' % path,
                                 pkexec_uid=str(caller))

    def test_dest_name_must_be_a_plain_name(self):
        for name in ('', '../x', 'a/b', '/etc/passwd', 'x/', '.', '..', 'a\nb', 'profile\n',
                     '\x01', 'a\tb', 'a\x7fb', '\x1b[2Jx'):
            with self.subTest(dest=name):
                self.assertFails([self.profile, name], '%s must not have any directory components\n' % name,
                                 pkexec_uid=self.owner_of(self.profile))

    def test_full_system_dir_is_reported_and_leaves_the_old_profile(self):
        self.remount_system_dir('size=8k')
        with open(os.path.join(SYSTEM_DIR, 'profile.xml'), 'wb') as f:
            f.write(PROFILE)
        big = self.source('big.xml', PROFILE * 2000)
        self.assertFails([big, 'profile.xml'],
                         'Could not write %s/profile.xml: No space left on device\n' % SYSTEM_DIR,
                         pkexec_uid=self.owner_of(big))
        with open(os.path.join(SYSTEM_DIR, 'profile.xml'), 'rb') as f:
            self.assertEqual(f.read(), PROFILE)

    def test_system_dir_must_be_a_directory(self):
        parent = os.path.dirname(SYSTEM_DIR)
        for kind in ('missing', 'file'):
            with self.subTest(xrandr=kind):
                tooltest.mount('-t', 'tmpfs', 'no-xrandr', parent)
                try:
                    if kind == 'file':
                        open(SYSTEM_DIR, 'w').close()
                    status, out, err = run_installer([self.profile, 'profile.xml'],
                                                     pkexec_uid=self.owner_of(self.profile))
                    self.assertEqual(os.listdir(parent), [] if kind == 'missing' else ['xrandr'])
                finally:
                    tooltest.umount(parent)
                self.assertEqual((status, out, err), (1, '%s must be a directory\n' % SYSTEM_DIR, ''))

    def test_temporary_file_that_cannot_be_made(self):
        self.remount_system_dir('ro')
        self.assertFails([self.profile, 'profile.xml'],
                         re.compile(r'\ACould not open %s/gsd-\w{6}: Read-only file system\n\Z'
                                    % re.escape(SYSTEM_DIR)),
                         pkexec_uid=self.owner_of(self.profile))


class CopyTest(InstallerTest):
    def test_installs_the_profile(self):
        sources = [
            ('monitors.xml', PROFILE),
            ('empty.xml', b''),
            ('block.xml', b'b' * 1024),
            ('large.xml', bytes(range(256)) * 400 + b'tail'),   # many blocks and a part block
        ]
        for name, content in sources:
            with self.subTest(source=name):
                path = self.source(name, content, mode=0o600)
                status, out, err = run_installer([path, 'profile-' + name],
                                                 pkexec_uid=self.owner_of(path), umask=0o077)
                self.assertEqual((status, out, err), (0, '', ''))
                installed = os.path.join(SYSTEM_DIR, 'profile-' + name)
                with open(installed, 'rb') as f:
                    self.assertEqual(f.read(), content)
                info = os.lstat(installed)
                self.assertTrue(stat.S_ISREG(info.st_mode))
                self.assertEqual(stat.S_IMODE(info.st_mode), 0o644)
                self.assertEqual((info.st_uid, info.st_gid), (0, 0))
        self.assertEqual(self.system_files(), sorted('profile-' + name for name, _ in sources))

    def test_replaces_an_existing_profile(self):
        installed = os.path.join(SYSTEM_DIR, 'profile.xml')
        with open(installed, 'wb') as f:
            f.write(b'old profile, longer than the new one ' * 10)
        os.chmod(installed, 0o600)
        old_inode = os.stat(installed).st_ino
        status, out, err = run_installer([self.profile, 'profile.xml'], pkexec_uid=self.owner_of(self.profile))
        self.assertEqual((status, out, err), (0, '', ''))
        with open(installed, 'rb') as f:
            self.assertEqual(f.read(), PROFILE)
        info = os.stat(installed)
        self.assertNotEqual(info.st_ino, old_inode)    # renamed over it, not written into it
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o644)
        self.assertEqual(self.system_files(), ['profile.xml'])

    def test_replaces_a_symbolic_link_not_its_target(self):
        target = self.source('elsewhere.xml', b'must stay as it is')
        os.symlink(target, os.path.join(SYSTEM_DIR, 'profile.xml'))
        status, out, err = run_installer([self.profile, 'profile.xml'], pkexec_uid=self.owner_of(self.profile))
        self.assertEqual((status, out, err), (0, '', ''))
        self.assertFalse(os.path.islink(os.path.join(SYSTEM_DIR, 'profile.xml')))
        with open(target, 'rb') as f:
            self.assertEqual(f.read(), b'must stay as it is')

    def test_read_error_is_reported_and_leaves_nothing(self):
        # Reading the first page of a process's memory fails (nothing is mapped there).
        self.assertFails(['/proc/self/mem', 'profile.xml'],
                         'Could not read /proc/self/mem: Input/output error\n',
                         pkexec_uid=str(os.geteuid()))

    def test_write_error_is_reported_and_leaves_nothing(self):
        self.remount_system_dir('size=4k')
        big = self.source('big.xml', b'x' * (256 * 1024))
        self.assertFails([big, 'profile.xml'],
                         'Could not write %s/profile.xml: No space left on device\n' % SYSTEM_DIR,
                         pkexec_uid=self.owner_of(big))

    def test_rename_error_leaves_nothing(self):
        os.makedirs(os.path.join(SYSTEM_DIR, 'profile.xml', 'inside'))
        self.assertFails([self.profile, 'profile.xml'],
                         re.compile(r'\ACould not rename gsd-\w{6} to profile\.xml: Is a directory\n\Z'),
                         pkexec_uid=self.owner_of(self.profile))


class TranslationTest(InstallerTest):
    """Messages come from the domain tarvo-control-center under the prefix's locale folder."""

    def setUp(self):
        super().setUp()
        if not (shutil.which('localedef') and shutil.which('msgfmt')
                and os.path.exists('/usr/share/i18n/locales/de_DE')):
            self.skipTest('needs localedef, msgfmt and the locale sources (package locales)')
        locales = scratch.mkdir('locales')
        if not os.path.isdir(os.path.join(locales, 'de_DE.UTF-8')):
            subprocess.run(['localedef', '-i', 'de_DE', '-f', 'UTF-8', os.path.join(locales, 'de_DE.UTF-8')],
                           check=True, capture_output=True)
        self.env = {'LC_ALL': 'de_DE.UTF-8', 'LOCPATH': locales}
        # The locale folder of the prefix, replaced by ours inside the namespace.
        mount_point = options.localedir
        while not os.path.isdir(mount_point):
            mount_point = os.path.dirname(mount_point)
        tooltest.mount('-t', 'tmpfs', 'locale-fixture', mount_point)
        self.addCleanup(tooltest.umount, mount_point)
        messages = os.path.join(options.localedir, 'de', 'LC_MESSAGES')
        os.makedirs(messages)
        po = os.path.join(self.src, 'de.po')
        with open(po, 'w', encoding='iso-8859-1') as f:
            f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=ISO-8859-1\\n"\n\n'
                    'msgid "The source filename must be absolute"\n'
                    'msgstr "Der Quelldateiname muss absolut sein (\u00e4)"\n\n'
                    'msgid "%s must be a regular file\\n"\n'
                    'msgstr "%s muss eine gew\u00f6hnliche Datei sein\\n"\n')
        subprocess.run(['msgfmt', '-o', os.path.join(messages, 'tarvo-control-center.mo'), po], check=True)

    def test_messages_are_translated_to_utf8(self):
        status, out, err = run_installer(['relative.xml', 'profile.xml'], env=self.env)
        self.assertEqual((status, out, err), (1, 'Der Quelldateiname muss absolut sein (\u00e4)\n', ''))
        status, out, err = run_installer(['/dev/null', 'profile.xml'], env=self.env)
        self.assertEqual((status, out, err), (1, '/dev/null muss eine gew\u00f6hnliche Datei sein\n', ''))


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]] + unittest_args, verbosity=2)
