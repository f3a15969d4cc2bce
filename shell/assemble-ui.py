#!/usr/bin/env python3
"""Builds shell.ui: puts each panel's page into its slot of notebook2.

A page fragment holds the page's top <object> first; further top-level
objects (adjustments, list stores, size groups) may follow it and are placed
at the top level of the interface.

Usage: assemble-ui.py TEMPLATE OUTPUT [PAGE=FRAGMENT]..."""

import re
import sys
import xml.etree.ElementTree as ET

# Slots filled at run time by the outside panel libraries, or holding the
# pages of the outside tools.
FIXED_SLOTS = {1: "users_page", 4: "network_tool_page", 7: "printer_page", 12: "power_page"}

PLACEHOLDER = """<object class="GtkBox" id="{id}">
  <property name="visible">True</property>
  <property name="orientation">vertical</property>
</object>"""

WRAPPER = """<child>
  <object class="GtkScrolledWindow" id="page_scroll_{page}">
    <property name="visible">True</property>
    <property name="hscrollbar-policy">automatic</property>
    <property name="vscrollbar-policy">automatic</property>
    <child>
{body}
    </child>
  </object>
</child>"""


def main():
    template_path, output_path = sys.argv[1], sys.argv[2]
    fragments = {}
    extras = []
    for arg in sys.argv[3:]:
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
        extras.extend(ET.tostring(o, encoding="unicode").strip() for o in objects[1:])

    with open(template_path, encoding="utf-8") as f:
        template = f.read()

    def fill(match):
        page = int(match.group(1))
        body = fragments.get(page)
        if body is None:
            body = PLACEHOLDER.format(id=FIXED_SLOTS.get(page, f"page_{page}_placeholder"))
        return WRAPPER.format(page=page, body=body)

    result = re.sub(r"<!-- PAGE (\d+) -->", fill, template)
    result = result.replace("<!-- TOP-LEVEL OBJECTS -->", "\n".join(extras))
    ET.fromstring(result.encode("utf-8"))
    with open(output_path, "w", encoding="utf-8") as f:
        f.write(result)


if __name__ == "__main__":
    main()
