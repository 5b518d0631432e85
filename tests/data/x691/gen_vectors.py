#!/usr/bin/env python3
"""Makes the standard UPER peer vectors from types.asn and values.txt.

Every value of values.txt is encoded by asn1c (given as XER to its converter) and by
Erlang/OTP asn1 (uper, maps); each peer also decodes the other's octets. A value whose
encodings agree byte for byte goes to vectors.vec; one that only a single peer encodes,
and whose octets follow X.691 as checked by hand (the reason is in values.txt), goes to
single.vec; every other difference is printed and must be listed in DISAGREEMENTS.md.

Run it through make_vectors.sh, which builds both peers in a scratch directory.
Usage: gen_vectors.py SCRATCH_DIR
"""

import os
import re
import subprocess
import sys

sys.set_int_max_str_digits(0)
HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- schema (a small subset)

TOKEN = re.compile(r"\s*(::=|\.\.\.|\.\.|\[\[|\]\]|[{}(),\[\]|^]|\"[^\"]*\"|-?\d+|[A-Za-z][\w-]*)")


def strip_comments(text):
    out = []
    for line in text.splitlines():
        out.append(re.sub(r"--.*", "", line))
    return "\n".join(out)


def tokenize(text):
    pos, toks = 0, []
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise SystemExit(f"schema: cannot read at {text[pos:pos + 30]!r}")
        toks.append(m.group(1))
        pos = m.end()
    return toks


class Schema:
    STRINGS = ("IA5String", "VisibleString", "NumericString", "PrintableString", "BMPString", "UniversalString",
               "UTF8String")

    def __init__(self, text):
        self.t = tokenize(strip_comments(text))
        self.i = 0
        self.types = {}
        self.expect_ident()  # module name
        for w in ("DEFINITIONS", "AUTOMATIC", "TAGS", "::=", "BEGIN"):
            self.expect(w)
        while self.peek() != "END":
            name = self.next()
            self.expect("::=")
            self.types[name] = self.type()

    def peek(self):
        return self.t[self.i]

    def next(self):
        self.i += 1
        return self.t[self.i - 1]

    def expect(self, w):
        if self.next() != w:
            raise SystemExit(f"schema: expected {w} near {self.t[self.i - 5:self.i + 3]}")

    def expect_ident(self):
        return self.next()

    def skip_constraint(self):
        while self.peek() == "(":
            depth = 0
            while True:
                tok = self.next()
                depth += tok == "("
                depth -= tok == ")"
                if depth == 0:
                    break

    def type(self):
        w = self.next()
        if w == "INTEGER":
            self.skip_constraint()
            return {"kind": "int"}
        if w in ("BOOLEAN", "NULL"):
            return {"kind": "bool" if w == "BOOLEAN" else "null"}
        if w == "ENUMERATED":
            self.expect("{")
            while self.next() != "}":
                pass
            return {"kind": "enum"}
        if w in ("BIT", "OCTET"):
            self.expect("STRING")
            self.skip_constraint()
            return {"kind": "bits" if w == "BIT" else "octets"}
        if w in self.STRINGS:
            self.skip_constraint()
            return {"kind": "utf8" if w == "UTF8String" else "chars", "name": w}
        if w in ("SEQUENCE", "SET"):
            self.skip_constraint()
            if self.peek() == "OF":
                self.next()
                return {"kind": "list", "elem": self.type()}
            return {"kind": "record", "fields": self.components()}
        if w == "CHOICE":
            return {"kind": "choice", "alts": dict((n, t) for n, t, _ in self.components())}
        return {"kind": "ref", "name": w}

    def components(self):
        self.expect("{")
        out = []
        while True:
            tok = self.peek()
            if tok == "}":
                self.next()
                return out
            if tok in (",", "...", "[[", "]]"):
                self.next()
                continue
            name = self.next()
            typ = self.type()
            default = None
            if self.peek() == "OPTIONAL":
                self.next()
            elif self.peek() == "DEFAULT":
                self.next()
                default = self.next()
            out.append((name, typ, default))

    def resolve(self, typ):
        while typ["kind"] == "ref":
            typ = self.types[typ["name"]]
        return typ


# ---------------------------------------------------------------- value notation

class Value:
    """One abstract value: kind is int, bool, null, id, str, oct, bits, rec, list or choice."""

    def __init__(self, kind, v, alt=None):
        self.kind, self.v, self.alt = kind, v, alt


