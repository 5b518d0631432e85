#!/usr/bin/env python3
"""Makes the V2xMessages peer values: random values from Erlang, encoded by both peers.

One Erlang process, seeded first (rand:seed(exsss, SEED)), draws COUNT values of
V2xMessage with Erlang's value generator (the one behind asn1ct:value/2, called in that
process: see ERLANG_GEN; each regional extension given a value of the type its
object set names for a drawn id, as asn1ct:value leaves open types unfilled), encodes
each (uper), decodes its own octets (the value with every DEFAULT given) and encodes that
with the jer rule. asn1c encodes the same value from XER (its converter, -ixer -oper);
each peer then decodes the other's octets (Erlang compares the value, asn1c re-encodes).
A value both peers agree on goes to values.asn / values.tab, the others to
DISAGREEMENTS.md. values.asn is then checked as ../x691/make_values.py does.

asn1c's copy of V2xMessages.asn takes, on every line that ends in the comment
`asn1c: TEXT`, TEXT for the line (no line when TEXT is empty): it cannot compile the
parameterized types, so RegionalExtension becomes a SEQUENCE whose open type is an OCTET
STRING (the same octets in UPER: a length, then the inner encoding, which asn1c makes on
its own from the inner value's XER) and WithConfidence { Speed } a plain SEQUENCE.

Usage: make_values.py SCRATCH_DIR [COUNT] (through make_values.sh).
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the data

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "x691"))
import gen_vectors as gv  # noqa: E402
import make_values as mv  # noqa: E402
import schema as v2x_schema  # noqa: E402

MODULE = "V2xMessages"
TOP = "V2xMessage"
SEED = "{2027, 1, 4}"
COUNT = 300

ERLANG_GEN = r"""
%% Draws the values in this one process, seeded first, so a rerun draws the same ones.
%% asn1ct:value/2 draws in a fresh process of its own at each call, whose generator is
%% seeded from the clock; so this process opens the type database as that call does and
%% calls the drawing function asn1ct_value:from_type/2 (exported) itself.
main([Dir, Count, Out]) ->
    code:add_patha(Dir),
    asn1_db:dbstart([Dir]),
    rand:seed(exsss, @SEED@),
    Lines = [one(I) || I <- lists:seq(1, list_to_integer(Count))],
    ok = file:write_file(Out, Lines).

one(I) ->
    V0 = asn1ct_value:from_type('@MODULE@', '@TOP@'),
    V = fix(V0),
    Name = io_lib:format("msg-~3..0w", [I]),
    case catch '@MODULE@':encode('@TOP@', V) of
        {ok, B} ->
            D = case catch '@MODULE@':decode('@TOP@', B) of
                    {ok, DV} -> io_lib:format("~w", [DV]);
                    DE -> ["ERROR", re:replace(io_lib:format("~0p", [DE]), "\\s", "", [global])]
                end,
            J = case catch '@MODULE@Jer':encode('@TOP@', V) of
                    {ok, JB} -> JB;
                    JE -> ["-\t", re:replace(io_lib:format("~0p", [JE]), "\\s", "", [global])]
                end,
            [Name, "\t", binary:encode_hex(B), "\t", io_lib:format("~w", [V]), "\t", D, "\t", J, "\n"];
        E -> [Name, "\tERROR\t", re:replace(io_lib:format("~0p", [E]), "\\s", "", [global]), "\n"]
    end.

%% The generator gives every OPTIONAL and DEFAULT component: each is left out at random
%% (an extension addition group as a whole first). A regional extension: an id of the
%% object set and a value of the type it names.
fix(M) when is_map(M) ->
    G = lists:foldl(fun(Group, Acc) ->
                            case lists:all(fun(K) -> maps:is_key(K, Acc) end, Group) andalso
                                 rand:uniform(2) =:= 1 of
                                true -> maps:without(Group, Acc);
                                false -> Acc
                            end
                    end, M, @GROUPS@),
    O = maps:filter(fun(K, _) -> not lists:member(K, @OPTIONAL@) orelse rand:uniform(2) =:= 1 end, G),
    F = maps:map(fun(_, X) -> fix(X) end, O),
    case F of
        #{regional := L, deltaLat := _} -> F#{regional := [region(@PATH_SET@) || _ <- L]};
        #{regional := L, groupId := _} -> F#{regional := [region(@SIGNAL_SET@) || _ <- L]};
        _ -> F
    end;
fix(L) when is_list(L) -> [fix(X) || X <- L];
fix({A, X}) when is_atom(A) -> {A, fix(X)};
fix(true) -> rand:uniform(2) =:= 1;  % the generator draws every BOOLEAN as true
fix(X) -> X.

