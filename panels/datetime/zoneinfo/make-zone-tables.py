#!/usr/bin/python3
'''Writes the time-zone tables of the date and time page.

    make-zone-tables.py [--tzdir DIR] [--start-year YEAR] [--years N] OUTDIR

reads a tz database (zone.tab, zone1970.tab and tzdata.zi in DIR, default the
tzdata/ folder beside this script, the one the shipped tables were made from;
tzdata.zi is compiled with zic into a temporary folder for the offsets) and
writes OUTDIR/zone_utc (simplified Chinese place names) and OUTDIR/zone_utc_tc
(traditional Chinese).  To move the tables to a newer tz release, copy those
three files of the system's /usr/share/zoneinfo into tzdata/ and run it.

One line per group of zones:

    ZONE-ID[ ZONE-ID...] TAB UTC+hh:mm PLACE[，PLACE...]

A group holds the zones of one country that keep the same UTC offsets, with
the same changes, from START-YEAR on for N years (default: this year, 10
years); the zones of zone.tab come first, in the order of that file, so the
first id of a line is the principal zone of its group; the older spellings
that tzdata.zi links to them (Asia/Calcutta, Europe/Kiev, ...) follow, so
that a system configured with one of them still finds its group. The offset
is the smallest one of the period (standard time). The place names are the
country, then the cities of the group's zones, in Chinese from ICU's data
(python3-icu). Lines are sorted by offset, then by first id; both tables
have the same lines in the same order and differ only in the place names.
Every zone of zone1970.tab stands in some group; a UTC group comes first
among the UTC+00:00 lines. OUTDIR/zone-tables.source records what the
tables were made from (tzdata and ICU versions, start year).

Needs Debian's python3-icu and tzdata; run it with /usr/bin/python3.
'''

import argparse
import bisect
import datetime as dt
import os
import shutil
import subprocess
import sys
import tempfile
import zoneinfo
from zoneinfo import ZoneInfo

import icu

REGIONS = ('Africa', 'America', 'Antarctica', 'Arctic', 'Asia', 'Atlantic', 'Australia',
           'Europe', 'Indian', 'Pacific')
UTC_GROUP = ['Etc/UTC', 'Etc/UCT', 'Etc/Universal', 'Etc/Zulu', 'Etc/GMT', 'Etc/Greenwich',
             'UTC', 'GMT']
LOCALES = {'zone_utc': 'zh_CN', 'zone_utc_tc': 'zh_TW'}
SEPARATOR = '\uff0c'   # full-width comma between place names

# Cities that this ICU release does not know yet (simplified, traditional).
CITY_NAMES = {
    'America/Ciudad_Juarez': ('华雷斯城', '華雷斯城'),
    'America/Coyhaique': ('科伊艾克', '科伊艾克'),
}

DAY = dt.timedelta(days=1)
MINUTE = dt.timedelta(minutes=1)