class Notation:
    def __init__(self, text):
        self.s, self.i = text, 0

    def ws(self):
        while self.i < len(self.s) and self.s[self.i] in " \t":
            self.i += 1

    def value(self, in_list=False):
        val = self.atom()
        self.ws()
        count = 1
        if self.s.startswith("*", self.i):
            self.i += 1
            self.ws()
            m = re.compile(r"\d+").match(self.s, self.i)
            count = int(m.group(0))
            self.i = m.end()
            if val.kind in ("str", "oct", "bits", "list"):
                return Value(val.kind, val.v * count)
            if not in_list:
                raise SystemExit(f"value: repetition outside a list: {self.s}")
        return [val] * count if in_list else val

    def atom(self):
        self.ws()
        s, c = self.s, self.s[self.i]
        if c == "{":
            self.i += 1
            fields = {}
            self.ws()
            while s[self.i] != "}":
                m = re.compile(r"([a-z][\w-]*)\s*=").match(s, self.i)
                self.i = m.end()
                fields[m.group(1)] = self.value()
                self.ws()
                if s[self.i] == ",":
                    self.i += 1
                self.ws()
            self.i += 1
            return Value("rec", fields)
        if c == "[":
            self.i += 1
            items = []
            self.ws()
            while s[self.i] != "]":
                items += self.value(in_list=True)
                self.ws()
                if s[self.i] == ",":
                    self.i += 1
                self.ws()
            self.i += 1
            return Value("list", items)
        if c == '"':
            j, out = self.i + 1, []
            while s[j] != '"':
                if s[j] == "\\":
                    if s[j + 1] == "x":
                        out.append(chr(int(s[j + 2:j + 4], 16)))
                        j += 4
                    elif s[j + 1] in "uU":
                        k = 4 if s[j + 1] == "u" else 8
                        out.append(chr(int(s[j + 2:j + 2 + k], 16)))
                        j += 2 + k
                    else:
                        out.append(s[j + 1])
                        j += 2
                else:
                    out.append(s[j])
                    j += 1
            self.i = j + 1
            return Value("str", "".join(out))
        if c == "'":
            j = s.index("'", self.i + 1)
            body, suffix = s[self.i + 1:j], s[j + 1]
            self.i = j + 2
            return Value("oct", bytes.fromhex(body)) if suffix == "H" else Value("bits", body)
        m = re.compile(r"-?\d+").match(s, self.i)
        if m:
            self.i = m.end()
            return Value("int", int(m.group(0)))
        m = re.compile(r"[A-Za-z][\w-]*").match(s, self.i)
        self.i = m.end()
        word = m.group(0)
        self.ws()
        if s.startswith(":", self.i):
            self.i += 1
            return Value("choice", self.value(), alt=word)
        if word in ("true", "false"):
            return Value("bool", word == "true")
        if word == "null":
            return Value("null", None)
        return Value("id", word)


def parse_value(text):
    n = Notation(text)
    v = n.value()
    n.ws()
    if n.i != len(text):
        raise SystemExit(f"value: trailing text in {text!r}")
    return v


def runs(seq, unit=1):
    """(item, count) pairs of equal consecutive items."""
    out = []
    for x in seq:
        if out and out[-1][0] == x:
            out[-1][1] += 1
        else:
            out.append([x, 1])
    return out


def periodic(s):
    """Shortest (piece, count) with piece * count == s, for a compact notation."""
    for p in range(1, min(len(s), 16) + 1):
        if len(s) % p == 0 and s[:p] * (len(s) // p) == s:
            return s[:p], len(s) // p
    return s, 1


def quote(s):
    out = []
    for ch in s:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) > 0xffff:
            out.append("\\U%08x" % ord(ch))
        elif ord(ch) > 0xff:
            out.append("\\u%04x" % ord(ch))
        elif ord(ch) < 32 or ord(ch) > 126:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def show(v):
    """The value in the notation of values.txt, repetitions folded."""
    k = v.kind
    if k == "int":
        return str(v.v)
    if k == "bool":
        return "true" if v.v else "false"
    if k == "null":
        return "null"
    if k == "id":
        return v.v
    if k in ("str", "oct", "bits"):
        piece, n = periodic(v.v)
        if k == "str":
            text = quote(piece)
        elif k == "oct":
            text = "'" + piece.hex().upper() + "'H"
        else:
            text = "'" + piece + "'B"
        return text if n == 1 else f"{text}*{n}"
    if k == "rec":
        return "{" + ", ".join(f"{n}={show(x)}" for n, x in v.v.items()) + "}"
    if k == "list":
        parts = []
        if any(x.kind in ("str", "oct", "bits") for x in v.v):  # X*N would join them
            return "[" + ", ".join(show(x) for x in v.v) + "]"
        for item, n in runs([show(x) for x in v.v]):
            parts.append(item if n == 1 else f"{item}*{n}")
        return "[" + ", ".join(parts) + "]"
    return f"{v.alt}:{show(v.v)}"