region(Objects) ->
    {Id, Type} = lists:nth(rand:uniform(length(Objects)), Objects),
    Value = asn1ct_value:from_type('@MODULE@', Type),
    #{regionId => Id, regExtValue => fix(Value)}.
"""

# Erlang's jer back end hands its JSON term to a library that Debian does not package;
# this module writes that term as JSON text (objects as [{Key, Value}] or a map, [{}] empty).
JSX_SHIM = r"""
-module(jsx).
-export([encode/1, encode/2]).
encode(T) -> encode(T, []).
encode(T, _) -> iolist_to_binary(json(T)).
json(true) -> "true";
json(false) -> "false";
json(null) -> "null";
json(A) when is_atom(A) -> str(atom_to_binary(A, utf8));
json(B) when is_binary(B) -> str(B);
json(N) when is_integer(N) -> integer_to_list(N);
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

ERLANG_CROSS = r"""
%% Decodes asn1c's octets; prints the value with ~w.
main([Dir, In, Out]) ->
    code:add_patha(Dir),
    {ok, Items} = file:consult(In),
    ok = file:write_file(Out, [[N, "\t", dec(T, A), "\n"] || {N, T, A} <- Items]).

dec(T, A) ->
    case catch '@MODULE@':decode(T, binary:decode_hex(A)) of
        {ok, V} -> io_lib:format("~w", [V]);
        E -> ["ERROR", re:replace(io_lib:format("~0p", [E]), "\\s", "", [global])]
    end.
"""


def asn1c_copy(text):
    out = []
    for line in text.splitlines():
        m = re.match(r"^(\s*)(.*?)--\s*asn1c:\s*(.*)$", line)
        if m:
            if m.group(3).strip():
                out.append(m.group(1) + m.group(3).strip())
        else:
            out.append(line)
    return "\n".join(out) + "\n"


def xml_text(s):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return "".join(f"&#{ord(ch)};" if ord(ch) < 32 or ord(ch) == 127 else ch for ch in s)


class Asn1c:
    def __init__(self, ac):
        self.ac, self.n = ac, 0

    def conv(self, args, data, suffix):
        self.n += 1
        path = os.path.join(self.ac, f"in{self.n}.{suffix}")
        with open(path, "wb") as f:
            f.write(data)
        r = mv.run([os.path.join(self.ac, "conv")] + args + [path])
        os.remove(path)
        if r.returncode:
            text = r.stderr.decode(errors="replace").replace(path, "input").strip()
            return "ERROR:" + (text.splitlines() or [""])[-1][:200]
        return r.stdout.hex().upper()

    def encode(self, typ, xml):
        return self.conv(["-p", typ, "-ixer", "-oper"], xml.encode("utf-8"), "xer")

    def reencode(self, typ, hexstr):
        return self.conv(["-p", typ, "-iper", "-oper"], bytes.fromhex(hexstr), "per")


def default_of(ftyp, text, schema):
    t = schema.resolve(ftyp)
    if t["kind"] == "int":
        return gv.Value("int", int(text))
    if t["kind"] == "bool":
        return gv.Value("bool", text == "TRUE")
    if t["kind"] == "bits":
        return gv.Value("bits", text[1:-2])
    return gv.Value("id", text)


def canonical(schema, typ, v):
    """The value with every DEFAULT component given (what a decoder hands back)."""
    node = schema.resolve(typ)
    k = node["kind"]
    if k == "record":
        out = {}
        for name, ftyp, default in node["fields"]:
            if name in v.v:
                out[name] = canonical(schema, ftyp, v.v[name])
            elif default is not None:
                out[name] = default_of(ftyp, default, schema)
        return gv.Value("rec", out)
    if k == "list":
        return gv.Value("list", [canonical(schema, node["elem"], x) for x in v.v])
    if k == "choice":
        return gv.Value("choice", canonical(schema, node["alts"][v.alt], v.v), alt=v.alt)
    if k == "open":
        return gv.Value("open", canonical(schema, {"kind": "ref", "name": v.alt}, v.v), alt=v.alt)
    return v


def reading(schema, term):
    """What Erlang decoded (a ~w term or ERROR...) in value notation, or the error."""
    if term.startswith("ERROR"):
        return term[:300]
    try:
        top = {"kind": "ref", "name": TOP}
        return mv.render(schema, top, canonical(schema, top, mv.from_erlang(schema, top, mv.parse_term(term))))
    except mv.UnknownComponent as exc:
        return f"a value with a component the type does not have ({exc}): {term[:300]}"


def same(a, b):
    return a.kind == b.kind and a.v == b.v


