#!/usr/bin/python3
"""Tests of the installed password-verifier against a shadow fixture mounted
over /etc/shadow in a private mount namespace.

    test-password-verifier.py --verifier INSTALLED_PATH --make-hash HELPER [unittest args]
"""

import argparse
import concurrent.futures
import fcntl
import os
import shutil
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tooltest  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument('--verifier', required=True)
parser.add_argument('--make-hash', required=True)
options, unittest_args = parser.parse_known_args()

tooltest.enter_private_namespace()

# Password of every account of the fixture; None: the entry is written as is.
LONG_NAME = 'u' * 200          # its hash does not fit into the first 255 bytes
ACCOUNTS = [
    # user, hash method, password, extra text of the line
    ('root', '$y$', 'root secret', ''),
    ('alice', '$y$', 'alice pw \u00fc', ''),
    ('bob', '$6$', 'bob-pw', ''),
    ('carol', '$1$', 'carol-pw', ''),
    ('nobody', '$6$', 'nobody-pw', ''),
    ('dup', '$y$', 'first-pw', ''),
    ('dup', '$y$', 'second-pw', ''),
    ('longline', '$y$', 'long-pw', 'x' * 300),
    ('after', '$6$', 'after-pw', ''),
    (LONG_NAME, '$6$', 'cut-pw', ''),
]
WRONG_DELAY_BOUND = 1.5
STATE_DIR = '/run/tarvo-password-verifier'
FAILURE_LIMIT = 5


def make_hash(method, password):
    out = subprocess.run([options.make_hash, method, password], check=True,
                         capture_output=True, text=True).stdout
    return out.strip()


def write_shadow(path):
    lines = []
    for user, method, password, extra in ACCOUNTS:
        lines.append('%s:%s:19700:0:99999:7:::%s' % (user, make_hash(method, password), extra))
        if user == 'carol':
            lines.append('locked:!%s:19700:0:99999:7:::' % make_hash('$y$', 'locked-pw'))
            lines.append('disabled:*:19700:0:99999:7:::')
            lines.append('empty::19700:0:99999:7:::')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    os.chmod(path, 0o600)
    return lines


