#!/usr/bin/env python3
"""Writes values.asn and values.tab from the vector files of this directory.

values.asn is an ASN.1 module of value assignments, one per vector, in standard value
notation, importing the types of types.asn; values.tab lists, one a line, the value's name,
its type, the UPER octets of the vector and the OER octets of the same value
(../x696/x691.vec, "-" when that file has no vector under the same id), and a flag.

Usage: make_values.py SCRATCH_DIR (through make_values.sh). It also hands both modules to
the peers: asn1c parses them (-E); Erlang/OTP asn1 compiles every value assignment on its
own, encodes the value (uper) and compares the octets with the table (a decode-only vector:
decodes the octets and compares the value); and the script reads every value back from its
text (ValueReader) and has Erlang encode what it read. Values Erlang cannot compile carry
the comment `-- only:asn1c`, values asn1c cannot parse `-- only:erlang`; values of types
only one peer compiles carry that peer's tag, as in types.asn. A value no peer accepts is
left out. The verdicts go to values.check.

The rendering, the reader and the peer checks are shared with ../interop and ../v2x.
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the data

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_vectors as gv  # noqa: E402

sys.set_int_max_str_digits(0)

# ---------------------------------------------------------------- vector files

SOURCES = ("vectors.vec", "single.vec", "alphabet.vec", "alphabet_single.vec", "lenient.vec")


def read_vec(path):
    """The blocks of a .vec file: dicts with id, type, src, flags, value, hex."""
    out, cur = [], None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("vector "):
            words = line.split()
            cur = {"id": words[1], "type": words[2], "src": words[3][4:], "flags": words[4:]}
        elif line.startswith("value ") and cur is not None:
            cur["value"] = line[6:]
        elif line.startswith("hex ") and cur is not None:
            cur["hex"] = line[4:].strip()
        elif line == "end" and cur is not None:
            out.append(cur)
            cur = None
    return out


def expand_runs(text):
    """OER octets as ../x696 writes them (runs, `HH*N` repeats) as one hex string."""
    out = []
    for word in text.split():
        if "*" in word:
            piece, n = word.split("*")
            out.append(piece * int(n))
        elif word != "-":
            out.append(word)
    return "".join(out).upper()


def read_oer(path):
    """x691.vec: `x691.TYPE-N` -> OER hex of the canonical vectors."""
    out, vid, hexstr, flag = {}, None, None, None
    for line in open(path, encoding="utf-8"):
        if line.startswith("vector "):
            vid, hexstr, flag = line.split()[1], None, None
        elif line.startswith("hex "):
            hexstr = expand_runs(line[4:])
        elif line.startswith("flag "):
            flag = line.split()[1]
        elif line.strip() == "end" and vid:
            if hexstr is not None and flag == "canonical":
                out[vid] = hexstr or "empty"  # a complete encoding of no octets
            vid = None
    return out


# ---------------------------------------------------------------- value notation

# A character that needs no escape in a cstring of the module text.
def plain_char(ch):
    return 0x20 <= ord(ch) <= 0x7E


def char_symbol(ch, string_type):
    """A character a cstring cannot hold: a Tuple (IA5String, codes below 128) or a Quadruple."""
    code = ord(ch)
    if string_type == "IA5String" and code < 128:
        return "{%d, %d}" % (code >> 4, code & 15)
    g, p, r, c = code.to_bytes(4, "big")
    return "{%d, %d, %d, %d}" % (g, p, r, c)


def char_value(s, string_type):
    """A cstring ("" for a quote) or, when some character is not printable ASCII, a
    character list of cstrings and Tuples/Quadruples."""
    if all(plain_char(ch) for ch in s):
        return '"' + s.replace('"', '""') + '"'
    parts, run = [], []
    for ch in s:
        if plain_char(ch):
            run.append(ch)
            continue
        if run:
            parts.append('"' + "".join(run).replace('"', '""') + '"')
            run = []
        parts.append(char_symbol(ch, string_type))
    if run:
        parts.append('"' + "".join(run).replace('"', '""') + '"')
    return "{ " + ", ".join(parts) + " }"


def render(schema, typ, v):
    """The value v of type typ (a gen_vectors schema node) in ASN.1 value notation."""
    typ = schema.resolve(typ)
    k = typ["kind"]
    if k == "int":
        return str(v.v)
    if k == "bool":
        return "TRUE" if v.v else "FALSE"
    if k == "null":
        return "NULL"
    if k == "enum":
        return v.v
    if k == "bits":
        if len(v.v) >= 64 and len(v.v) % 4 == 0:
            return "'%s'H" % "".join("%X" % int(v.v[i:i + 4], 2) for i in range(0, len(v.v), 4))
        return "'%s'B" % v.v
    if k == "octets":
        return "'%s'H" % v.v.hex().upper()
    if k == "chars":
        return char_value(v.v, typ["name"])
    if k == "utf8":
        return char_value(v.v, "UTF8String")
    if k == "record":
        parts = [f"{n} {render(schema, t, v.v[n])}" for n, t, _ in typ["fields"] if n in v.v]
        return "{ " + ", ".join(parts) + " }" if parts else "{ }"
    if k == "list":
        parts = [render(schema, typ["elem"], x) for x in v.v]
        return "{ " + ", ".join(parts) + " }" if parts else "{ }"
    if k == "choice":
        return f"{v.alt} : {render(schema, typ['alts'][v.alt], v.v)}"
    if k == "open":  # the actual type, then its value
        return f"{v.alt} : {render(schema, {'kind': 'ref', 'name': v.alt}, v.v)}"
    raise SystemExit(f"render: {k}")


def value_name(vid):
    """The value reference of a vector id: lower case, `-` kept, `.` as `-`."""
    name = vid.lower().replace(".", "-").replace("_", "-")
    if not re.fullmatch(r"[a-z][a-z0-9]*(-[a-z0-9]+)*", name):
        raise SystemExit(f"value name: {vid!r} gives {name!r}")
    return name


def module_text(name, types_module, header, rows, tags):
    """The value module. rows: (name, type, value text, tag or None, comment or None);
    tags: type -> tag of the types only one peer compiles (their imports carry it)."""
    used = list(dict.fromkeys(r[1] for r in rows))
    # The last import carries no comma: take one that both peers have.
    both = [t for t in used if t not in tags]
    order = [t for t in used if t in tags] + both
    out = [f"-- {line}".rstrip() for line in header]
    out += [f"{name} DEFINITIONS AUTOMATIC TAGS ::= BEGIN", "", "IMPORTS"]
    for i, t in enumerate(order):
        sep = "" if i == len(order) - 1 else ","
        out.append(f"    {t}{sep}" + (f"  -- {tags[t]}" if t in tags else ""))
    out += [f"    FROM {types_module};", ""]
    for vname, typ, text, tag, comment in rows:
        if comment:
            out.append(f"-- {comment}")
        out.append(f"{vname} {typ} ::= {text}" + (f"  -- {tag}" if tag else ""))
    out += ["", "END", ""]
    return "\n".join(out)


def peer_copy(text, drop_tag):
    return "\n".join(l for l in text.splitlines() if not l.rstrip().endswith(f"-- {drop_tag}")) + "\n"


def type_tags(schema_text):
    """Types whose definition line ends in `-- only:PEER`."""
    tags = {}
    for line in schema_text.splitlines():
        m = re.match(r"\s*([A-Z][\w-]*)\s*::=.*--\s*(only:\w+)\s*$", line)
        if m:
            tags[m.group(1)] = m.group(2)
    return tags


# ---------------------------------------------------------------- reading value notation back

class ValueReader:
    """Reads ASN.1 value notation (what render writes, and the rest of the forms of X.680
    for these types: 'B / 'H for either string kind, a character list of cstrings, Tuples and
    Quadruples, components in any order) guided by the type, as a gen_vectors Value."""

    TOKEN = re.compile(r'\s*("(?:[^"]|"")*"|\'[^\']*\'[BH]|-?\d+|[A-Za-z][\w-]*|[{},:])')

    def __init__(self, schema, text):
        self.schema, self.toks, self.i = schema, [], 0
        pos = 0
        text = text.rstrip()
        while pos < len(text):
            m = self.TOKEN.match(text, pos)
            if not m:
                raise ValueError(f"cannot read at {text[pos:pos + 30]!r}")
            self.toks.append(m.group(1))
            pos = m.end()

    def next(self):
        if self.i >= len(self.toks):
            raise ValueError("value cut short")
        self.i += 1
        return self.toks[self.i - 1]

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def expect(self, tok):
        got = self.next()
        if got != tok:
            raise ValueError(f"expected {tok}, got {got}")

    def items(self, one):
        """{ item, item } (or { }) read by one()."""
        self.expect("{")
        out = []
        while self.peek() != "}":
            out.append(one())
            if self.peek() == ",":
                self.next()
            elif self.peek() != "}":
                raise ValueError(f"expected , or }}, got {self.peek()}")
        self.next()
        return out

    @staticmethod
    def bits_of(tok):
        body, kind = tok[1:-2], tok[-1]
        return body if kind == "B" else "".join(format(int(c, 16), "04b") for c in body)

    def chars(self):
        if self.peek().startswith('"'):
            return self.next()[1:-1].replace('""', '"')

        def item():
            if self.peek().startswith('"'):
                return self.next()[1:-1].replace('""', '"')
            nums = [int(x) for x in self.items(self.next)]
            if len(nums) == 2:  # Tuple: table column, row
                return chr(nums[0] * 16 + nums[1])
            if len(nums) == 4:  # Quadruple: group, plane, row, cell
                return chr(int.from_bytes(bytes(nums), "big"))
            raise ValueError(f"character {nums}")
        return "".join(self.items(item))

    def value(self, typ):
        V = gv.Value
        node = self.schema.resolve(typ)
        k = node["kind"]
        if k == "int":
            return V("int", int(self.next()))
        if k == "bool":
            tok = self.next()
            if tok not in ("TRUE", "FALSE"):
                raise ValueError(f"BOOLEAN {tok}")
            return V("bool", tok == "TRUE")
        if k == "null":
            self.expect("NULL")
            return V("null", None)
        if k == "enum":
            return V("id", self.next())
        if k == "bits":
            return V("bits", self.bits_of(self.next()))
        if k == "octets":
            bits = self.bits_of(self.next())
            if len(bits) % 8:
                raise ValueError("an OCTET STRING of whole octets")
            return V("oct", bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
        if k in ("chars", "utf8"):
            return V("str", self.chars())
        if k == "record":
            fields = {n: t for n, t, _ in node["fields"]}
            got = {}

            def component():
                name = self.next()
                if name not in fields or name in got:
                    raise ValueError(f"component {name}")
                got[name] = self.value(fields[name])
            self.items(component)
            return V("rec", {n: got[n] for n, _, _ in node["fields"] if n in got})
        if k == "list":
            return V("list", self.items(lambda: self.value(node["elem"])))
        if k == "choice":
            alt = self.next()
            self.expect(":")
            if alt not in node["alts"]:
                raise ValueError(f"alternative {alt}")
            return V("choice", self.value(node["alts"][alt]), alt=alt)
        if k == "open":
            actual = self.next()
            self.expect(":")
            return V("open", self.value({"kind": "ref", "name": actual}), alt=actual)
        raise ValueError(f"kind {k}")


def read_value(schema, typ, text):
    r = ValueReader(schema, text)
    v = r.value(typ)
    if r.i != len(r.toks):
        raise ValueError(f"trailing {r.toks[r.i:r.i + 3]}")
    return v


def erl_term(schema, typ, v):
    """A Value as an Erlang term (uper, maps): gen_vectors' form, plus open types."""
    node = schema.resolve(typ)
    k = node["kind"]
    if k == "open":
        return erl_term(schema, {"kind": "ref", "name": v.alt}, v.v)
    if k == "record":
        return "#{" + ",".join(f"'{n}' => {erl_term(schema, t, v.v[n])}" for n, t, _ in node["fields"]
                               if n in v.v) + "}"
    if k == "choice":
        return f"{{'{v.alt}',{erl_term(schema, node['alts'][v.alt], v.v)}}}"
    if k == "list":
        return "[" + ",".join(erl_term(schema, node["elem"], x) for x in v.v) + "]"
    return gv.erl(schema, node, v)


