#!/usr/bin/python3
# Checks of the shipped data that need more than one command line.
#
#   check-data.py icons DIR NAME...            every NAME.png in DIR loads as a 64x64 RGBA picture
#   check-data.py schemas DIR                  the compiled schemas in DIR give the expected defaults
#   check-data.py catalogue SRCROOT PO         every source text has a translation in PO
#   check-data.py merged DESKTOP METAINFO      the build put the zh_CN translations into both files

import os
import re
import subprocess
import sys
import tempfile

# Texts that go through gettext only by the shell's convention (a widget id and
# a widget name); they must never be translated.
UNTRANSLATED = {"window1", "tarvocc"}


def fail(message):
    print(message, file=sys.stderr)
    return 1


def check_icons(directory, names):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf, GLib

    errors = 0
    for name in names:
        path = os.path.join(directory, name + ".png")
        try:
            pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
        except GLib.Error as error:
            errors += fail("%s: %s" % (path, error.message))
            continue
        size = (pixbuf.get_width(), pixbuf.get_height())
        if size != (64, 64) or not pixbuf.get_has_alpha():
            errors += fail("%s: %dx%d, alpha %s; want 64x64 with alpha"
                           % (path, size[0], size[1], pixbuf.get_has_alpha()))
            continue
        # The corners lie outside the rounded tile, the middle is covered.
        pixels = pixbuf.get_pixels()
        stride = pixbuf.get_rowstride()
        corner_alpha = pixels[3]
        middle_alpha = pixels[32 * stride + 32 * 4 + 3]
        if corner_alpha != 0 or middle_alpha != 255:
            errors += fail("%s: corner alpha %d, middle alpha %d"
                           % (path, corner_alpha, middle_alpha))
    print("%d icons checked, %d bad" % (len(names), errors))
    return 1 if errors else 0


def gsettings(directory, *args):
    env = dict(os.environ, GSETTINGS_SCHEMA_DIR=directory, GSETTINGS_BACKEND="memory")
    result = subprocess.run(["gsettings"] + list(args), env=env,
                            capture_output=True, text=True)
    return result.returncode, result.stdout.strip(), result.stderr.strip()


def check_schemas(directory):
    path = "org.tarvo.control-center.keybinding:/org/mate/desktop/keybindings/custom0/"
    cases = [
        (("get", "org.tarvo.control-center.osd", "show-lock-tip"), 0, "true"),
        (("range", "org.tarvo.control-center.osd", "show-lock-tip"), 0, "type b"),
        (("get", path, "name"), 0, "''"),
        (("get", path, "action"), 0, "''"),
        (("get", path, "binding"), 0, "''"),
        (("list-keys", path), 0, "action\nbinding\nname"),
        # relocatable: no fixed path of its own
        (("get", "org.tarvo.control-center.keybinding", "name"), 1, None),
    ]
    errors = 0
    for args, want_status, want_output in cases:
        status, output, error = gsettings(directory, *args)
        if args[0] == "list-keys" and status == 0:
            output = "\n".join(sorted(output.split("\n")))
        if status != want_status or (want_output is not None and output != want_output):
            errors += fail("gsettings %s: status %d, output %r, error %r; want status %d, %r"
                           % (" ".join(args), status, output, error, want_status, want_output))
    print("%d schema cases, %d failed" % (len(cases), errors))
    return 1 if errors else 0


def read_catalogue(path):
    """msgid -> (msgstr, fuzzy) of a PO/POT file, after msgcat has normalised it."""
    text = subprocess.run(["msgcat", "--no-wrap", "--no-location", path],
                          capture_output=True, text=True, check=True).stdout
    entries = {}
    for block in text.split("\n\n"):
        fuzzy = any(line.startswith("#,") and "fuzzy" in line for line in block.splitlines())
        fields = dict(re.findall(r'^(msgctxt|msgid|msgstr)(?:\[0\])? "(.*)"$', block, re.M))
        if "msgid" not in fields or block.lstrip().startswith("#~"):
            continue
        key = (fields.get("msgctxt"), fields["msgid"])
        if key == (None, ""):
            continue
        entries[key] = (fields.get("msgstr", ""), fuzzy)
    return entries


