#!/usr/bin/env python3
"""Seeds of the JER decoder fuzz targets: every vector of a value table as JSON text, in the
target's input form (the type name, a newline, the text), made with asn1tool from the UPER
octets of the table.

    python3 fuzz/make_corpus_jer.py [BUILD_DIR]   (default: build; needs its tool/asn1tool)
"""
import collections
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = {
    "fuzz_jer_x691": ("tests/data/x691/types.asn", "tests/data/x691/values.tab"),
    "fuzz_jer_v2x": ("tests/data/v2x/V2xMessages.asn", "tests/data/v2x/values.tab"),
}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    tool = os.path.join(build, "tool", "asn1tool")
    for target, (schema, table) in TARGETS.items():
        out = os.path.join(ROOT, "fuzz", "corpus", target)
        os.makedirs(out, exist_ok=True)
        by_type = collections.defaultdict(list)
        for line in open(os.path.join(ROOT, table)):
            if not line.strip() or line.startswith("#"):
                continue
            name, type_name, uper = line.split()[:3]
            by_type[type_name].append((name, uper))
        for type_name, rows in by_type.items():
            run = subprocess.run([tool, "convert", "--schema", os.path.join(ROOT, schema), "--type", type_name,
                                  "--from", "uper", "--to", "jer"], input="\n".join(u for _, u in rows) + "\n",
                                 capture_output=True, text=True)
            texts = run.stdout.splitlines()
            if run.returncode != 0 or len(texts) != len(rows):
                continue  # a table of rows some of which the tool refuses: left out
            for (name, _), text in zip(rows, texts):
                if len(text) > 4096:
                    continue  # the long strings and lists: the fuzzer grows its own
                with open(os.path.join(out, name), "w") as f:
                    f.write(type_name + "\n" + text)


if __name__ == "__main__":
    main()