ERLANG_READBACK = r"""
%% Encodes each term (decode-only: decodes the octets) and compares with the octets.
main([Dir, Mod, In, Out]) ->
    code:add_patha(Dir),
    M = list_to_atom(Mod),
    {ok, Items} = file:consult(In),
    ok = file:write_file(Out, [[N, " ", one(M, T, V, H, Mode), "\n"] || {N, T, V, H, Mode} <- Items]).

one(M, T, V, H, encode) ->
    case catch M:encode(T, V) of
        {ok, B} -> case binary:encode_hex(B) of H -> "same"; X -> ["differs:", X] end;
        _ -> "encode-error"
    end;
one(M, T, V, H, decode) ->
    case catch M:decode(T, binary:decode_hex(H)) of
        {ok, V} -> "same";
        {ok, _} -> "decodes-to-other";
        _ -> "decode-error"
    end.
"""


def readback(er, types_module, schema, rows):
    """Reads each value of rows back from its text (read_value) and has Erlang encode what
    it read (decode-only rows: decode the octets and compare); sets row["readback"]."""
    lines = []
    for r in rows:
        typ = {"kind": "ref", "name": r["type"]}
        try:
            v = read_value(schema, typ, r["text"])
        except ValueError as exc:
            r["readback"] = f"unreadable:{exc}"
            continue
        if r.get("canon") is not None and render(schema, typ, v) != render(schema, typ, r["canon"]):
            r["readback"] = "reads-as-another-value"
            continue
        mode = "decode" if r.get("flags", "-") != "-" else "encode"
        lines.append(f'{{"{r["name"]}", \'{r["type"]}\', {erl_term(schema, typ, v)}, <<"{r["uper"]}">>, {mode}}}.\n')
    path_in = os.path.join(er, "readback.terms")
    with open(path_in, "w", encoding="utf-8") as f:
        f.writelines(lines)
    with open(os.path.join(er, "readback.escript"), "w") as f:
        f.write(ERLANG_READBACK)
    out = os.path.join(er, "readback.out")
    r = run(["escript", os.path.join(er, "readback.escript"), er, types_module, path_in, out])
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())
    verdicts = dict(line.rstrip("\n").split(" ", 1) for line in open(out, encoding="latin-1"))
    for row in rows:
        row.setdefault("readback", verdicts.get(row["name"], "-"))