def default_value(typ, text):
    if text in ("TRUE", "FALSE"):
        return Value("bool", text == "TRUE")
    if re.fullmatch(r"-?\d+", text):
        return Value("int", int(text))
    return Value("id", text)


def canonical(schema, typ, v):
    """The value with every DEFAULT component given (what a decoder hands back)."""
    typ = schema.resolve(typ)
    if typ["kind"] == "record":
        out = {}
        for name, ftyp, default in typ["fields"]:
            if name in v.v:
                out[name] = canonical(schema, ftyp, v.v[name])
            elif default is not None:
                out[name] = default_value(ftyp, default)
        unknown = set(v.v) - set(out)
        if unknown:
            raise SystemExit(f"value: unknown components {unknown}")
        return Value("rec", out)
    if typ["kind"] == "list":
        return Value("list", [canonical(schema, typ["elem"], x) for x in v.v])
    if typ["kind"] == "choice":
        return Value("choice", canonical(schema, typ["alts"][v.alt], v.v), alt=v.alt)
    return v


# ---------------------------------------------------------------- renderings for the peers

def xml_text(s):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return "".join(f"&#{ord(ch)};" if ord(ch) < 32 or ord(ch) == 127 else ch for ch in s)


BUILTIN_XER = {"int": "INTEGER", "octets": "OCTET_STRING", "bits": "BIT_STRING"}


def xer(schema, typ, v):
    typ = schema.resolve(typ) if typ["kind"] == "ref" else typ
    k = typ["kind"]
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
    if k == "record":
        parts = []
        for name, ftyp, _ in typ["fields"]:
            if name in v.v:
                parts.append(f"<{name}>{xer(schema, ftyp, v.v[name])}</{name}>")
        return "".join(parts)
    if k == "choice":
        return f"<{v.alt}>{xer(schema, typ['alts'][v.alt], v.v)}</{v.alt}>"
    if k == "list":
        elem = typ["elem"]
        ek = schema.resolve(elem)["kind"]
        out = []
        for x in v.v:
            if ek in ("bool", "enum"):
                out.append(xer(schema, elem, x))
            else:
                tag = elem["name"] if elem["kind"] in ("ref", "chars", "utf8") else BUILTIN_XER[ek]
                out.append(f"<{tag}>{xer(schema, elem, x)}</{tag}>")
        return "".join(out)
    raise SystemExit(f"xer: {k}")


def erl(schema, typ, v):
    typ = schema.resolve(typ)
    k = typ["kind"]
    if k == "int":
        return str(v.v)
    if k == "bool":
        return "true" if v.v else "false"
    if k == "null":
        return "'NULL'"
    if k == "enum":
        return f"'{v.v}'"
    if k == "bits":
        n = len(v.v)
        return f"<<{int(v.v, 2)}:{n}>>" if n else "<<>>"
    if k == "octets":
        return "<<" + ",".join(str(b) for b in v.v) + ">>"
    if k == "chars":  # a character above 255 as its {Group, Plane, Row, Cell}
        return "[" + ",".join(str(ord(ch)) if ord(ch) < 256 else "{%d,%d,%d,%d}" % tuple(ord(ch).to_bytes(4, "big"))
                              for ch in v.v) + "]"
    if k == "utf8":
        return "<<" + ",".join(str(b) for b in v.v.encode("utf-8")) + ">>"
    if k == "record":
        return "#{" + ",".join(f"'{n}' => {erl(schema, t, v.v[n])}" for n, t, _ in typ["fields"]
                               if n in v.v) + "}"
    if k == "choice":
        return f"{{'{v.alt}',{erl(schema, typ['alts'][v.alt], v.v)}}}"
    if k == "list":
        return "[" + ",".join(erl(schema, typ["elem"], x) for x in v.v) + "]"
    raise SystemExit(f"erl: {k}")