def read_tab(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            fields = line.rstrip('\n').split('\t')
            rows.append(fields)
    return rows


def read_links(path):
    '''{link name: target} of tzdata.zi.'''
    links = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('L '):
                _, target, name = line.split()
                links[name] = target
    return links


def signature(zone, start, end):
    '''The offsets of a zone from start to end: the first one and every
    change (to the minute).'''
    tz = ZoneInfo(zone)

    def offset(t):
        return t.astimezone(tz).utcoffset()

    first = offset(start)
    changes = []
    t, current = start, first
    while t < end:
        nxt = t + DAY
        value = offset(nxt)
        if value != current:
            lo, hi = t, nxt           # offset(lo) == current, offset(hi) == value
            while hi - lo > MINUTE:
                mid = lo + (hi - lo) / 2
                mid = mid.replace(second=0, microsecond=0)
                if mid <= lo:
                    mid = lo + MINUTE
                if offset(mid) == current:
                    lo = mid
                else:
                    hi = mid
            changes.append((hi, value))
            current = value
        t = nxt
    offsets = [first] + [v for _, v in changes]
    return (first, tuple(changes)), min(offsets)


def offset_word(offset):
    minutes = int(offset.total_seconds()) // 60
    sign = '+' if minutes >= 0 else '-'
    minutes = abs(minutes)
    return f'UTC{sign}{minutes // 60:02d}:{minutes % 60:02d}'


def place_name(text):
    # Place names must not hold the characters that separate the columns.
    for bad in (' ', '\t', SEPARATOR):
        text = text.replace(bad, '')
    return text


class Names:
    def __init__(self, locale, index):
        self.locale = icu.Locale(locale)
        self.index = index
        self.city_format = icu.SimpleDateFormat('VVV', self.locale)
        self.unknown = self.city('Etc/Unknown')

    def city(self, zone):
        if zone in CITY_NAMES:
            return CITY_NAMES[zone][self.index]
        self.city_format.setTimeZone(icu.TimeZone.createTimeZone(zone))
        return self.city_format.format(0.0)

    def city_or_fallback(self, zone):
        name = self.city(zone)
        if name == self.unknown or not name:
            sys.stderr.write(f'warning: no Chinese name for {zone}, using its English one\n')
            name = zone.split('/')[-1]
        return place_name(name)

    def country(self, code):
        return place_name(icu.Locale('', code).getDisplayCountry(self.locale))

    def utc(self):
        tz = icu.TimeZone.createTimeZone('Etc/UTC')
        return place_name(tz.getDisplayName(False, icu.TimeZone.LONG, self.locale))


def build_groups(tzdir, start, end):
    zone_tab = read_tab(os.path.join(tzdir, 'zone.tab'))
    zone1970 = read_tab(os.path.join(tzdir, 'zone1970.tab'))
    links = read_links(os.path.join(tzdir, 'tzdata.zi'))

    country_of = {}
    order = []
    for row in zone_tab:
        code, zone = row[0], row[2]
        if zone not in country_of:
            country_of[zone] = code
            order.append(zone)
    for row in zone1970:
        zone = row[2]
        if zone not in country_of:
            country_of[zone] = row[0].split(',')[0]
            order.append(zone)

    groups = {}      # (country, signature) -> [zones]
    lowest = {}
    for zone in order:
        sig, low = signature(zone, start, end)
        key = (country_of[zone], sig)
        groups.setdefault(key, []).append(zone)
        lowest[key] = low

    # Older names of the grouped zones: links of the geographic regions that
    # are no zone of their own follow the first grouped zone of their chain.
    group_of = {z: key for key, zones in groups.items() for z in zones}

    def group_of_link(name):
        seen = set()
        while name in links and name not in seen:
            seen.add(name)
            name = links[name]
            if name in group_of:
                return group_of[name]
        return None

    for name in sorted(links):
        if name in group_of or '/' not in name or name.split('/')[0] not in REGIONS:
            continue
        key = group_of_link(name)
        if key is not None:
            groups[key].append(name)

    missing = [row[2] for row in zone1970 if row[2] not in group_of]
    if missing:
        raise SystemExit(f'zones of zone1970.tab in no group: {missing}')
    result = [(lowest[key], key[0], zones) for key, zones in groups.items()]
    result.sort(key=lambda g: (g[0], g[2][0]))
    return result


def write_table(path, groups, names, canonical):
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(f'{" ".join(UTC_GROUP)}\t{offset_word(dt.timedelta(0))} {names.utc()}\n')
        for low, country, zones in groups:
            places = [names.country(country)]
            for zone in zones:
                if zone not in canonical:
                    continue
                city = names.city_or_fallback(zone)
                if city not in places:
                    places.append(city)
            f.write(f'{" ".join(zones)}\t{offset_word(low)} {SEPARATOR.join(places)}\n')


def tzdata_version(tzdir):
    with open(os.path.join(tzdir, 'tzdata.zi'), encoding='utf-8') as f:
        first = f.readline().split()
    return first[2] if first[:2] == ['#', 'version'] else 'unknown'


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    p.add_argument('--tzdir', default=os.path.join(os.path.dirname(os.path.realpath(__file__)),
                                                   'tzdata'))
    p.add_argument('--start-year', type=int, default=dt.date.today().year)
    p.add_argument('--years', type=int, default=10)
    p.add_argument('outdir')
    args = p.parse_args()

    start = dt.datetime(args.start_year, 1, 1, tzinfo=dt.timezone.utc)
    end = dt.datetime(args.start_year + args.years, 1, 1, tzinfo=dt.timezone.utc)
    compiled = tempfile.TemporaryDirectory()
    subprocess.run([shutil.which('zic') or '/usr/sbin/zic', '-d', compiled.name, os.path.join(args.tzdir, 'tzdata.zi')], check=True)
    zoneinfo.reset_tzpath(to=[compiled.name])
    groups = build_groups(args.tzdir, start, end)
    canonical = {row[2] for row in read_tab(os.path.join(args.tzdir, 'zone.tab'))}
    canonical |= {row[2] for row in read_tab(os.path.join(args.tzdir, 'zone1970.tab'))}
    for index, (name, locale) in enumerate(LOCALES.items()):
        write_table(os.path.join(args.outdir, name), groups, Names(locale, index), canonical)
    with open(os.path.join(args.outdir, 'zone-tables.source'), 'w', encoding='utf-8') as f:
        f.write(f'tzdata {tzdata_version(args.tzdir)}\nicu {icu.ICU_VERSION}\n'
                f'start-year {args.start_year}\nyears {args.years}\n')


if __name__ == '__main__':
    main()