# ---------------------------------------------------------------- Erlang terms

class ErlTerms:
    """Reads what Erlang prints with ~w: integers, atoms, lists, tuples, maps, binaries and
    bitstrings (<<1,2,5:3>>); a string is a list of codes under ~w."""

    TOKEN = re.compile(r"\s*(<<|>>|#\{|=>|[\[\]{},:]|-?\d+|'(?:[^'\\]|\\.)*'|[a-z][\w@]*)")

    def __init__(self, text):
        self.toks = self.TOKEN.findall(text)
        if "".join(self.toks) != re.sub(r"\s", "", text):
            raise SystemExit(f"erlang term: cannot read {text[:80]!r}")
        self.i = 0

    def next(self):
        self.i += 1
        return self.toks[self.i - 1]

    def peek(self):
        return self.toks[self.i]

    def items(self, close):
        out = []
        while self.peek() != close:
            out.append(self.term())
            if self.peek() == ",":
                self.next()
        self.next()
        return out

    def term(self):
        t = self.next()
        if t == "[":
            return self.items("]")
        if t == "{":
            return tuple(self.items("}"))
        if t == "#{":
            out = {}
            while self.peek() != "}":
                k = self.term()
                assert self.next() == "=>"
                out[k] = self.term()
                if self.peek() == ",":
                    self.next()
            self.next()
            return out
        if t == "<<":
            bits = []
            while self.peek() != ">>":
                v = int(self.next())
                n = 8
                if self.peek() == ":":
                    self.next()
                    n = int(self.next())
                bits.append(format(v, f"0{n}b") if n else "")
                if self.peek() == ",":
                    self.next()
            self.next()
            return Bits("".join(bits))
        if re.fullmatch(r"-?\d+", t):
            return int(t)
        return Atom(t.strip("'"))