def xer(schema, asn1c, typ, v):
    """The value as asn1c's XER; a component equal to its DEFAULT is left out."""
    node = schema.resolve(typ)
    k = node["kind"]
    if k == "int":
        return str(v.v)
    if k == "bool":
        return "<true/>" if v.v else "<false/>"
    if k == "null":
        return ""
    if k == "enum":
        return f"<{v.v}/>"
    if k == "bits":
        return v.v
    if k == "octets":
        return v.v.hex().upper()
    if k in ("chars", "utf8"):
        return xml_text(v.v)
    if k == "open":  # asn1c's copy holds the inner encoding as an OCTET STRING
        inner = f"<{v.alt}>{xer(schema, asn1c, {'kind': 'ref', 'name': v.alt}, v.v)}</{v.alt}>"
        octets = asn1c.encode(v.alt, inner)
        if octets.startswith("ERROR"):
            raise Asn1cRefused(f"{v.alt}: {octets}")
        return octets
    if k == "record":
        parts = []
        for name, ftyp, default in node["fields"]:
            if name in v.v and not (default is not None and same(v.v[name], default_of(ftyp, default, schema))):
                parts.append(f"<{name}>{xer(schema, asn1c, ftyp, v.v[name])}</{name}>")
        return "".join(parts)
    if k == "choice":
        return f"<{v.alt}>{xer(schema, asn1c, node['alts'][v.alt], v.v)}</{v.alt}>"
    if k == "list":
        elem = node["elem"]
        ek = schema.resolve(elem)["kind"]
        out = []
        for x in v.v:
            if ek in ("bool", "enum"):
                out.append(xer(schema, asn1c, elem, x))
            else:
                tag = elem.get("instance") or elem.get("name")
                out.append(f"<{tag}>{xer(schema, asn1c, elem, x)}</{tag}>")
        return "".join(out)
    raise SystemExit(f"xer: {k}")


class Asn1cRefused(Exception):
    pass


def build_asn1c(ac, text):
    with open(os.path.join(ac, f"{MODULE}.asn"), "w") as f:
        f.write(asn1c_copy(text))
    r = mv.run(["asn1c", "-gen-PER", "-fcompound-names", "-pdu=all", f"{MODULE}.asn"], cwd=ac)
    if r.returncode:
        raise SystemExit(r.stderr.decode())
    sources = [f for f in os.listdir(ac) if f.endswith(".c")]
    r = mv.run(["cc", "-O1", "-w", "-DASN_PDU_COLLECTION", f"-DPDU={TOP}", "-I.", "-o", "conv"] + sources, cwd=ac)
    if r.returncode:
        raise SystemExit(r.stderr.decode())


def build_erlang(er, text, schema):
    with open(os.path.join(er, f"{MODULE}.asn"), "w") as f:
        f.write(text)
    err = mv.erlang_compile(er, f"{MODULE}.asn")
    if err:
        raise SystemExit(err)
    # The jer encoder: the same module under another name, compiled with the jer rule.
    with open(os.path.join(er, f"{MODULE}Jer.asn"), "w") as f:
        f.write(re.sub(rf"^{MODULE} DEFINITIONS", f"{MODULE}Jer DEFINITIONS", text, flags=re.M))
    err = mv.erlang_compile(er, f"{MODULE}Jer.asn", "[jer, maps]")
    if err:
        raise SystemExit(err)
    with open(os.path.join(er, "jsx.erl"), "w") as f:
        f.write(JSX_SHIM)
    r = mv.run(["erlc", "jsx.erl"], cwd=er)
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())

    def objects(set_name):
        return "[" + ",".join(f"{{{i},'{t}'}}" for i, t in sorted(schema.open_types(set_name).items())) + "]"

    # The names of the OPTIONAL / DEFAULT components (none is a mandatory one elsewhere).
    records = schema.records()
    optional = sorted({n for r in records for n in r["optional"]})
    mandatory = {n for r in records for n, _, _ in r["fields"] if n not in r["optional"]}
    clash = set(optional) & mandatory
    if clash:
        raise SystemExit(f"OPTIONAL and mandatory components of the same name: {clash}")
    groups = {tuple(g) for r in records for g in r["groups"]}
    erl_groups = "[" + ",".join("[" + ",".join(g) + "]" for g in sorted(groups)) + "]"
    driver = (ERLANG_GEN.replace("@GROUPS@", erl_groups).replace("@OPTIONAL@", "[" + ",".join(optional) + "]")
              .replace("@SEED@", SEED).replace("@MODULE@", MODULE).replace("@TOP@", TOP)
              .replace("@PATH_SET@", objects("Reg-PathPoint")).replace("@SIGNAL_SET@", objects("Reg-SignalGroup")))
    with open(os.path.join(er, "gen.escript"), "w") as f:
        f.write(driver)
    with open(os.path.join(er, "cross.escript"), "w") as f:
        f.write(ERLANG_CROSS.replace("@MODULE@", MODULE))


