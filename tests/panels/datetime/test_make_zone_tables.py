#!/usr/bin/python3
'''The zone-table generator: it puts every zone of zone1970.tab in a group
and, from the tz source kept beside it (the one the shipped tables were
made from), writes exactly the shipped tables.'''

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
SOURCE_ROOT = os.environ.get('TARVO_SOURCE_ROOT', os.path.join(HERE, '..', '..', '..'))
ZONEINFO = os.path.join(SOURCE_ROOT, 'panels', 'datetime', 'zoneinfo')
TZSOURCE = os.path.join(ZONEINFO, 'tzdata')
SCRIPT = os.path.join(ZONEINFO, 'make-zone-tables.py')
TABLES = ('zone_utc', 'zone_utc_tc')


def read_source(path):
    with open(path, encoding='utf-8') as f:
        return dict(line.split(' ', 1) for line in f.read().splitlines() if ' ' in line)


def read_table(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t') for line in f]


class MakeZoneTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shipped = read_source(os.path.join(ZONEINFO, 'zone-tables.source'))
        cls.tmp = tempfile.TemporaryDirectory()
        subprocess.run([sys.executable, SCRIPT, '--start-year', cls.shipped['start-year'],
                        '--years', cls.shipped['years'], cls.tmp.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_zone_of_zone1970_is_in_a_group(self):
        zones = set()
        with open(os.path.join(TZSOURCE, 'zone1970.tab'), encoding='utf-8') as f:
            for line in f:
                if not line.startswith('#') and line.strip():
                    zones.add(line.split('\t')[2].strip())
        for name in TABLES:
            grouped = set()
            for columns in read_table(os.path.join(self.tmp.name, name)):
                self.assertEqual(len(columns), 2, columns)
                grouped.update(columns[0].split(' '))
            self.assertEqual(zones - grouped, set(), name)

    def test_same_groups_in_both_tables(self):
        simplified, traditional = (read_table(os.path.join(self.tmp.name, n)) for n in TABLES)
        self.assertEqual([c[0] for c in simplified], [c[0] for c in traditional])
        self.assertEqual(simplified[0][0].split(' ')[0], 'Etc/UTC')

    def test_shipped_tables_are_its_output(self):
        made = read_source(os.path.join(self.tmp.name, 'zone-tables.source'))
        # The tz release is the one kept in the tree; only the ICU data comes
        # from the system (Debian 12's, on every machine the tables are
        # made and checked on).
        self.assertEqual(made, self.shipped,
                         'the tables do not come from the tz source beside the generator: '
                         'run make-zone-tables.py to make them again')
        for name in TABLES:
            with open(os.path.join(self.tmp.name, name), encoding='utf-8') as made_file, \
                    open(os.path.join(ZONEINFO, name), encoding='utf-8') as shipped_file:
                self.assertEqual(made_file.read(), shipped_file.read(), name)


if __name__ == '__main__':
    unittest.main(verbosity=2)