class Verifier:
    """Runs the verifier; with stdin=True the password goes to standard
    input ("-" as the argument), as callers should give it."""

    def __init__(self, path, prefix=(), stdin=False):
        self.path = path
        self.prefix = list(prefix)
        self.stdin = stdin

    def start(self, *args):
        args = list(args)
        if self.stdin and len(args) == 2:
            args[1] = '-'
        return subprocess.Popen(self.prefix + [self.path] + args, env=tooltest.clean_env(),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def run(self, *args):
        started = time.monotonic()
        proc = self.start(*args)
        given = (args[1] + '\n').encode() if self.stdin and len(args) == 2 else b''
        out, err = proc.communicate(given, timeout=60)
        return proc.returncode, out.decode(), err.decode(), time.monotonic() - started


def run_table(verifier, cases):
    """Runs the cases side by side (wrong answers each wait) and returns
    their results in order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(cases)) as pool:
        return list(pool.map(lambda case: verifier.run(*case[:-1]), cases))


def clear_failures():
    shutil.rmtree(STATE_DIR, ignore_errors=True)


def wait_for_wchan(proc, word):
    """Waits until the process sleeps in a kernel function named with WORD;
    returns its command line read after that."""
    wchan = ''
    while proc.poll() is None:
        try:
            with open('/proc/%d/wchan' % proc.pid) as f:
                wchan = f.read()
            if word in wchan:
                with open('/proc/%d/cmdline' % proc.pid, 'rb') as f:
                    return f.read()
        except (FileNotFoundError, ProcessLookupError):
            break
        time.sleep(0.001)
    raise AssertionError('the verifier never waited in %s (last: %r)' % (word, wchan))


class VerifierTest(unittest.TestCase):
    """Every test starts without failure counts."""

    def setUp(self):
        clear_failures()


def setUpModule():
    global scratch, shadow_lines, root_verifier
    if not os.path.exists(options.verifier):
        raise RuntimeError('%s is not installed: run the install step first' % options.verifier)
    if not os.path.exists('/etc/shadow'):
        raise unittest.SkipTest('no /etc/shadow to mount the fixture over')
    scratch = tooltest.Scratch()
    shadow_lines = write_shadow(scratch.join('shadow'))
    tooltest.mount('--bind', scratch.join('shadow'), '/etc/shadow')
    # The failure counts of these runs stay in this namespace.
    tooltest.mount('-t', 'tmpfs', '-o', 'mode=0755', 'tarvo-run', '/run')
    root_verifier = Verifier(options.verifier, stdin=True)


def tearDownModule():
    tooltest.umount('/run')
    tooltest.umount('/etc/shadow')
    scratch.close()


class FixtureTest(unittest.TestCase):
    def test_fixture_has_the_lines_the_cases_rely_on(self):
        self.assertTrue(any(len(line) > 256 and line.startswith('longline:') for line in shadow_lines))
        long_name_line = next(line for line in shadow_lines if line.startswith(LONG_NAME))
        self.assertGreater(len(long_name_line.split(':')[0]) + len(long_name_line.split(':')[1]), 255)
        for method in ('$y$', '$6$', '$1$'):
            self.assertTrue(any(line.split(':')[1].startswith(method) for line in shadow_lines))


class InstalledFileTest(unittest.TestCase):
    def test_installed_set_user_id_root(self):
        info = os.stat(options.verifier)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o4755)
        self.assertEqual((info.st_uid, info.st_gid), tooltest.system_root_ids())


class RootCallerTest(VerifierTest):
    """Root may ask about any account."""

    CASES = [
        # user, password, answer
        ('root', 'root secret', 'Success'),
        ('alice', 'alice pw \u00fc', 'Success'),       # yescrypt
        ('bob', 'bob-pw', 'Success'),                   # SHA-512
        ('carol', 'carol-pw', 'Success'),               # MD5
        ('nobody', 'nobody-pw', 'Success'),
        ('dup', 'first-pw', 'Success'),                 # the first entry decides
        ('longline', 'long-pw', 'Success'),             # a line longer than 256 bytes
        ('after', 'after-pw', 'Success'),               # the line after the long one
        ('alice', 'alice pw', ''),
        ('alice', 'alice pw \u00fc ', ''),
        ('alice', '', ''),
        ('root', 'alice pw \u00fc', ''),
        ('bob', 'BOB-PW', ''),
        ('carol', 'carol', ''),
        ('dup', 'second-pw', ''),
        ('nosuchuser', 'root secret', ''),
        ('ali', 'alice pw \u00fc', ''),                  # a prefix of a user name
        ('alice:', 'alice pw \u00fc', ''),
        ('locked', 'locked-pw', ''),
        ('disabled', '', ''),
        ('disabled', '*', ''),
        ('empty', '', ''),
        ('empty', 'x', ''),
        (LONG_NAME, 'cut-pw', ''),                      # hash cut by the 256-byte pieces
        ('', '', ''),
    ]

    def test_answers(self):
        for case, (status, out, err, elapsed) in zip(self.CASES, run_table(root_verifier, self.CASES)):
            with self.subTest(user=case[0][:20], password=case[1]):
                self.assertEqual((status, out, err), (0, case[2], ''))
                if not case[2]:
                    self.assertGreaterEqual(elapsed, WRONG_DELAY_BOUND)

    def test_answers_with_the_password_as_argument(self):
        argument = Verifier(options.verifier)
        cases = [case for case in self.CASES if case[0] in ('alice', 'bob', 'dup', 'locked')]
        for case, (status, out, err, _) in zip(cases, run_table(argument, cases)):
            with self.subTest(user=case[0], password=case[1]):
                self.assertEqual((status, out, err), (0, case[2], ''))

    def test_password_on_standard_input_ends_at_the_line_end(self):
        for given, answer in ((b'bob-pw', 'Success'), (b'bob-pw\nmore', 'Success'),
                              (b'bob-pw\r\n', ''), (b'bob-pw\0x', ''), (b'', ''),
                              (b'x' * 5000, '')):
            with self.subTest(given=given[:20]):
                clear_failures()
                proc = root_verifier.start('bob', '-')
                out, err = proc.communicate(given, timeout=60)
                self.assertEqual((proc.returncode, out.decode(), err), (0, answer, b''))

    def test_password_on_standard_input_never_shows_in_the_command_line(self):
        proc = root_verifier.start('bob', '-')
        try:
            cmdline = wait_for_wchan(proc, 'pipe_read')
        finally:
            out, err = proc.communicate(b'bob-pw\n', timeout=60)
        self.assertNotIn(b'bob-pw', cmdline)
        self.assertTrue(cmdline.startswith(b'%s\0bob\0' % options.verifier.encode()), cmdline)
        self.assertEqual((proc.returncode, out, err), (0, b'Success', b''))

    def test_password_argument_is_wiped_before_the_program_waits_for_anything(self):
        # The failure counts' lock held here: the verifier waits for it,
        # long after the first instructions of main.
        os.makedirs(STATE_DIR, mode=0o700, exist_ok=True)
        lock = os.open(STATE_DIR, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(lock, fcntl.LOCK_EX)
        proc = Verifier(options.verifier).start('bob', 'bob-pw')
        try:
            cmdline = wait_for_wchan(proc, 'lock')
        finally:
            os.close(lock)
            out, err = proc.communicate(timeout=60)
        self.assertNotIn(b'bob-pw', cmdline)
        self.assertIn(b'bob', cmdline)
        self.assertEqual((proc.returncode, out, err), (0, b'Success', b''))

    def test_wrong_argument_counts_print_nothing(self):
        for args in ([], ['alice'], ['alice', 'alice pw \u00fc', 'extra']):
            with self.subTest(args=args):
                status, out, err, _ = root_verifier.run(*args)
                self.assertEqual((status, out, err), (0, '', ''))

    def test_password_is_wiped_while_waiting(self):
        proc = Verifier(options.verifier).start('alice', 'not-the-password')
        try:
            # Once it waits after the wrong answer it is done with the password.
            wchan, cmdline = '', b''
            while proc.poll() is None and 'nanosleep' not in wchan:
                try:
                    # The wait channel first: a command line read after it
                    # has shown the wait is one from after the wipe.
                    with open('/proc/%d/wchan' % proc.pid) as f:
                        wchan = f.read()
                    with open('/proc/%d/cmdline' % proc.pid, 'rb') as f:
                        cmdline = f.read()
                except (FileNotFoundError, ProcessLookupError):
                    break
        finally:
            out, err = proc.communicate(timeout=60)
        self.assertIn('nanosleep', wchan, 'no wait after the wrong answer')
        self.assertNotIn(b'not-the-password', cmdline)
        self.assertIn(b'alice', cmdline)
        self.assertEqual((proc.returncode, out, err), (0, b'', b''))


class GuessingLimitTest(VerifierTest):
    """Failures are counted per account, however the guesses are made."""

    def failures(self):
        with open(os.path.join(STATE_DIR, 'failures')) as f:
            return {line.split(' ', 2)[2].rstrip('\n'): int(line.split(' ')[0]) for line in f}

    def test_parallel_guesses_are_refused_after_the_limit(self):
        guesses = [('carol', 'guess-%d' % i, '') for i in range(20)]
        results = run_table(root_verifier, guesses)
        self.assertEqual([r[:3] for r in results], [(0, '', '')] * 20)
        self.assertEqual(self.failures(), {'carol': FAILURE_LIMIT})
        # Now even the right password is answered as wrong, for that account only.
        self.assertEqual(root_verifier.run('carol', 'carol-pw')[:3], (0, '', ''))
        self.assertEqual(root_verifier.run('bob', 'bob-pw')[:3], (0, 'Success', ''))
        clear_failures()
        self.assertEqual(root_verifier.run('carol', 'carol-pw')[:3], (0, 'Success', ''))

    def test_killing_the_verifier_during_its_pause_does_not_undo_the_count(self):
        for i in range(FAILURE_LIMIT):
            proc = root_verifier.start('carol', '-')
            proc.stdin.write(b'guess-%d\n' % i)
            proc.stdin.close()
            wait_for_wchan(proc, 'nanosleep')
            proc.kill()
            proc.wait(timeout=60)
            proc.stdout.close()
            proc.stderr.close()
        self.assertEqual(self.failures(), {'carol': FAILURE_LIMIT})
        self.assertEqual(root_verifier.run('carol', 'carol-pw')[:3], (0, '', ''))

    def test_a_right_password_clears_the_count(self):
        for i in range(FAILURE_LIMIT - 1):
            root_verifier.run('carol', 'guess-%d' % i)
        self.assertEqual(self.failures(), {'carol': FAILURE_LIMIT - 1})
        self.assertEqual(root_verifier.run('carol', 'carol-pw')[:3], (0, 'Success', ''))
        self.assertEqual(self.failures(), {})
        self.assertEqual(root_verifier.run('carol', 'wrong')[:3], (0, '', ''))
        self.assertEqual(self.failures(), {'carol': 1})

    def test_a_state_folder_others_can_change_is_not_trusted(self):
        os.makedirs(STATE_DIR, exist_ok=True)
        os.chmod(STATE_DIR, 0o777)
        status, out, err, _ = root_verifier.run('bob', 'bob-pw')
        self.assertEqual((status, out), (0, ''))
        self.assertIn('cannot keep failure counts', err)


class UnreadableShadowTest(VerifierTest):
    def test_missing_shadow_is_reported_and_answered_no(self):
        tooltest.mount('-t', 'tmpfs', 'empty-etc', '/etc')
        try:
            status, out, err, _ = root_verifier.run('alice', 'alice pw \u00fc')
        finally:
            tooltest.umount('/etc')
        self.assertEqual((status, out, err),
                         (0, '', '/etc/shadow fail to read\n: No such file or directory\n'))


@tooltest.needs_whole_root
class OtherCallerTest(VerifierTest):
    """A caller that is not root gets answers for its own account only."""

    @classmethod
    def setUpClass(cls):
        path = tooltest.runnable_by_others(options.verifier, scratch, setuid=True)
        cls.nobody = Verifier(path, tooltest.as_user(tooltest.NOBODY))
        cls.stranger = Verifier(path, tooltest.as_user(54321))    # no passwd entry

    def test_fixture_is_unreadable_for_the_caller(self):
        proc = subprocess.run(tooltest.as_user(tooltest.NOBODY) + ['cat', '/etc/shadow'],
                              capture_output=True)
        self.assertNotEqual(proc.returncode, 0)

    def test_answers(self):
        cases = [
            ('nobody', 'nobody-pw', 'Success'),
            ('nobody', 'nobody-pw ', ''),
            ('nobody', 'alice pw \u00fc', ''),
            ('alice', 'alice pw \u00fc', ''),
            ('root', 'root secret', ''),
            ('bob', 'bob-pw', ''),
        ]
        for case, (status, out, err, _) in zip(cases, run_table(self.nobody, cases)):
            with self.subTest(user=case[0], password=case[1]):
                self.assertEqual((status, out, err), (0, case[2], ''))

    def test_caller_without_account_gets_no_answer(self):
        for user, password in (('alice', 'alice pw \u00fc'), ('root', 'root secret')):
            with self.subTest(user=user):
                status, out, err, _ = self.stranger.run(user, password)
                self.assertEqual((status, out, err), (0, '', ''))

    def test_wrong_own_password_waits(self):
        status, out, err, elapsed = self.nobody.run('nobody', 'wrong')
        self.assertEqual((status, out, err), (0, '', ''))
        self.assertGreaterEqual(elapsed, WRONG_DELAY_BOUND)


if __name__ == '__main__':
    unittest.main(argv=[sys.argv[0]] + unittest_args, verbosity=2)