HEADER = [
    "Random values of V2xMessage (V2xMessages.asn) drawn by Erlang/OTP asn1 and encoded",
    "alike (UPER) by Erlang and asn1c, one value assignment per value. Written by",
    "make_values.py; values.tab has the octets and Erlang's JER text.",
]


def main():
    scratch = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else COUNT
    text = open(os.path.join(HERE, f"{MODULE}.asn"), encoding="utf-8").read()
    schema = v2x_schema.Schema(text)
    er = os.path.join(scratch, "erlang")
    ac = os.path.join(scratch, "asn1c")
    os.makedirs(er, exist_ok=True)
    os.makedirs(ac, exist_ok=True)
    build_erlang(er, text, schema)
    build_asn1c(ac, text)
    asn1c = Asn1c(ac)

    r = mv.run(["escript", os.path.join(er, "gen.escript"), er, str(count), os.path.join(er, "gen.out")], cwd=er)
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())
    top = {"kind": "ref", "name": TOP}
    entries = []
    for raw in open(os.path.join(er, "gen.out"), "rb"):
        # JER text is UTF-8; Erlang's error texts may hold Latin-1
        fields = [f.decode("utf-8", errors="replace") for f in raw.rstrip(b"\n").split(b"\t")]
        line = "\t".join(fields)
        name, erl_hex, term = fields[:3]
        e = {"name": name, "type": TOP, "erlang": erl_hex}
        if erl_hex == "ERROR":
            e["problem"] = "Erlang cannot encode the value it drew: " + term[:300]
            entries.append(e)
            continue
        own, e["jer"] = fields[3], fields[4]
        e["value"] = canonical(schema, top, mv.from_erlang(schema, top, mv.parse_term(term)))
        e["text"] = mv.render(schema, top, e["value"])
        e["erlang_reads"] = reading(schema, own)
        try:
            e["xer"] = f"<{TOP}>{xer(schema, asn1c, top, e['value'])}</{TOP}>"
            e["asn1c"] = asn1c.encode(TOP, e["xer"])
        except Asn1cRefused as exc:
            e["asn1c"] = f"ERROR:{exc}"
        e["asn1c_reads"] = asn1c.reencode(TOP, erl_hex)
        entries.append(e)

    cross_in = os.path.join(er, "cross.terms")
    with open(cross_in, "w") as f:
        for e in entries:
            if "problem" not in e and not e["asn1c"].startswith("ERROR"):
                f.write(f'{{"{e["name"]}", \'{TOP}\', <<"{e["asn1c"]}">>}}.\n')
    r = mv.run(["escript", os.path.join(er, "cross.escript"), er, cross_in, os.path.join(er, "cross.out")], cwd=er)
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())
    cross = dict(line.rstrip("\n").split("\t") for line in open(os.path.join(er, "cross.out"), encoding="latin-1"))

    kept, disagreements = [], []
    for e in entries:
        if "problem" in e:
            disagreements.append(e)
            continue
        notes = []
        if e["asn1c"] != e["erlang"]:
            notes.append("the peers' octets differ")
        if e["erlang_reads"] != e["text"]:
            notes.append(f"Erlang decodes its own octets to: {e['erlang_reads']}")
        if e["name"] in cross and reading(schema, cross[e["name"]]) != e["text"]:
            notes.append(f"Erlang decodes asn1c's octets to: {reading(schema, cross[e['name']])}")
        if e["asn1c_reads"] != e["erlang"]:
            notes.append(f"asn1c decodes and re-encodes Erlang's octets as {e['asn1c_reads'][:200]}")
        if notes:
            e["problem"] = "; ".join(notes)
            disagreements.append(e)
        else:
            kept.append(e)

    rows = [{"name": e["name"], "type": TOP, "text": e["text"], "uper": e["erlang"], "jer": e["jer"], "tag": None,
             "canon": e["value"]} for e in kept]
    check_module(er, ac, text, rows, schema)
    rows = [r for r in rows if not r.get("left_out")]
    module = mv.module_text(f"{MODULE}Values", MODULE, HEADER,
                            [(r["name"], r["type"], r["text"], r["tag"], None) for r in rows], {})
    with open(os.path.join(HERE, "values.asn"), "w", encoding="utf-8") as f:
        f.write(module)
    with open(os.path.join(HERE, "values.tab"), "w", encoding="utf-8") as f:
        f.write("# NAME TYPE UPER-HEX JER: the value NAME of values.asn, of TYPE (V2xMessages.asn); its UPER\n"
                "# octets (Erlang's and asn1c's, the same); Erlang's jer encoding of it (the rest of the line).\n")
        for r in rows:
            f.write(f"{r['name']} {r['type']} {r['uper']} {r['jer']}\n")
    write_disagreements(disagreements, count)
    print(f"{count} drawn, {len(rows)} kept, {len(disagreements)} disagreements")