def check_catalogue(srcroot, po):
    potfiles = os.path.join(srcroot, "po", "POTFILES.in")
    with open(potfiles, encoding="utf-8") as f:
        listed = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    listed = [name for name in listed if os.path.exists(os.path.join(srcroot, name))]
    unlisted = 0
    for folder in ("shell", "panels", os.path.join("data", "ui")):
        for dirpath, _, names in os.walk(os.path.join(srcroot, folder)):
            for name in names:
                if not (name.endswith(".ui") or name.endswith(".ui.in")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, srcroot)
                with open(path, encoding="utf-8") as f:
                    if 'translatable="yes"' in f.read() and rel not in listed:
                        print("%s has translatable texts but is not in po/POTFILES.in" % rel,
                              file=sys.stderr)
                        unlisted += 1
    # Page fragments of the main window have no <interface> element, so
    # xgettext's GtkBuilder rules would not match them: they are read from
    # copies wrapped in one.
    sources = {}
    with tempfile.TemporaryDirectory() as tmp:
        wrapped = os.path.join(tmp, "wrapped")
        code = []
        builder_files = []
        for name in listed:
            if not name.endswith(".ui"):
                code.append(name)
                continue
            with open(os.path.join(srcroot, name), encoding="utf-8") as f:
                text = f.read()
            if "<interface" not in text:
                text = "<interface>" + re.sub(r"^\s*<\?xml[^>]*\?>", "", text) + "</interface>"
            os.makedirs(os.path.dirname(os.path.join(wrapped, name)), exist_ok=True)
            with open(os.path.join(wrapped, name), "w", encoding="utf-8") as f:
                f.write(text)
            builder_files.append(name)
        for group, directory in ((code, srcroot), (builder_files, wrapped)):
            if not group:
                continue
            pot = os.path.join(tmp, "sources-%d.pot" % len(sources))
            subprocess.run(["xgettext", "--from-code=UTF-8", "--add-comments",
                            "--keyword=_", "--keyword=N_", "--keyword=C_:1c,2",
                            "--keyword=NC_:1c,2", "--keyword=g_dcgettext:2",
                            "--keyword=g_dngettext:2,3", "--keyword=g_dpgettext2:2c,3",
                            "--directory", directory, "--output", pot] + group, check=True,
                           # po/its: rules for the shortcut definition files
                           env=dict(os.environ, GETTEXTDATADIRS=os.path.join(srcroot, "po")))
            if os.path.exists(pot):
                sources.update(read_catalogue(pot))
    translations = read_catalogue(po)
    errors = 0
    for key in sorted(sources, key=lambda k: k[1]):
        context, msgid = key
        if msgid in UNTRANSLATED:
            if translations.get(key, ("", False))[0]:
                errors += fail("%r must stay untranslated" % msgid)
            continue
        msgstr, fuzzy = translations.get(key, ("", False))
        if not msgstr or fuzzy:
            errors += fail("no translation for \"%s\"" % msgid)
    errors += unlisted
    print("%d source texts, %d without translation" % (len(sources), errors))
    return 1 if errors else 0


def check_merged(desktop, metainfo):
    errors = 0
    with open(desktop, encoding="utf-8") as f:
        text = f.read()
    for line in ("Name[zh_CN]=控制中心", "Name=Control Center"):
        if line not in text.splitlines():
            errors += fail("%s: no line %r" % (desktop, line))
    with open(metainfo, encoding="utf-8") as f:
        text = f.read()
    if '<name xml:lang="zh_CN">控制中心</name>' not in text:
        errors += fail("%s: no zh_CN name" % metainfo)
    return 1 if errors else 0


def main(argv):
    if len(argv) < 3:
        return fail(__doc__ if __doc__ else "usage")
    command, args = argv[1], argv[2:]
    if command == "icons":
        return check_icons(args[0], args[1:])
    if command == "schemas":
        return check_schemas(args[0])
    if command == "catalogue":
        return check_catalogue(args[0], args[1])
    if command == "merged":
        return check_merged(args[0], args[1])
    return fail("unknown check %s" % command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