# ---------------------------------------------------------------- the peers

ERLANG_DRIVER = r"""
main([Dir, In, Out]) ->
    code:add_patha(Dir),
    {ok, Lines} = file:consult(In),
    R = [one(L) || L <- Lines],
    ok = file:write_file(Out, R).

one({Id, Type, Value, Canon, Other}) ->
    Enc = case Value =:= skip orelse catch 'X691Vectors':encode(Type, Value) of
              {ok, B} -> binary:encode_hex(B);
              true -> "-";
              E -> re:replace(io_lib:format("ERROR:~0p", [E]), "\\s", "", [global])
          end,
    Dec = case Other of
              none -> "-";
              {OtherType, Hex} ->
                  case catch 'X691Vectors':decode(OtherType, binary:decode_hex(Hex)) of
                      {ok, Canon} -> "same";
                      {ok, V} -> re:replace(io_lib:format("differs:~0p", [V]), "\\s", "", [global]);
                      E2 -> re:replace(io_lib:format("ERROR:~0p", [E2]), "\\s", "", [global])
                  end
          end,
    [Id, " ", Enc, " ", Dec, "\n"].
"""


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, **kw)


def build_peers(scratch):
    schema_text = open(os.path.join(HERE, "types.asn")).read()
    ac = os.path.join(scratch, "asn1c")
    er = os.path.join(scratch, "erlang")
    os.makedirs(ac, exist_ok=True)
    os.makedirs(er, exist_ok=True)
    with open(os.path.join(ac, "X691Vectors.asn"), "w") as f:
        f.write("\n".join(l for l in schema_text.splitlines() if not l.rstrip().endswith("-- only:erlang")) + "\n")
    with open(os.path.join(er, "X691Vectors.asn"), "w") as f:
        f.write("\n".join(l for l in schema_text.splitlines() if not l.rstrip().endswith("-- only:asn1c")) + "\n")
    r = run(["asn1c", "-gen-PER", "-fcompound-names", "-pdu=all", "X691Vectors.asn"], cwd=ac)
    if r.returncode:
        raise SystemExit(r.stderr.decode())
    sources = [f for f in os.listdir(ac) if f.endswith(".c")]
    r = run(["cc", "-O1", "-w", "-DASN_PDU_COLLECTION", "-DPDU=Telemetry", "-I.", "-o", "conv"] + sources, cwd=ac)
    if r.returncode:
        raise SystemExit(r.stderr.decode())
    r = run(["erl", "-noshell", "-eval",
             'case asn1ct:compile("X691Vectors.asn", [uper, maps]) of ok -> halt(0); E -> io:format("~p~n", [E]), halt(1) end.'],
            cwd=er)
    if r.returncode:
        raise SystemExit(r.stdout.decode() + r.stderr.decode())
    with open(os.path.join(er, "driver.escript"), "w") as f:
        f.write(ERLANG_DRIVER)
    return ac, er


def peer_versions():
    r = run(["asn1c", "-v"])
    asn1c = (r.stdout + r.stderr).decode().split("\n")[0].split()[-1]
    r = run(["erl", "-noshell", "-eval",
             'application:load(asn1), {ok, V} = application:get_key(asn1, vsn), '
             'io:format("~s ~s", [erlang:system_info(otp_release), V]), halt().'])
    otp, asn1 = r.stdout.decode().split()
    return f"asn1c {asn1c.lstrip('v')} and Erlang/OTP {otp} (asn1 {asn1})"


def asn1c_types(ac):
    r = run([os.path.join(ac, "conv"), "-p", "list"])
    return set((r.stdout + r.stderr).decode().split())


def asn1c_encode(ac, typ, xml, n):
    path = os.path.join(ac, f"v{n}.xer")
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml)
    r = run([os.path.join(ac, "conv"), "-p", typ, "-ixer", "-oper", path])
    if r.returncode:
        return "ERROR:" + r.stderr.decode().strip().splitlines()[-1].replace(path, "value.xer") if r.stderr else "ERROR"
    return r.stdout.hex().upper()