def check_module(er, ac, text, rows, schema):
    verdicts = mv.erlang_check_values(er, MODULE, [(r["name"], r["type"], r["text"], r["uper"], "encode")
                                                   for r in rows])
    mv.readback(er, MODULE, schema, rows)
    for r in rows:
        r["erlang"] = verdicts[r["name"]]
        if r["erlang"].startswith("reject"):
            r["tag"] = "only:asn1c"
    aerr = mv.asn1c_parse_rows(ac, f"{MODULE}Values", MODULE, rows, {})
    module = mv.module_text(f"{MODULE}Values", MODULE, HEADER,
                            [(r["name"], r["type"], r["text"], r["tag"], None) for r in rows if not r.get("left_out")],
                            {})
    with open(os.path.join(er, f"{MODULE}Values.asn"), "w", encoding="utf-8") as f:
        f.write(mv.peer_copy(module, "only:asn1c"))
    err = mv.erlang_compile(er, f"{MODULE}Values.asn")
    mv.write_check(os.path.join(HERE, "values.check"), rows, err, aerr)


# Why the peers disagree: (name, test on the value notation, which peer follows X.691 and how).
CAUSES = [
    ("interleaved enumeration", lambda t: re.search(r"cause (wrongWayDriver|stationaryVehicle|animalOnRoad)\b", t),
     "CauseCode has the extension item animalOnRoad(11) between root items in value order. X.691 "
     "numbers the root items alone by value (reserved 0 .. stationaryVehicle 6, in 3 bits after the "
     "extension bit 0) and the extension items apart (animalOnRoad: extension bit 1, normally small "
     "number 0). Erlang does. asn1c 0.9.28 numbers all items together: animalOnRoad as root 5 "
     "(0 101), wrongWayDriver as root 6, stationaryVehicle as an extension item (1 0000000)."),
    ("addition group", lambda t: re.search(r"body awareness : .*\b(trailerCount|driverName) ", t),
     "AwarenessContainer has two extension additions, the group [[odometer, trailerCount]] and "
     "driverName. X.691 counts a group as one addition (a bitmap of 2 bits, the group's components "
     "in one open type); Erlang's encoder does. asn1c 0.9.28 counts each component of the group as "
     "an addition (a bitmap of 3), so neither peer reads the other's octets. Erlang's decoder also "
     "misreads its own octets when driverName is present: it hands driverName back under the key "
     "'ExtAddGroup1'."),
]


def cause_of(e):
    for name, test, _ in CAUSES:
        if test(e.get("text", "")):
            return name
    return None


def write_disagreements(entries, count):
    by_cause = {}
    for e in entries:
        by_cause.setdefault(cause_of(e), []).append(e)
    with open(os.path.join(HERE, "DISAGREEMENTS.md"), "w", encoding="utf-8") as f:
        f.write("# Values the peers disagree on\n\n"
                f"Written by make_values.py: of the {count} values Erlang drew, those where the two peers'\n"
                "UPER octets differ, or one peer does not read the other's octets (or its own) back to the\n"
                "same value. They are not in values.asn / values.tab.\n\n")
        if not entries:
            f.write("None.\n")
            return
        f.write("| cause | values | who follows X.691 |\n|---|---|---|\n")
        for name, _, why in CAUSES:
            if name in by_cause:
                f.write(f"| {name} | {len(by_cause[name])} | {why} |\n")
        if None in by_cause:
            f.write(f"| not explained | {len(by_cause[None])} | look at them |\n")
            print(f"UNEXPLAINED disagreements: {[e['name'] for e in by_cause[None]]}")
        f.write("\nPer value: what differs, the value (ASN.1 value notation; the value Erlang was given),\n"
                "and both encodings (hex).\n\n")
        for e in entries:
            f.write(f"## {e['name']} ({cause_of(e) or 'not explained'})\n\n{e['problem']}\n\n")
            if "text" in e:
                f.write(f"    value  {e['text']}\n")
            f.write(f"    erlang {e['erlang']}\n    asn1c  {e.get('asn1c', '-')}\n\n")


if __name__ == "__main__":
    main()
