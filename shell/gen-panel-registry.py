#!/usr/bin/env python3
"""Writes the shell's panel table from panels/registry.txt.

Usage: gen-panel-registry.py REGISTRY OUTPUT [FOLDER]...

FOLDER names the panel folders that exist in this tree; rows of other
folders are left out ("outside" rows are always in).  Every set-up, tear-down
and quit call of a row that is in becomes a plain reference to the function,
so that a panel that misnames one fails to link.  The table is reached
through tarvo_panel_table(), the one name the program looks up in the
panels' module."""

import re
import sys

CALL = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\((builder)?\)(->int)?$")


def parse_call(text, where, allow_result=False):
    m = CALL.match(text)
    if not m or (m.group(3) and not allow_result):
        sys.exit(f"{where}: not a call: {text!r}")
    return m.group(1), bool(m.group(2)), bool(m.group(3))


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            cols = line.split()
            if len(cols) != 5:
                sys.exit(f"{where}: five columns expected, found {len(cols)}")
            folder, page, setup, teardown, quit_call = cols
            row = {"folder": folder, "page": int(page), "setup": parse_call(setup, where, True),
                   "teardown": None, "rank": 0, "quit": None}
            if teardown != "-":
                rank, _, call = teardown.partition(":")
                row["rank"] = int(rank)
                row["teardown"] = parse_call(call, where)
            if quit_call != "-":
                row["quit"] = parse_call(quit_call, where)
            rows.append(row)
    pages = [r["page"] for r in rows]
    if len(set(pages)) != len(pages):
        sys.exit(f"{path}: a page is named twice")
    ranks = [r["rank"] for r in rows if r["rank"]]
    if len(set(ranks)) != len(ranks):
        sys.exit(f"{path}: a place in the quit order is named twice")
    return rows


def declaration(call, returns_int=False):
    name, takes_builder, _ = call
    return f"{'int' if returns_int else 'void'} {name}({'GtkBuilder*' if takes_builder else 'void'});"


def invocation(call):
    name, takes_builder, _ = call
    return f"{name}({'builder' if takes_builder else ''})"


def main():
    registry, output = sys.argv[1], sys.argv[2]
    present = set(sys.argv[3:])
    rows = [r for r in read_rows(registry) if r["folder"] == "outside" or r["folder"] in present]

    out = ["// Made by shell/gen-panel-registry.py from panels/registry.txt: edit that file.",
           '#include "shell/panel-registry.h"', "", "#include <iterator>", "", 'extern "C" {']
    for r in rows:
        out.append(declaration(r["setup"], r["setup"][2]))
        for key in ("teardown", "quit"):
            if r[key]:
                out.append(declaration(r[key]))
    out += ["}", "", "namespace tcc {", "", "namespace {", ""]
    for i, r in enumerate(rows):
        param = "GtkBuilder* builder" if r["setup"][1] else "GtkBuilder*"
        if r["setup"][2]:
            out += [f"int setup_{i}({param})", "{", f"    return {invocation(r['setup'])};", "}", ""]
        else:
            out += [f"int setup_{i}({param})", "{", f"    {invocation(r['setup'])};",
                    "    return 1;", "}", ""]
        if r["teardown"]:
            param = "GtkBuilder* builder" if r["teardown"][1] else "GtkBuilder*"
            out += [f"void teardown_{i}({param})", "{", f"    {invocation(r['teardown'])};", "}", ""]
    out += ["}  // namespace", "", "const PanelEntry kPanelRegistry[] = {"]
    for i, r in enumerate(rows):
        teardown = f"teardown_{i}" if r["teardown"] else "nullptr"
        quit_fn = r["quit"][0] if r["quit"] else "nullptr"
        out.append(f'    {{"{r["folder"]}", {r["page"]}, setup_{i}, "{r["setup"][0]}", {teardown}, '
                   f'{r["rank"]}, {quit_fn}}},')
    out += ["};", "", "}  // namespace tcc", "",
            'extern "C" const tcc::PanelEntry* tarvo_panel_table(size_t* count)', "{",
            "    *count = std::size(tcc::kPanelRegistry);", "    return tcc::kPanelRegistry;", "}", ""]
    text = "\n".join(out)
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