class Atom(str):
    pass


class Bits(str):
    """An Erlang binary or bitstring as its bits."""

    def octets(self):
        return bytes(int(self[i:i + 8], 2) for i in range(0, len(self), 8))


def parse_term(text):
    t = ErlTerms(text)
    v = t.term()
    if t.i != len(t.toks):
        raise SystemExit(f"erlang term: trailing text in {text[:80]!r}")
    return v


class UnknownComponent(Exception):
    pass


def from_erlang(schema, typ, term):
    """A value decoded by Erlang (uper, maps) as a gen_vectors Value of typ."""
    typ = schema.resolve(typ)
    k = typ["kind"]
    V = gv.Value
    if k == "int":
        return V("int", term)
    if k == "bool":
        return V("bool", term == "true")
    if k == "null":
        return V("null", None)
    if k == "enum":
        return V("id", str(term))
    if k == "bits":
        if isinstance(term, list):  # named bits decoded as the names of the bits set
            size = typ.get("size") or max([typ["names"][str(n)] + 1 for n in term] + [0])
            bits = ["0"] * size
            for n in term:
                bits[typ["names"][str(n)]] = "1"
            return V("bits", "".join(bits))
        return V("bits", str(term))
    if k == "octets":
        return V("oct", term.octets())
    if k == "chars":
        return V("str", "".join(chr(c) if isinstance(c, int) else chr(int.from_bytes(bytes(c), "big"))
                               for c in term))
    if k == "utf8":
        return V("str", term.octets().decode("utf-8"))
    if k == "record":
        out = {}
        unknown = set(map(str, term)) - {n for n, _, _ in typ["fields"]}
        if unknown:
            raise UnknownComponent(", ".join(sorted(unknown)))
        for name, ftyp, _ in typ["fields"]:
            if Atom(name) in term:
                if ftyp["kind"] == "open":  # the object set names the type for the sibling's id
                    actual = schema.open_types(ftyp["set"])[term[Atom(ftyp["by"])]]
                    out[name] = V("open", from_erlang(schema, {"kind": "ref", "name": actual}, term[Atom(name)]),
                                  alt=actual)
                else:
                    out[name] = from_erlang(schema, ftyp, term[Atom(name)])
        return V("rec", out)
    if k == "list":
        return V("list", [from_erlang(schema, typ["elem"], x) for x in term])
    if k == "choice":
        alt, inner = term
        return V("choice", from_erlang(schema, typ["alts"][str(alt)], inner), alt=str(alt))
    raise SystemExit(f"from_erlang: {k}")


