#!/usr/bin/env python3
"""Checks that the values.tab tables of the peer data are well formed and match values.asn.

For x691/, interop/ and v2x/ (or the directories given): every line that is not a `#`
comment has the table's columns; names are unique value references; every octet column
is an even number of hex digits (OER may be `-`, none, or `empty`, no octets); the flag column holds known flags; a JER
column is `-` or JSON; and values.asn assigns each name exactly once, with the table's
type, a type it imports, and nothing the table lacks. Needs nothing but python3.
Usage: check_values_tab.py [DIR...]; exits 1 and lists the faults if there are any.
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# directory -> column layout; JER is the rest of the line
LAYOUTS = {"x691": ("name", "type", "uper", "oer", "flags"),
           "interop": ("name", "type", "uper", "oer", "flags"),
           "v2x": ("name", "type", "uper", "jer")}
FLAGS = {"-", "decode-only", "decode-only,lenient"}
VALUE_REF = re.compile(r"[a-z][A-Za-z0-9]*(-[A-Za-z0-9]+)*")
HEX = re.compile(r"(?:[0-9A-F]{2})+")


def check_dir(path, layout):
    faults = []
    names = {}
    with open(os.path.join(path, "values.tab"), encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where = f"values.tab:{lineno}"
            if "jer" in layout:
                cols = line.split(" ", len(layout) - 1)
            else:
                cols = line.split(" ")
            if len(cols) != len(layout):
                faults.append(f"{where}: {len(cols)} columns, want {len(layout)}")
                continue
            row = dict(zip(layout, cols))
            if not VALUE_REF.fullmatch(row["name"]):
                faults.append(f"{where}: {row['name']!r} is not a value reference")
            if row["name"] in names:
                faults.append(f"{where}: {row['name']} again (first at line {names[row['name']][0]})")
            names[row["name"]] = (lineno, row["type"])
            if not HEX.fullmatch(row["uper"]):
                faults.append(f"{where}: UPER octets are not an even number of hex digits")
            if "oer" in row and row["oer"] not in ("-", "empty") and not HEX.fullmatch(row["oer"]):
                faults.append(f"{where}: OER octets are not an even number of hex digits")
            if "flags" in row and row["flags"] not in FLAGS:
                faults.append(f"{where}: unknown flags {row['flags']!r}")
            if "jer" in row and row["jer"] != "-":
                try:
                    json.loads(row["jer"])
                except ValueError as exc:
                    faults.append(f"{where}: JER is not JSON ({exc})")

    text = open(os.path.join(path, "values.asn"), encoding="utf-8").read()
    body = re.sub(r"--.*", "", text)
    m = re.search(r"\bIMPORTS\b(.*?)\bFROM\b", body, re.S)
    imported = set(re.findall(r"[A-Z][\w-]*", m.group(1))) if m else set()
    assigned = {}
    for lineno, line in enumerate(text.splitlines(), 1):
        m = re.match(r"([a-z][\w-]*)\s+([A-Z][\w-]*)\s*::=", line)
        if m:
            if m.group(1) in assigned:
                faults.append(f"values.asn:{lineno}: {m.group(1)} assigned again")
            assigned[m.group(1)] = (lineno, m.group(2))
    for name, (lineno, typ) in names.items():
        if name not in assigned:
            faults.append(f"values.tab:{lineno}: {name} has no value assignment in values.asn")
        elif assigned[name][1] != typ:
            faults.append(f"values.tab:{lineno}: {name} is a {typ}, values.asn says {assigned[name][1]}")
        if typ not in imported:
            faults.append(f"values.tab:{lineno}: values.asn does not import {typ}")
    for name, (lineno, _) in assigned.items():
        if name not in names:
            faults.append(f"values.asn:{lineno}: {name} is not in values.tab")
    return faults


def main():
    dirs = sys.argv[1:] or [os.path.join(HERE, d) for d in LAYOUTS]
    failed = False
    for d in dirs:
        layout = LAYOUTS[os.path.basename(os.path.normpath(d))]
        faults = check_dir(d, layout)
        for fault in faults:
            print(f"{d}/{fault}")
        failed |= bool(faults)
        if not faults:
            print(f"{d}: well formed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
