#!/usr/bin/env python3
"""Seeds of the generated-decoder fuzz targets: every vector of a value table as the target's
input (one octet naming the type and the codec, then the message).

    python3 fuzz/make_corpus_generated.py

The type index is the rank of the type's assignment in its schema (the order of the module's
table of types); bit 0 of the first octet picks OER.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = {
    "fuzz_generated_x691": ("tests/data/x691/types.asn", "tests/data/x691/values.tab", True),
    "fuzz_generated_v2x": ("tests/data/v2x/V2xMessages.asn", "tests/data/v2x/values.tab", False),
}


def assigned_types(schema):
    """Type assignments in the order written (parameterized ones are not in the table)."""
    text = open(os.path.join(ROOT, schema)).read()
    text = re.sub(r"--.*", "", text)
    names = []
    for m in re.finditer(r"^\s*([A-Z][A-Za-z0-9-]*)\s*(\{[^}]*\})?\s*::=\s*(\S+)", text, re.M):
        name, params, rhs = m.group(1), m.group(2), m.group(3)
        if params or rhs == "CLASS" or name.isupper():
            continue
        names.append(name)
    return names


def main():
    for target, (schema, table, has_oer) in TARGETS.items():
        types = assigned_types(schema)
        out = os.path.join(ROOT, "fuzz", "corpus", target)
        os.makedirs(out, exist_ok=True)
        for old in os.listdir(out):
            os.remove(os.path.join(out, old))
        n = 0
        for line in open(os.path.join(ROOT, table)):
            if line.startswith("#") or not line.strip():
                continue
            f = line.split()
            name, tname, uper = f[0], f[1], f[2]
            if tname not in types:
                continue
            index = types.index(tname)
            messages = [(0, uper)] if not (len(f) > 4 and "lenient" in f[4]) else []
            if has_oer and len(f) > 3 and f[3] not in ("-", "empty"):
                messages.append((1, f[3]))
            for codec, hexs in messages:
                data = bytes([(index << 1 | codec) & 0xFF]) + bytes.fromhex(hexs)
                with open(os.path.join(out, "%s-%d" % (name, codec)), "wb") as fh:
                    fh.write(data)
                n += 1
        print(target, n, "seeds")


if __name__ == "__main__":
    main()
