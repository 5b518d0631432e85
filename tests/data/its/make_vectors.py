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
SEED = "{2027, 1, 4}"
# Each set: its modules (file, module: Erlang looks imported modules up by their module name),
# what to draw (module, type, count, name prefix), the table it writes, and the message types
# whose header is set to the values their module gives it (protocolVersion, messageId).
SETS = [
    {
        "name": "release 2",
        "modules": [
            ("TS102894-2v221-CDD.asn", "ETSI-ITS-CDD"),
            ("TS103900v211-CAM.asn", "CAM-PDU-Descriptions"),
            ("TS103831v211-DENM.asn", "DENM-PDU-Description"),
        ],
        "draws": [
            ("CAM-PDU-Descriptions", "CAM", 100, "cam"),
            ("DENM-PDU-Description", "DENM", 100, "denm"),
            ("CAM-PDU-Descriptions", "BasicVehicleContainerHighFrequency", 20, "hf"),
            ("CAM-PDU-Descriptions", "BasicVehicleContainerLowFrequency", 20, "lf"),
            ("CAM-PDU-Descriptions", "SpecialVehicleContainer", 20, "special"),
            ("DENM-PDU-Description", "ManagementContainer", 20, "management"),
            ("DENM-PDU-Description", "SituationContainer", 20, "situation"),
            ("DENM-PDU-Description", "LocationContainer", 20, "location"),
            ("DENM-PDU-Description", "AlacarteContainer", 20, "alacarte"),
            ("ETSI-ITS-CDD", "CauseCodeV2", 20, "cause"),
            ("ETSI-ITS-CDD", "PerceivedObject", 20, "object"),
            ("ETSI-ITS-CDD", "Shape", 10, "shape"),
            ("ETSI-ITS-CDD", "VarLengthNumber", 10, "varlength"),
            ("ETSI-ITS-CDD", "GeneralizedLanePosition", 10, "lane"),
            ("ETSI-ITS-CDD", "DangerousGoodsExtended", 10, "goods"),
        ],
        "headers": [("CAM", 2, 2), ("DENM", 2, 1)],
        "table": "values.tab",
    },
    {
        "name": "release 1",
        "modules": [
            ("TS102894-2v131-CDD.asn", "ITS-Container"),
            ("EN302637-2v141-CAM.asn", "CAM-PDU-Descriptions"),
            ("EN302637-3v131-DENM.asn", "DENM-PDU-Descriptions"),
        ],
        "draws": [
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
        ],
        "headers": [],
        "table": "values_r1.tab",
    },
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


def names_differ(xer, term):
    """Names in asn1c's XER of a value that Erlang's term of it lacks, or the other way round.

    Both peers may read the same octets as different values and each encode its value back to
    those octets (a count of the wrong width, say): the octets then agree and the values do not.
    The XER's components and enumerated items (element names starting in lower case) must be
    atoms of Erlang's term, and each of the term's map keys an element of the XER."""
    tags = set(re.findall(r"<([A-Za-z][A-Za-z0-9_-]*)", xer.decode("utf-8", errors="replace")))
    atoms = {a or b for a, b in re.findall(r"'([^']+)'|\b([a-z][A-Za-z0-9_]*)\b", term)}
    keys = {a.strip("'") for a in re.findall(r"([a-z][A-Za-z0-9_]*|'[^']+')=>", term)}
    lower = {t for t in tags if t[:1].islower()}
    return sorted((lower - atoms - {"true", "false"}) | (keys - tags))


def erl_atoms(names):
    return "[" + ", ".join(f"'{n}'" for n in names) + "]"


def compile_erlang(d, rule, modules):
    os.makedirs(d, exist_ok=True)
    for f, m in modules:
        with open(os.path.join(HERE, f), "rb") as src, open(os.path.join(d, m + ".asn"), "wb") as dst:
            dst.write(src.read())
    mods = ", ".join(f'"{m}"' for _, m in modules)
    r = run(["erl", "-noshell", "-eval",
             f'R = [asn1ct:compile(F, [{rule}, maps, {{outdir, "."}}]) || F <- [{mods}]], '
             'case lists:usort(R) of [ok] -> halt(0); _ -> io:format("~p~n", [R]), halt(1) end.'], cwd=d)
    must(r, f"erlang {rule} compile")


def build_asn1c(d, modules):
    os.makedirs(d, exist_ok=True)
    r = run(["asn1c", "-gen-PER", "-fcompound-names", "-pdu=all"] + [os.path.join(HERE, f) for f, _ in modules], cwd=d)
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


def make_set(scratch, cfg):
    """Draws and checks the values of one set; writes its table. Returns (drawn, kept, bad, with JER)."""
    modules = cfg["modules"]
    os.makedirs(scratch, exist_ok=True)
    er, ej, ac = (os.path.join(scratch, x) for x in ("uper", "jer", "asn1c"))
    compile_erlang(er, "uper", modules)
    compile_erlang(ej, "jer", modules)
    with open(os.path.join(ej, "jsx.erl"), "w") as f:
        f.write(JSX_SHIM)
    must(run(["erlc", "jsx.erl"], cwd=ej), "erlc jsx")
    build_asn1c(ac, modules)

    spec = [f"{{seed, {SEED}}}."]
    seen = set()
    for f, _ in modules:
        with open(os.path.join(HERE, f), encoding="utf-8") as src:
            for names, optional in sequences(src.read()):
                key = tuple(sorted(names))
                if optional and key not in seen:
                    seen.add(key)
                    spec.append(f"{{optional, {erl_atoms(names)}, {erl_atoms(optional)}}}.")
    # Erlang's generator draws UTF8Strings longer than their SIZE: such a component is cut to its
    # upper bound of characters
    for f, _ in modules:
        with open(os.path.join(HERE, f), encoding="utf-8") as src:
            for m in re.finditer(r"([a-z][\w-]*)\s+UTF8String\s*\(\s*SIZE\s*\(\s*\d+\s*\.\.\s*(\d+)\s*\)\s*\)", src.read()):
                spec.append(f"{{utf8, '{m.group(1)}', {m.group(2)}}}.")
    spec += [f"{{header, '{t}', {v}, {i}}}." for t, v, i in cfg["headers"]]
    spec += [f"{{'{m}', '{t}', {n}, \"{p}\"}}." for m, t, n, p in cfg["draws"]]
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
        elif names_differ(xer, decoded):
            why.append("asn1c reads the octets as another value (its XER has, or lacks, "
                       + ", ".join(names_differ(xer, decoded)) + ") and encodes that value to the same octets")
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

    with open(os.path.join(HERE, cfg["table"]), "w", encoding="utf-8") as f:
        f.write(f"# NAME TYPE UPER-HEX JER ({cfg['name']}: " + ", ".join(f for f, _ in modules) + ").\n"
                "# A value Erlang drew (make_vectors.sh), of TYPE; its UPER octets (Erlang's, which asn1c decodes\n"
                "# and encodes again to the same octets); Erlang's jer encoding of it (the rest of the line; - where\n"
                "# Erlang's jer refuses it).\n")
        for r in kept:
            f.write(f"{r[0]} {r[2]} {r[3]} {jer.get(r[0], '-')}\n")
    with_jer = sum(1 for r in kept if jer.get(r[0], "-") != "-")
    print(f"make_vectors: {cfg['name']}: {len(kept)} kept of {len(drawn)}, {len(bad)} disagree, {with_jer} with JER")
    return len(drawn), kept, bad, with_jer


# What makes the peers disagree (found by reading the values and by decoding Erlang's octets with
# this project's interpreter as a third reader), and which reading X.691 / X.680 gives.
CAUSES = {
    "path": ("serial SIZE on a list type",
             "`pathHistory Path (SIZE (0..23))` with `Path ::= SEQUENCE (SIZE(0..40)) OF PathPoint`. A constraint "
             "applied to a constrained type selects from its values: the effective size is 0..23, a 5-bit count. "
             "asn1c does so; Erlang keeps the parent's 0..40 and writes 6 bits."),
    "age": ("serial value range",
            "`objectAge DeltaTimeMilliSecondSigned (0..2047)` with `DeltaTimeMilliSecondSigned ::= INTEGER "
            "(-2048..2047)`: the effective range is 0..2047, 11 bits. asn1c does so; Erlang keeps the parent's 12 bits."),
    "class": ("value set of a constrained type",
              "`vehicleSubClass TrafficParticipantType (unknown|passengerCar..tram|agricultural)`: the PER range is "
              "the hull of the values, 0..14, 4 bits. Erlang writes the parent's 0..255, 8 bits."),
    "polygon": ("serial SIZE on an extensible list type",
                "`polygon SequenceOfCartesianPosition3d (SIZE(3..16,...))` with the parent's `SIZE(1..16, ...)`: "
                "the last constraint decides, 3..16 and extensible. Erlang keeps the parent's 1..16."),
    "sizeof": ("extensible `SEQUENCE SIZE (..., ...) OF` without parentheses",
               "`SequenceOfIdentifier1B ::= SEQUENCE SIZE(1..128, ...) OF Identifier1B`, `CorrelationColumn`, "
               "`RadialShapesList` and others: the SIZE is extensible, so the count is preceded by the extension "
               "bit. Erlang writes it; asn1c 0.9.28 leaves it out. Erlang follows X.691 (this project reads "
               "Erlang's octets back to the same octets)."),
}


def cause(typ, value):
    found = []
    if "pathHistory" in value and typ in ("CAM", "BasicVehicleContainerLowFrequency"):
        found.append("path")
    if "objectAge" in value:
        found.append("age")
    if "vehicleSubClass" in value:
        found.append("class")
    if "polygonal" in value:
        found.append("polygon")
    if not found and typ in ("PerceivedObject", "Shape"):
        found.append("sizeof")
    return found


def main():
    scratch = sys.argv[1]
    report = ["# Values the peers disagree on", "",
              "Written by make_vectors.py: of the values Erlang drew, those where a peer does not give",
              "Erlang's octets or value back. They are not in the tables.", ""]
    for cfg in SETS:
        drawn, kept, bad, _ = make_set(os.path.join(scratch, cfg["table"].split(".")[0]), cfg)
        report.append(f"## {cfg['name']} ({cfg['table']}): {len(bad)} of {drawn}")
        report.append("")
        if not bad:
            report += ["None: every drawn value is in the table.", ""]
            continue
        tally = {}
        for name, typ, why, hexa, decoded in bad:
            for c in cause(typ, decoded) or ["?"]:
                tally[c] = tally.get(c, 0) + 1
        report += ["| cause | values | who follows X.691 / X.680 |", "|---|---|---|"]
        for c, n in sorted(tally.items(), key=lambda x: -x[1]):
            title, text = CAUSES.get(c, ("unexplained", "not analysed"))
            report.append(f"| {title} | {n} | {text.replace('|', chr(92) + '|')} |")
        report += ["", "A value may have more than one cause. Per value: the cause, what the peers did, Erlang's octets "
                   "and the value (Erlang's term, as its decoder gives it).", ""]
        for name, typ, why, hexa, decoded in bad:
            causes = ", ".join(CAUSES[c][0] for c in cause(typ, decoded)) or "unexplained"
            report += [f"### {name} ({typ}): {causes}", "", why, "", f"    erlang {hexa}", f"    value  {decoded[:2000]}", ""]
    with open(os.path.join(HERE, "DISAGREEMENTS.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(report))


if __name__ == "__main__":
    main()
