#!/usr/bin/python3
"""A missing or broken shell.ui: the program logs it and goes on."""

import os
import subprocess
import sys
import tempfile
import unittest

PREFIX = os.environ["TARVO_INSTALL_PREFIX"]
PROGRAM = os.path.join(PREFIX, "bin", "tarvo-control-center")
UI_DIR = os.path.join(PREFIX, "share", "tarvo-control-center", "ui")


def in_namespace(mount_script):
    """Runs the program in a private mount namespace after the shell commands
    of mount_script, until it has logged the interface file; then a second
    start hands a request over, which the first answers only from its running
    main loop.  Returns (still running after that, stderr)."""
    script = mount_script + """
"$PROGRAM" 2>"$ERR" &
pid=$!
i=0
while [ $i -lt 600 ] && ! grep -q "Could not load user interface file" "$ERR"; do
    sleep 0.1; i=$((i + 1))
done
handed=no
timeout 60 "$PROGRAM" >/dev/null 2>&1 && handed=yes
if kill -0 $pid 2>/dev/null; then echo "alive handed=$handed"; kill $pid; fi
wait $pid 2>/dev/null || true
"""
    with tempfile.TemporaryDirectory() as tmp:
        err = os.path.join(tmp, "stderr")
        env = dict(os.environ, PROGRAM=PROGRAM, ERR=err, UI_DIR=UI_DIR, TMP=tmp)
        args = ["unshare", "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            args.insert(1, "--map-root-user")
        out = subprocess.run(args + ["sh", "-e", "-c", script], env=env, capture_output=True,
                             text=True, timeout=120)
        if out.returncode != 0:
            raise unittest.SkipTest("no private mount namespace: " + out.stderr)
        with open(err) as f:
            return "alive handed=yes" in out.stdout, f.read()


class BrokenInterfaceFileTest(unittest.TestCase):
    def test_missing_file(self):
        alive, err = in_namespace('mount -t tmpfs none "$UI_DIR"\n')
        self.assertTrue(alive, err)
        self.assertIn("Could not load user interface file:", err)
        self.assertNotIn("CRITICAL", err)

    def test_broken_file(self):
        alive, err = in_namespace(
            'printf "<interface><object class=\\"GtkWindow\\" id=\\"window1\\"></interface>"'
            ' > "$TMP/shell.ui"\n'
            'mount --bind "$TMP/shell.ui" "$UI_DIR/shell.ui"\n')
        self.assertTrue(alive, err)
        self.assertIn("Could not load user interface file:", err)
        self.assertNotIn("CRITICAL", err)


if __name__ == "__main__":
    unittest.main()
