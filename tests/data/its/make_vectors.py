#!/usr/bin/env python3
"""Makes values.tab and DISAGREEMENTS.md from the ITS modules of this directory.

Erlang (vectors.erl, one seeded process) draws values of CAM, DENM and their main containers,
leaves OPTIONAL components out at random, encodes each with its uper back end and decodes its
own octets. asn1c (a converter built from `asn1c -gen-PER` code of the same modules) then
checks each value both ways: it decodes Erlang's octets and encodes them again (-iper -oper),
and it decodes them to its XER and encodes that XER (-iper -oxer, then -ixer -oper); Erlang
decodes asn1c's octets back. A value is kept when every step gives Erlang's octets and
Erlang's value; Erlang's jer back end then encodes the decoded value (modules compiled with the
jer rule, a separate run). The others go to DISAGREEMENTS.md.

Usage: make_vectors.py SCRATCH_DIR (through make_vectors.sh).
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
# file, module (Erlang looks imported modules up by their module name)
MODULES = [
    ("TS102894-2v131-CDD.asn", "ITS-Container"),
    ("EN302637-2v141-CAM.asn", "CAM-PDU-Descriptions"),
    ("EN302637-3v131-DENM.asn", "DENM-PDU-Descriptions"),
]
SEED = "{2027, 1, 4}"
# module, type, count, name prefix
DRAWS = [
    ("CAM-PDU-Descriptions", "CAM", 100, "cam"),
    ("DENM-PDU-Descriptions", "DENM", 100, "denm"),
    ("CAM-PDU-Descriptions", "BasicVehicleContainerHighFrequency", 20, "hf"),
    ("CAM-PDU-Descriptions", "BasicVehicleContainerLowFrequency", 20, "lf"),
    ("CAM-PDU-Descriptions", "SpecialVehicleContainer", 20, "special"),
    ("DENM-PDU-Descriptions", "ManagementContainer", 20, "management"),
    ("DENM-PDU-Descriptions", "SituationContainer", 20, "situation"),
    ("DENM-PDU-Descriptions", "LocationContainer", 20, "location"),
    ("DENM-PDU-Descriptions", "AlacarteContainer", 20, "alacarte"),
    ("ITS-Container", "ReferencePosition", 10, "position"),
    ("ITS-Container", "DangerousGoodsExtended", 10, "goods"),
]

JSX_SHIM = r"""
-module(jsx).
-export([encode/1, encode/2]).
%% Erlang's jer back end hands its JSON term to a library Debian does not package: this
%% module writes the term as JSON text.
encode(T) -> encode(T, []).
encode(T, _) -> iolist_to_binary(json(T)).
json(true) -> "true";
json(false) -> "false";
json(null) -> "null";
json(A) when is_atom(A) -> str(atom_to_binary(A, utf8));
json(B) when is_binary(B) -> str(B);
json(N) when is_integer(N) -> integer_to_list(N);
json(M) when is_map(M), map_size(M) =:= 0 -> "{}";
json(M) when is_map(M) -> json(maps:to_list(M));
json([{}]) -> "{}";
json([{K, _} | _] = L) when is_binary(K); is_atom(K) ->
    ["{", lists:join(",", [[json(Key), ":", json(V)] || {Key, V} <- L]), "}"];
