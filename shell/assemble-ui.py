#!/usr/bin/env python3
"""Builds shell.ui: puts each panel's page into its slot of notebook2.

A page fragment holds the page's top <object> first; further top-level
objects (adjustments, list stores, size groups) may follow it and are placed
at the top level of the interface.

Every page of notebook2 becomes a top-level GtkScrolledWindow
"page_scroll_N" with an empty slot "page_slot_N" in its place in the
notebook, so that the shell can load a page's objects only when the page is
needed.  TABLE, a C++ source, lists the objects of each page and the shell's
own top-level objects for that.

HOME is an interface of its own with only what the window shows first: the
shell's top-level objects without the panel area ("panel_area", the
navigation and the panel notebook).  The builder then parses only them before
the first frame instead of passing over every page of OUTPUT.

Usage: assemble-ui.py TEMPLATE OUTPUT TABLE HOME [PAGE=FRAGMENT]..."""

import re
import sys
import xml.etree.ElementTree as ET

# Slots filled at run time by the outside panel libraries, or holding the
# pages of the outside tools.
# The shell's top-level object that HOME leaves out.
PANEL_AREA = "panel_area"

FIXED_SLOTS = {1: "users_page", 4: "network_tool_page", 7: "printer_page", 12: "power_page"}

PLACEHOLDER = """<object class="GtkBox" id="{id}">
  <property name="visible">True</property>
  <property name="orientation">vertical</property>
</object>"""

WRAPPER = """<object class="GtkScrolledWindow" id="page_scroll_{page}">
  <property name="visible">True</property>
  <property name="hscrollbar-policy">automatic</property>
  <property name="vscrollbar-policy">automatic</property>
  <child>
{body}
  </child>
</object>"""

SLOT = """<child>
  <object class="GtkBox" id="page_slot_{page}">
    <property name="visible">True</property>
  </object>
</child>"""


def c_list(name, ids):
    items = "".join(f'"{i}", ' for i in ids)
    return f"const char* const {name}[] = {{{items}nullptr}};"


def write_table(path, shell_ids, page_ids):
    out = ["// Made by shell/assemble-ui.py with shell.ui: the objects of each page.",
           '#include "shell/shell-pages.h"', "", "namespace tcc {", "", "namespace {", "",
           c_list("kShellObjects", shell_ids)]
    for page, ids in sorted(page_ids.items()):
        out.append(c_list(f"kPage{page}Objects", ids))
    out += ["", "const ShellPage kPages[] = {"]
    out += [f"    {{{page}, kPage{page}Objects}}," for page in sorted(page_ids)]
    out += ["};", "", "}  // namespace", "",
            "std::span<const ShellPage> shell_pages()", "{", "    return kPages;", "}", "",
            "const char* const* shell_objects()", "{", "    return kShellObjects;", "}", "",
            "}  // namespace tcc", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def write_home(path, interface):
    root = ET.fromstring(interface.encode("utf-8"))
    home = ET.Element("interface", root.attrib)
    for child in root:
        if child.tag == "requires" or (child.tag == "object" and child.get("id") in HOME_IDS):
            home.append(child)
    text = ET.tostring(home, encoding="unicode")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                "<!-- Made by shell/assemble-ui.py: the home page's part of shell.ui. -->\n")
        f.write(text + "\n")


HOME_IDS = set()


def main():
    template_path, output_path, table_path, home_path = sys.argv[1:5]
    fragments = {}
    extras = {}
    for arg in sys.argv[5:]:
        page, path = arg.split("=", 1)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"^\s*<\?xml[^>]*\?>\s*", "", text)
        try:
            root = ET.fromstring("<fragment>" + text + "</fragment>")
        except ET.ParseError as e:
            sys.exit(f"{path}: not well-formed: {e}")
        objects = list(root)
        if not objects or any(o.tag != "object" for o in objects):
            sys.exit(f"{path}: a fragment holds <object> elements only")
        # GTK 3's builder has no objects inside properties (a GTK 4 form);
        # it crashes on them instead of reporting an error.
        for prop in root.iter("property"):
            if prop.find("object") is not None:
                sys.exit(f"{path}: property {prop.get('name')} holds an <object>; "
                         "define the object at the top level and name it by id")
        fragments[int(page)] = ET.tostring(objects[0], encoding="unicode").strip()
        extras[int(page)] = objects[1:]

    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    pages = sorted(int(p) for p in re.findall(r"<!-- PAGE (\d+) -->", template))
    shell_root = ET.fromstring(re.sub(r"<!-- [A-Z -]+\d* -->", "", template).encode("utf-8"))
    shell_ids = [o.get("id") for o in shell_root if o.tag == "object"]
    if PANEL_AREA not in shell_ids:
        sys.exit(f"{template_path}: no top-level object {PANEL_AREA}")
    HOME_IDS.update(i for i in shell_ids if i != PANEL_AREA)

    top_level = []
    page_ids = {}
    for page in pages:
        body = fragments.get(page)
        if body is None:
            body = PLACEHOLDER.format(id=FIXED_SLOTS.get(page, f"page_{page}_placeholder"))
        top_level.append(WRAPPER.format(page=page, body=body))
        page_ids[page] = [f"page_scroll_{page}"]
        for o in extras.get(page, []):
            if not o.get("id"):
                sys.exit(f"page {page}: a top-level object without an id")
            top_level.append(ET.tostring(o, encoding="unicode").strip())
            page_ids[page].append(o.get("id"))

    result = re.sub(r"<!-- PAGE (\d+) -->", lambda m: SLOT.format(page=m.group(1)), template)
    result = result.replace("<!-- TOP-LEVEL OBJECTS -->", "\n".join(top_level))
    ET.fromstring(result.encode("utf-8"))
    with open(output_path, "w", encoding="utf-8") as f:
        f.write(result)
    write_table(table_path, shell_ids, page_ids)
    write_home(home_path, result)


if __name__ == "__main__":
    main()
