#!/usr/bin/python3
'''Settings for many computers, end to end:

    export-round-trip.py SESSION TEST

runs TEST's ExportSource cases in one session (settings made, exported into a
folder laid out as /etc/dconf/db/site.d/), then its ExportTarget cases in a
second session whose dconf profile names the database compiled from that
folder (tarvo-session --dconf-db).  Exits with the first failing status.
'''

import os
import subprocess
import sys
import tempfile


def main(session, test):
    with tempfile.TemporaryDirectory(prefix='tcc-export-') as tmp:
        site = os.path.join(tmp, 'site.d')
        env = dict(os.environ, TARVO_EXPORT_DIR=site)
        for label, args in (('export', ['--gtest_filter=ExportSource.*']),
                            ('import', ['--gtest_filter=ExportTarget.*'])):
            extra = ['--dconf-db', site] if label == 'import' else []
            res = subprocess.run([session, '--no-pulse', '--no-atspi', '--no-msd'] + extra +
                                 ['--', test] + args, env=env, check=False)
            if res.returncode != 0:
                sys.stderr.write(f'{label} session failed with status {res.returncode}\n')
                return res.returncode
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:3]))