json(L) when is_list(L) -> ["[", lists:join(",", [json(X) || X <- L]), "]"].
str(B) -> [$", [esc(C) || <<C>> <= B], $"].
esc($") -> "\\\"";
esc($\\) -> "\\\\";
esc(C) when C < 32 -> io_lib:format("\\u~4.16.0b", [C]);
esc(C) -> C.
"""


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, **kw)


def must(r, what):
    if r.returncode:
        sys.exit(f"make_vectors: {what} failed:\n{r.stdout.decode(errors='replace')}{r.stderr.decode(errors='replace')}")


def braced(text, at):
    """The text between the brace at `at` and its partner."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[at + 1:i]
    raise ValueError("unbalanced braces")


def top_level_items(body):
    items, depth, cur = [], 0, ""
    for ch in body:
        if ch in "{(":
            depth += 1
        elif ch in "})":
            depth -= 1
        if ch == "," and depth == 0:
            items.append(cur)
            cur = ""
        else:
            cur += ch
    items.append(cur)
    return [i.strip() for i in items if i.strip()]


def sequences(text):
    """(all component names, OPTIONAL component names) of each SEQUENCE with components."""
    text = re.sub(r"--.*", "", text)
    out = []
    for m in re.finditer(r"::=\s*SEQUENCE\s*\{", text):
        names, optional = [], []
        for item in top_level_items(braced(text, m.end() - 1)):
            if item.startswith("..."):
                continue
            name = item.split()[0]
            names.append(name)
            if re.search(r"\bOPTIONAL$", item):
                optional.append(name)
        out.append((names, optional))
    return out


def erl_atoms(names):
    return "[" + ", ".join(f"'{n}'" for n in names) + "]"


def compile_erlang(d, rule):
    os.makedirs(d, exist_ok=True)
    for f, m in MODULES:
        with open(os.path.join(HERE, f), "rb") as src, open(os.path.join(d, m + ".asn"), "wb") as dst:
            dst.write(src.read())
    mods = ", ".join(f'"{m}"' for _, m in MODULES)
    r = run(["erl", "-noshell", "-eval",
             f'R = [asn1ct:compile(F, [{rule}, maps, {{outdir, "."}}]) || F <- [{mods}]], '
             'case lists:usort(R) of [ok] -> halt(0); _ -> io:format("~p~n", [R]), halt(1) end.'], cwd=d)
    must(r, f"erlang {rule} compile")


def build_asn1c(d):
    os.makedirs(d, exist_ok=True)
    r = run(["asn1c", "-gen-PER", "-fcompound-names", "-pdu=all"] + [os.path.join(HERE, f) for f, _ in MODULES], cwd=d)
    must(r, "asn1c")
    sources = sorted(f for f in os.listdir(d) if f.endswith(".c") and f != "converter-example.c")
    r = run(["cc", "-O1", "-w", "-DASN_PDU_COLLECTION", "-DPDU=CAM", "-I.", "-o", "conv"] + sources, cwd=d)
    must(r, "building asn1c's converter")


class Asn1c:
    def __init__(self, d):
        self.d, self.n = d, 0

    def conv(self, typ, args, data):
        self.n += 1
        path = os.path.join(self.d, f"in{self.n}")
        with open(path, "wb") as f:
            f.write(data)
        r = run([os.path.join(self.d, "conv"), "-p", typ.replace("-", "_")] + args + [path])
        os.remove(path)
        if r.returncode:
            text = r.stderr.decode(errors="replace").replace(path, "input").strip()
            return None, "ERROR: " + ((text.splitlines() or [""])[-1][:200])
        return r.stdout, None


def main():
    scratch = sys.argv[1]
    er, ej, ac = (os.path.join(scratch, x) for x in ("uper", "jer", "asn1c"))
    compile_erlang(er, "uper")
    compile_erlang(ej, "jer")
    with open(os.path.join(ej, "jsx.erl"), "w") as f:
        f.write(JSX_SHIM)
    must(run(["erlc", "jsx.erl"], cwd=ej), "erlc jsx")
    build_asn1c(ac)

    spec = [f"{{seed, {SEED}}}."]
    seen = set()
    for f, _ in MODULES:
        with open(os.path.join(HERE, f), encoding="utf-8") as src:
            for names, optional in sequences(src.read()):
                key = tuple(sorted(names))
                if optional and key not in seen:
                    seen.add(key)
                    spec.append(f"{{optional, {erl_atoms(names)}, {erl_atoms(optional)}}}.")
    # Erlang's generator draws UTF8Strings longer than their SIZE: such a component is cut to its
    # upper bound of characters
    for f, _ in MODULES:
        with open(os.path.join(HERE, f), encoding="utf-8") as src:
            for m in re.finditer(r"([a-z][\w-]*)\s+UTF8String\s*\(\s*SIZE\s*\(\s*\d+\s*\.\.\s*(\d+)\s*\)\s*\)", src.read()):
                spec.append(f"{{utf8, '{m.group(1)}', {m.group(2)}}}.")
    spec += [f"{{'{m}', '{t}', {n}, \"{p}\"}}." for m, t, n, p in DRAWS]
    with open(os.path.join(scratch, "spec.terms"), "w") as f:
        f.write("\n".join(spec) + "\n")
    escript = os.path.join(HERE, "vectors.erl")
    must(run(["escript", escript, "draw", er, os.path.join(scratch, "spec.terms"), os.path.join(scratch, "drawn")]),
         "drawing")

    rows, bad = [], []
    peer = Asn1c(ac)
    with open(os.path.join(scratch, "drawn"), encoding="utf-8") as f:
        drawn = [line.rstrip("\n").split("\t") for line in f]
    back_in = []
    for name, module, typ, hexa, decoded in drawn:
        if hexa == "ERROR" or decoded.startswith("ERROR"):
            bad.append((name, typ, "Erlang does not encode or decode the value", hexa, decoded))
            continue
        octets = bytes.fromhex(hexa)
        again, err = peer.conv(typ, ["-iper", "-oper"], octets)
        xer, err2 = peer.conv(typ, ["-iper", "-oxer"], octets)
        from_xer, err3 = (None, err2) if xer is None else peer.conv(typ, ["-ixer", "-oper"], xer)
        why = []
        if again != octets:
            why.append(f"asn1c re-encodes Erlang's octets as {err or again.hex().upper()}")
        if from_xer != octets:
            why.append(f"asn1c encodes its XER of them as {err3 or from_xer.hex().upper()}")
        if why:
            bad.append((name, typ, "; ".join(why), hexa, decoded))
            continue
        rows.append([name, module, typ, hexa, decoded, (xer or b"").decode(errors="replace")])
        back_in.append(f'{{"{name}", \'{module}\', \'{typ}\', "{from_xer.hex().upper()}"}}.')
    with open(os.path.join(scratch, "back.terms"), "w") as f:
        f.write("\n".join(back_in) + "\n")
    must(run(["escript", escript, "decode", er, os.path.join(scratch, "back.terms"), os.path.join(scratch, "back")]),
         "decoding asn1c's octets")
    with open(os.path.join(scratch, "back"), encoding="utf-8") as f:
        back = dict(line.rstrip("\n").split("\t", 1) for line in f)
    kept = []
    for r in rows:
        if back.get(r[0]) != r[4]:
            bad.append((r[0], r[2], f"Erlang decodes asn1c's octets to {back.get(r[0])}", r[3], r[4]))
        else:
            kept.append(r)
    with open(os.path.join(scratch, "jer.terms"), "w") as f:
        f.write("".join(f'{{"{r[0]}", \'{r[1]}\', \'{r[2]}\', {r[4]}}}.\n' for r in kept))
    must(run(["escript", escript, "jer", ej, os.path.join(scratch, "jer.terms"), os.path.join(scratch, "jer.out")]),
         "jer")
    with open(os.path.join(scratch, "jer.out"), encoding="utf-8") as f:
        jer = dict(line.rstrip("\n").split("\t", 1) for line in f)

    with open(os.path.join(HERE, "values.tab"), "w", encoding="utf-8") as f:
        f.write("# NAME TYPE UPER-HEX JER: a value Erlang drew (make_vectors.sh), of TYPE (the modules of this\n"
                "# directory); its UPER octets (Erlang's, which asn1c decodes and encodes again to the same\n"
                "# octets); Erlang's jer encoding of it (the rest of the line; - where Erlang's jer refuses it).\n")
        for r in kept:
            f.write(f"{r[0]} {r[2]} {r[3]} {jer.get(r[0], '-')}\n")
    with open(os.path.join(HERE, "DISAGREEMENTS.md"), "w", encoding="utf-8") as f:
        f.write("# Values the peers disagree on\n\n"
                f"Written by make_vectors.py: of the {len(drawn)} values Erlang drew, those where a peer does not\n"
                "give Erlang's octets or value back. They are not in values.tab.\n\n")
        if not bad:
            f.write("None: every drawn value is in values.tab.\n")
        for name, typ, why, hexa, decoded in bad:
            f.write(f"## {name} ({typ})\n\n{why}\n\n    erlang {hexa}\n    value  {decoded[:2000]}\n\n")
    print(f"make_vectors: {len(kept)} kept of {len(drawn)}, {len(bad)} disagree, "
          f"{sum(1 for r in kept if jer.get(r[0], '-') != '-')} with JER")


if __name__ == "__main__":
    main()