def asn1c_reencode(ac, typ, hexstr, n):
    """asn1c decodes the octets as `typ` and encodes what it read."""
    path = os.path.join(ac, f"d{n}.per")
    with open(path, "wb") as f:
        f.write(bytes.fromhex(hexstr))
    r = run([os.path.join(ac, "conv"), "-p", typ, "-iper", "-oper", path])
    if r.returncode:
        return "ERROR"
    return r.stdout.hex().upper()


# ---------------------------------------------------------------- main

def read_values():
    """values.txt: TYPE VALUE [as TYPE2 VALUE2] [# single=PEER: reason]; "@file NAME" sends the
    values after it to NAME.vec and NAME_single.vec (vectors.vec and single.vec before any)."""
    out = []
    dest = None
    for lineno, line in enumerate(open(os.path.join(HERE, "values.txt"), encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("@file "):
            dest = line.split()[1]
            continue
        single = None
        m = re.search(r"\s#\s*single=(\w+):\s*(.*)$", line)
        if m:
            single = (m.group(1), m.group(2))
            line = line[:m.start()].rstrip()
        typ, rest = line.split(None, 1)
        other = None
        m = re.search(r"\sas\s+([A-Z]\w*)\s+(.*)$", rest)
        if m:
            other = (m.group(1), m.group(2))
            rest = rest[:m.start()]
        out.append((lineno, typ, rest.strip(), other, single, dest))
    return out


def main():
    scratch = sys.argv[1]
    schema = Schema(open(os.path.join(HERE, "types.asn")).read())
    ac, er = build_peers(scratch)
    in_asn1c = asn1c_types(ac)

    entries, counters = [], {}
    for lineno, typ, text, other, single, dest in read_values():
        counters[typ] = counters.get(typ, 0) + 1
        vid = f"{typ}-{counters[typ]:03d}"
        ref = {"kind": "ref", "name": typ}
        given = parse_value(text)
        canon = canonical(schema, ref, given)
        e = {"id": vid, "type": typ, "given": given, "canon": canon, "single": single, "line": lineno,
             "dest": dest}
        if other:
            otyp = other[0]
            ov = canonical(schema, {"kind": "ref", "name": otyp}, parse_value(other[1]))
            e["other"] = (otyp, ov)
        entries.append(e)

    # Erlang, all values in one run (encode), then a second run (decode each peer's octets).
    def erlang_pass(items):
        path_in = os.path.join(er, "in.terms")
        path_out = os.path.join(er, "out.txt")
        with open(path_in, "w") as f:
            for vid, typ, value, canon, other in items:
                f.write(f"{{\"{vid}\", '{typ}', {value}, {canon}, {other}}}.\n")
        r = run(["escript", os.path.join(er, "driver.escript"), er, path_in, path_out])
        if r.returncode:
            raise SystemExit(r.stdout.decode() + r.stderr.decode())
        res = {}
        for line in open(path_out, encoding="latin-1"):
            vid, enc, dec = line.rstrip("\n").split(" ", 2)
            res[vid] = (enc, dec)
        return res

    ref = lambda t: {"kind": "ref", "name": t}
    first = erlang_pass([(e["id"], e["type"], erl(schema, ref(e["type"]), e["given"]),
                          erl(schema, ref(e["type"]), e["canon"]), "none") for e in entries])
    for n, e in enumerate(entries):
        e["erlang"] = first[e["id"]][0]
        if e["type"] in in_asn1c:
            xml = f"<{e['type']}>{xer(schema, ref(e['type']), e['given'])}</{e['type']}>"
            e["asn1c"] = asn1c_encode(ac, e["type"], xml, n)
        else:
            e["asn1c"] = "ERROR:type not compiled"

    # Cross decoding: Erlang decodes asn1c's octets, asn1c decodes Erlang's.
    checks = []
    for e in entries:
        if not e["asn1c"].startswith("ERROR"):
            checks.append((e["id"] + "/c", e["type"], "skip", erl(schema, ref(e["type"]), e["canon"]),
                           f"{{'{e['type']}', <<\"{e['asn1c']}\">>}}"))
        if "other" in e and not e["erlang"].startswith("ERROR"):
            otyp, ov = e["other"]
            checks.append((e["id"] + "/o", otyp, "skip", erl(schema, ref(otyp), ov),
                           f"{{'{otyp}', <<\"{e['erlang']}\">>}}"))
    second = erlang_pass(checks)

    agreed, singles, problems = [], [], []
    for n, e in enumerate(entries):
        E, C = e["erlang"], e["asn1c"]
        vid = e["id"]
        notes = []
        if not C.startswith("ERROR") and second[vid + "/c"][1] != "same":
            notes.append(f"erlang decodes asn1c's octets to {second[vid + '/c'][1]}")
        if not E.startswith("ERROR") and e["type"] in in_asn1c:
            back = asn1c_reencode(ac, e["type"], E, n)
            if back != E:
                notes.append(f"asn1c decodes and re-encodes erlang's octets as {back}")
        if E == C and not notes:
            agreed.append(e)
        elif e["single"] and not e[e["single"][0]].startswith("ERROR"):
            e["notes"] = notes
            singles.append(e)
        else:
            problems.append((e, notes))

        if "other" in e:
            otyp, ov = e["other"]
            r = second.get(vid + "/o", ("", "ERROR"))[1]
            ok_c = True
            if otyp in in_asn1c and not E.startswith("ERROR"):
                xml = f"<{otyp}>{xer(schema, ref(otyp), ov)}</{otyp}>"
                ok_c = asn1c_reencode(ac, otyp, E, n) == asn1c_encode(ac, otyp, xml, n)
            e["other_ok"] = (r == "same", ok_c)

    def clip(text, n=120):
        return text if len(text) <= n else f"{text[:n]}... ({len(text)} characters)"

    later = []  # decode-only readings that only one peer makes

    def record(e, src, f):
        f.write(f"vector {e['id']} {e['type']} src={src}\n")
        f.write(f"value {show(e['canon'])}\n")
        f.write(f"hex {e['asn1c'] if src == 'asn1c' else e['erlang']}\n")
        f.write("end\n\n")
        if "other" in e:
            otyp, ov = e["other"]
            ok_e, ok_c = e["other_ok"]
            osrc = ",".join(p for p, ok in (("asn1c", ok_c and otyp in in_asn1c), ("erlang", ok_e)) if ok)
            if osrc == "":
                print(f"SKIPPED: {e['id']} read as {otyp}: no peer agrees")
                return
            text = (f"vector {e['id']}-as-{otyp} {otyp} src={osrc} decode-only\n"
                    f"value {show(ov)}\nhex {e['erlang']}\nend\n\n")
            if osrc == "asn1c,erlang":
                f.write(text)
            else:
                later.append(text)

    header = ("# Standard UPER (X.691 unaligned) vectors made by gen_vectors.py from types.asn and\n"
              f"# values.txt with {peer_versions()}. Format: README.md.\n\n")
    for dest in dict.fromkeys(e["dest"] for e in entries):
        names = ("vectors.vec", "single.vec") if dest is None else (f"{dest}.vec", f"{dest}_single.vec")
        with open(os.path.join(HERE, names[0]), "w") as f:
            f.write(header)
            for e in agreed:
                if e["dest"] == dest:
                    record(e, "asn1c,erlang", f)
        with open(os.path.join(HERE, names[1]), "w") as f:
            f.write(header)
            f.write("# Values only one peer encodes as X.691 says; why is in values.txt and\n"
                    "# DISAGREEMENTS.md.\n\n")
            for e in singles:
                if e["dest"] == dest:
                    f.write(f"# {e['single'][1]}\n")
                    record(e, e["single"][0], f)
            if dest is not None:
                continue
            for text in later:
                f.write("# a later version's octets read by an earlier version, its unknown additions skipped by\n"
                        "# their length (X.691 19.9); asn1c 0.9.28 fails on them\n")
                f.write(text)

    with open(os.path.join(scratch, "disagreements.txt"), "w") as f:
        for e in singles + [p[0] for p in problems]:
            f.write(f"{e['id']} {e['type']} {clip(show(e['given']))}\n"
                    f"  erlang {clip(e['erlang'])}\n  asn1c  {clip(e['asn1c'])}\n")
            for note in e.get("notes", []) + next((p[1] for p in problems if p[0] is e), []):
                f.write(f"  {clip(note)}\n")
    for e, notes in problems:
        print(f"DISAGREE (line {e['line']}): {e['id']} {show(e['given'])[:100]}")
        print(f"   erlang {e['erlang'][:80]}\n   asn1c  {e['asn1c'][:80]}")
        for note in notes:
            print(f"   {note[:160]}")
    print(f"{len(agreed)} agreed, {len(singles)} single-peer, {len(problems)} refused")


if __name__ == "__main__":
    main()