ERLANG_DECODE = r"""
%% Decodes each {Name, Type, Hex} of In with Mod and prints the value with ~w.
main([Dir, Mod, In, Out]) ->
    code:add_patha(Dir),
    M = list_to_atom(Mod),
    {ok, Items} = file:consult(In),
    ok = file:write_file(Out, [[N, " ", case catch M:decode(T, binary:decode_hex(H)) of
                                           {ok, V} -> io_lib:format("~w", [V]);
                                           E -> "ERROR " ++ re:replace(io_lib:format("~0p", [E]), "\\s", "", [global, {return, list}])
                                       end, "\n"] || {N, T, H} <- Items]).
"""


def erlang_decode(er, module, items):
    """items: (name, type, hex); returns name -> term text or 'ERROR ...'."""
    with open(os.path.join(er, "decode.terms"), "w") as f:
        for name, typ, hexstr in items:
            f.write(f'{{"{name}", \'{typ}\', <<"{hexstr}">>}}.\n')
    with open(os.path.join(er, "decode.escript"), "w") as f:
        f.write(ERLANG_DECODE)
    r = run(["escript", os.path.join(er, "decode.escript"), er, module, os.path.join(er, "decode.terms"),
             os.path.join(er, "decode.out")])
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())
    out = {}
    for line in open(os.path.join(er, "decode.out"), encoding="latin-1"):
        name, text = line.rstrip("\n").split(" ", 1)
        out[name] = text
    return out


# ---------------------------------------------------------------- peer checks

ERLANG_CHECK = r"""
%% Compiles each value module of In on its own and checks its value against the octets.
main([Dir, In, Out]) ->
    code:add_patha(Dir),
    {ok, Items} = file:consult(In),
    ok = file:write_file(Out, [one(Dir, I) || I <- Items]).

one(Dir, {Name, File, Mod, TypesMod, Type, Hex, Mode}) ->
    Opts = [uper, maps, {i, Dir}, {outdir, Dir}],
    R = case catch asn1ct:compile(filename:join(Dir, File), Opts) of
            ok ->
                {module, M} = code:load_abs(filename:join(Dir, Mod)),
                check(M, TypesMod, Type, Name, Hex, Mode);
            E -> "reject:" ++ flat(E)
        end,
    [Name, " ", R, "\n"].

check(M, TypesMod, Type, Name, Hex, Mode) ->
    V = M:(list_to_atom(Name))(),
    case Mode of
        encode ->
            case catch TypesMod:encode(Type, V) of
                {ok, B} ->
                    case binary:encode_hex(B) of
                        Hex -> "same";
                        H -> "differs:" ++ binary_to_list(H)
                    end;
                E -> "encode-error:" ++ flat(E)
            end;
        decode ->
            case catch TypesMod:decode(Type, binary:decode_hex(Hex)) of
                {ok, V} -> "same";
                {ok, W} -> "decodes-to:" ++ flat(W);
                E -> "decode-error:" ++ flat(E)
            end
    end.

flat(T) ->
    S = lists:flatten(io_lib:format("~0p", [T])),
    lists:sublist(re:replace(S, "\\s", "", [global, {return, list}]), 200).
"""


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, **kw)


def erlang_compile(directory, filename, opts="[uper, maps]"):
    """Compiles one ASN.1 module with Erlang; returns None or the error text."""
    r = run(["erl", "-noshell", "-eval",
             f'case asn1ct:compile("{filename}", {opts}) of ok -> halt(0); '
             'E -> io:format("~p~n", [E]), halt(1) end.'], cwd=directory)
    return None if r.returncode == 0 else (r.stdout + r.stderr).decode()


def erlang_check_values(er, types_module, items, header_lines=()):
    """items: (name, type, value text, uper hex, mode). Each value is compiled in a module of
    its own; returns name -> verdict."""
    inputs = []
    for n, (name, typ, text, hexstr, mode) in enumerate(items):
        mod = f"Val{n}"
        with open(os.path.join(er, f"{mod}.asn"), "w", encoding="utf-8") as f:
            f.write(f"{mod} DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nIMPORTS {typ} FROM {types_module};\n"
                    + "".join(h + "\n" for h in header_lines)
                    + f"{name} {typ} ::= {text}\nEND\n")
        inputs.append(f'{{"{name}", "{mod}.asn", "{mod}", \'{types_module}\', \'{typ}\', '
                      f'<<"{hexstr}">>, {mode}}}.\n')
    with open(os.path.join(er, "check.terms"), "w", encoding="utf-8") as f:
        f.writelines(inputs)
    with open(os.path.join(er, "check.escript"), "w") as f:
        f.write(ERLANG_CHECK)
    r = run(["escript", os.path.join(er, "check.escript"), er, os.path.join(er, "check.terms"),
             os.path.join(er, "check.out")])
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())
    out = {}
    for line in open(os.path.join(er, "check.out"), encoding="latin-1"):
        name, verdict = line.rstrip("\n").split(" ", 1)
        out[name] = verdict
    return out


def asn1c_parse_rows(ac, name, types_module, rows, tags, header=(), types_file=None):
    """asn1c parses its copy of the value module; a value it cannot parse is tagged
    only:erlang (or left out, when Erlang rejects it too) and the copy parsed again.
    Returns None or the error of the last run."""
    for _ in range(200):
        live = [r for r in rows if not r.get("left_out") and r["tag"] != "only:erlang"]
        text = module_text(name, types_module, header,
                           [(r["name"], r["type"], r["text"], r["tag"], None) for r in live], tags)
        with open(os.path.join(ac, f"{name}.asn"), "w", encoding="utf-8") as f:
            f.write(peer_copy(text, "only:erlang"))
        err = asn1c_parse(ac, [types_file or f"{types_module}.asn", f"{name}.asn"])
        if not err:
            return None
        m = re.search(r"line (\d+)", err)
        line = peer_copy(text, "only:erlang").splitlines()[int(m.group(1)) - 1] if m else ""
        hit = next((r for r in live if line.startswith(r["name"] + " ")), None)
        if hit is None:
            return err
        if hit["tag"] == "only:asn1c":
            hit["left_out"] = "Erlang rejects the value and asn1c cannot parse it"
        else:
            hit["tag"] = "only:erlang"
        hit["asn1c"] = err.strip().splitlines()[0][:200]
    return "too many values asn1c cannot parse"


def asn1c_parse(directory, files):
    """asn1c parses the modules (-E prints them back); returns None or the error text."""
    r = run(["asn1c", "-E"] + files, cwd=directory)
    return None if r.returncode == 0 else r.stderr.decode()[:2000]


# ---------------------------------------------------------------- main

HEADER = [
    "Values of the standard UPER vectors (vectors.vec, single.vec, alphabet.vec,",
    "alphabet_single.vec, lenient.vec), one value assignment per vector, named after the",
    "vector id. Written by make_values.py; values.tab has the octets. A line ending in the",
    "comment only:PEER is left out of the other peer's copy, as in types.asn.",
]


def main():
    scratch = sys.argv[1]
    schema_text = open(os.path.join(HERE, "types.asn"), encoding="utf-8").read()
    schema = gv.Schema(schema_text)
    tags = type_tags(schema_text)
    oer = read_oer(os.path.join(HERE, "..", "x696", "x691.vec"))

    vectors = []
    for src in SOURCES:
        for vec in read_vec(os.path.join(HERE, src)):
            vec["file"] = src
            vectors.append(vec)

    rows = []
    seen = set()
    for vec in vectors:
        name = value_name(vec["id"])
        if name in seen:
            raise SystemExit(f"duplicate value name {name}")
        seen.add(name)
        value = gv.parse_value(vec["value"])
        text = render(schema, {"kind": "ref", "name": vec["type"]}, value)
        flags = [f for f in vec["flags"] if f in ("decode-only", "lenient")]
        m = re.fullmatch(r"([A-Za-z]\w*)-(\d+)", vec["id"])
        oer_hex = oer.get(f"x691.{m.group(1)}-{int(m.group(2))}", "-") if m else "-"
        rows.append({"name": name, "type": vec["type"], "text": text, "uper": vec["hex"].upper(), "canon": value,
                     "oer": oer_hex, "flags": ",".join(flags) or "-", "tag": tags.get(vec["type"]),
                     "src": vec["src"], "file": vec["file"]})

    check(schema_text, schema, rows, scratch)
    left_out = [r for r in rows if r.get("left_out")]
    rows = [r for r in rows if not r.get("left_out")]

    with open(os.path.join(HERE, "values.asn"), "w", encoding="utf-8") as f:
        f.write(module_text("X691Values", "X691Vectors", HEADER,
                            [(r["name"], r["type"], r["text"], r["tag"], None) for r in rows], tags))
    with open(os.path.join(HERE, "values.tab"), "w", encoding="utf-8") as f:
        f.write("# NAME TYPE UPER-HEX OER-HEX FLAGS: the value NAME of values.asn, of TYPE (types.asn);\n"
                "# its UPER octets (the vector's), its OER octets (../x696/x691.vec; - for none, empty\n"
                "# for an encoding of no octets);\n"
                "# FLAGS - or decode-only[,lenient]: the octets are only to be decoded to the value.\n")
        for r in rows:
            f.write(f"{r['name']} {r['type']} {r['uper']} {r['oer']} {r['flags']}\n")
    print(f"{len(rows)} values, {sum(r['oer'] != '-' for r in rows)} with OER octets")


def check(schema_text, schema, rows, scratch):
    er = os.path.join(scratch, "erlang")
    ac = os.path.join(scratch, "asn1c")
    os.makedirs(er, exist_ok=True)
    os.makedirs(ac, exist_ok=True)
    with open(os.path.join(er, "X691Vectors.asn"), "w") as f:
        f.write(peer_copy(schema_text, "only:asn1c"))
    err = erlang_compile(er, "X691Vectors.asn")
    if err:
        raise SystemExit(err)
    items = [(r["name"], r["type"], r["text"], r["uper"], "decode" if r["flags"] != "-" else "encode")
             for r in rows if r["tag"] != "only:asn1c"]
    verdicts = erlang_check_values(er, "X691Vectors", items)
    readback(er, "X691Vectors", schema, [r for r in rows if r["tag"] != "only:asn1c"])
    for r in rows:
        r["erlang"] = verdicts.get(r["name"], "type not compiled")
        if r["erlang"].startswith("reject"):
            if r["tag"] is None:
                r["tag"] = "only:asn1c"
            elif r["tag"] == "only:erlang":
                r["left_out"] = "Erlang rejects the value and asn1c cannot read the type"
    tags = type_tags(schema_text)
    with open(os.path.join(ac, "X691Vectors.asn"), "w") as f:
        f.write(peer_copy(schema_text, "only:erlang"))
    aerr = asn1c_parse_rows(ac, "X691Values", "X691Vectors", rows, tags)
    text = module_text("X691Values", "X691Vectors", HEADER,
                       [(r["name"], r["type"], r["text"], r["tag"], None) for r in rows
                        if not r.get("left_out")], tags)
    # Erlang compiles its copy of the whole module.
    with open(os.path.join(er, "X691Values.asn"), "w", encoding="utf-8") as f:
        f.write(peer_copy(text, "only:asn1c"))
    err = erlang_compile(er, "X691Values.asn")
    write_check(os.path.join(HERE, "values.check"), rows, err, aerr)


def write_check(path, rows, erlang_module_error, asn1c_error):
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Peer verdicts on values.asn (make_values.py). Per value: NAME erlang=VERDICT\n"
                "# readback=VERDICT [asn1c=ERROR].\n"
                "# erlang: same: Erlang compiles the value assignment alone and encodes it to the\n"
                "# table's UPER octets (decode-only: decodes them to it); reject: it cannot compile\n"
                "# it; differs/decodes-to/...: it compiles it to another value.\n"
                "# readback: make_values.py reads the value text back (its own reader of the value\n"
                "# notation), hands what it read to Erlang as a term, and Erlang encodes it: same: to\n"
                "# the table's octets (decode-only: decodes them to it); encode-error: Erlang cannot\n"
                "# encode that value (a vector of asn1c's alone); - : type not compiled by Erlang.\n"
                "# asn1c: asn1c cannot parse the line (kept for Erlang alone, tagged only:erlang).\n")
        f.write(f"# whole module, Erlang copy: {'compiles' if not erlang_module_error else 'ERROR ' + erlang_module_error.strip()[:300]}\n")
        f.write(f"# whole module, asn1c copy: {'parses' if not asn1c_error else 'ERROR ' + asn1c_error.strip()[:300]}\n")
        for r in rows:
            extra = f" readback={r.get('readback', '-')}" + (f" asn1c={r['asn1c']}" if r.get("asn1c") else "")
            if r.get("src") and r["src"] != "asn1c,erlang":
                extra += f" (a vector of {r['src']} alone)"
            if r.get("left_out"):
                f.write(f"{r['name']} left-out: {r['left_out']}; erlang={r['erlang']}{extra}\n")
            else:
                f.write(f"{r['name']} erlang={r['erlang']}{extra}\n")
    counts, back = {}, {}
    for r in rows:
        k = r["erlang"].split(":")[0]
        counts[k] = counts.get(k, 0) + 1
        k = r.get("readback", "-").split(":")[0]
        back[k] = back.get(k, 0) + 1
    print("erlang verdicts:", counts, "| readback:", back, "| module:", "ok" if not erlang_module_error else "ERROR",
          "| asn1c:", "ok" if not asn1c_error else asn1c_error[-300:])


if __name__ == "__main__":
    main()
