"""Reads V2xMessages.asn into the type nodes of ../x691/gen_vectors.py (kinds int, bool,
null, enum, bits, octets, chars, utf8, record, list, choice, ref) plus `open`: an open
type whose actual type the object set gives for the id in a sibling component.

Only the constructs this module uses: information object classes (skipped), objects of
the form { Type IDENTIFIED BY value }, object sets of such objects, parameterized types
(type and object-set parameters, instantiated where they are used), value assignments of
integers, DEFAULT values, named bits, extension markers and addition groups.
"""

import re

TOKEN = re.compile(r"\s*(::=|\.\.\.|\.\.|\[\[|\]\]|'[01]*'B|'[0-9A-Fa-f]*'H|\"[^\"]*\"|[{}(),\[\]|^.:@]"
                   r"|&[A-Za-z][\w-]*|-?\d+|[A-Za-z][\w-]*)")

STRINGS = ("IA5String", "VisibleString", "NumericString", "PrintableString", "BMPString",
           "UniversalString", "UTF8String")


def strip_comments(text):
    out = []
    for line in text.splitlines():
        out.append(re.sub(r"--.*", "", line))  # the module has no comment closed on its line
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
    def __init__(self, text):
        self.t = tokenize(strip_comments(text))
        self.i = 0
        self.types, self.params, self.classes = {}, {}, {}
        self.values, self.objects, self.sets = {}, {}, {}
        self.next()  # module name
        for w in ("DEFINITIONS", "AUTOMATIC", "TAGS", "::=", "BEGIN"):
            self.expect(w)
        while self.peek() != "END":
            self.assignment()

    # tokens
    def peek(self, k=0):
        return self.t[self.i + k]

    def next(self):
        self.i += 1
        return self.t[self.i - 1]

    def expect(self, w):
        got = self.next()
        if got != w:
            raise SystemExit(f"schema: expected {w}, got {got} near {self.t[self.i - 6:self.i + 3]}")

    def block(self, open_="{", close="}"):
        """The tokens of a balanced block, the brackets left out."""
        self.expect(open_)
        depth, out = 1, []
        while True:
            tok = self.next()
            depth += tok == open_
            depth -= tok == close
            if depth == 0:
                return out
            out.append(tok)

    # assignments
    def assignment(self):
        name = self.next()
        if name[0].isupper() and self.peek() == "{":  # parameterized type
            params = [group[-1] for group in split_commas(self.block())]  # [Governor :] Name
            self.expect("::=")
            start = self.i
            self.type({})
            self.params[name] = (params, self.t[start:self.i])
            return
        if self.peek() == "::=":
            self.next()
            if self.peek() == "CLASS":
                self.next()
                body = self.block()
                fields = {}
                for j, tok in enumerate(body):
                    if tok.startswith("&") and j + 1 < len(body) and body[j + 1][0].isupper() and body[j + 1] != "UNIQUE":
                        fields[tok] = body[j + 1]
                self.classes[name] = fields
                if self.peek() == "WITH":
                    self.next()
                    self.expect("SYNTAX")
                    self.block()
                return
            self.types[name] = self.type({})
            return
        governor = self.next()
        self.expect("::=")
        if governor in self.classes:
            body = self.block()
            if name[0].isupper():  # object set: names joined by | or ,
                self.sets[name] = [tok for tok in body if tok[0].islower()]
            else:  # object: { Type IDENTIFIED BY value }
                self.objects[name] = (body[0], body[-1])
            return
        self.values[name] = int(self.next())

    # types
    def constraint(self):
        """Skips the constraints after a type; returns the fixed SIZE (N) if there is one."""
        size = None
        while self.peek() == "(":
            body = self.block("(", ")")
            if len(body) == 4 and body[0] == "SIZE" and body[2].lstrip("-").isdigit():
                size = int(body[2])
        return size

    def type(self, env):
        w = self.next()
        if w == "INTEGER":
            self.constraint()
            return {"kind": "int"}
        if w in ("BOOLEAN", "NULL"):
            return {"kind": "bool" if w == "BOOLEAN" else "null"}
        if w == "ENUMERATED":
            items = [tok for tok in self.block() if re.fullmatch(r"[a-z][\w-]*", tok)]
            return {"kind": "enum", "items": items}
        if w in ("BIT", "OCTET"):
            self.expect("STRING")
            names = {}
            if w == "BIT" and self.peek() == "{":
                body = self.block()
                for j in range(0, len(body), 5):  # name ( n ) ,
                    names[body[j]] = int(body[j + 2])
            size = self.constraint()
            return {"kind": "bits", "names": names, "size": size} if w == "BIT" else {"kind": "octets"}
        if w in STRINGS:
            self.constraint()
            return {"kind": "utf8" if w == "UTF8String" else "chars", "name": w}
        if w == "SEQUENCE":
            self.constraint()
            if self.peek() == "OF":
                self.next()
                return {"kind": "list", "elem": self.type(env)}
            node = {"kind": "record", "fields": self.components(env)}
            node["optional"], node["groups"] = self.last_optional, self.last_groups
            return node
        if w == "CHOICE":
            return {"kind": "choice", "alts": dict((n, t) for n, t, _ in self.components(env))}
        if w in self.classes:  # CLASS.&field ({Set}) or ({Set}{@id})
            self.expect(".")
            field = self.next()
            body = self.block("(", ")")
            sets = [tok for tok in body if tok not in ("{", "}", "@")]
            set_name = env.get(sets[0], sets[0])
            if field == "&Type":
                return {"kind": "open", "set": set_name, "by": sets[1]}
            return {"kind": "ref", "name": self.classes[w][field]}
        if w in env:
            return env[w]
        if self.peek() == "{":  # instance of a parameterized type
            actual = self.block()
            formals, body = self.params[w]
            args = {}
            groups = split_commas(actual)
            for formal, arg in zip(formals, groups):
                if arg[0] == "{":  # an object set
                    args[formal] = arg[1]
                else:
                    args[formal] = {"kind": "ref", "name": arg[0]}
            saved = (self.t, self.i)
            self.t, self.i = body + ["END"], 0
            node = self.type(args)
            self.t, self.i = saved
            self.constraint()
            return dict(node, instance=w)
        self.constraint()
        return {"kind": "ref", "name": w}

    def components(self, env):
        """(name, type, DEFAULT text or None) of each component, in order; then
        self.last_optional holds the OPTIONAL and DEFAULT names, self.last_groups the names
        of each extension addition group."""
        self.expect("{")
        out, optional, groups, group = [], [], [], None
        while True:
            tok = self.peek()
            if tok == "}":
                self.next()
                self.last_optional, self.last_groups = optional, groups
                return out
            if tok in (",", "...", "[[", "]]"):
                self.next()
                if tok == "[[":
                    group = []
                    groups.append(group)
                elif tok == "]]":
                    group = None
                continue
            name = self.next()
            typ = self.type(env)
            default = None
            if self.peek() == "OPTIONAL":
                self.next()
                optional.append(name)
            elif self.peek() == "DEFAULT":
                self.next()
                default = self.next()
                optional.append(name)
            if group is not None:
                group.append(name)
            out.append((name, typ, default))

    def records(self):
        """Every SEQUENCE node of the module, nested ones and instances included."""
        out = []

        def walk(node, seen):
            if id(node) in seen:
                return
            seen.add(id(node))
            if node["kind"] == "record":
                out.append(node)
                for _, t, _ in node["fields"]:
                    walk(t, seen)
            elif node["kind"] == "choice":
                for t in node["alts"].values():
                    walk(t, seen)
            elif node["kind"] == "list":
                walk(node["elem"], seen)

        seen = set()
        for node in self.types.values():
            walk(node, seen)
        return out

    def resolve(self, typ):
        while typ["kind"] == "ref":
            typ = self.types[typ["name"]]
        return typ

    def open_types(self, set_name):
        """id -> type name of the objects of a set."""
        out = {}
        for obj in self.sets[set_name]:
            tname, vref = self.objects[obj]
            out[self.values[vref] if vref in self.values else int(vref)] = tname
        return out


def split_commas(tokens):
    out, cur, depth = [], [], 0
    for tok in tokens:
        if tok == "," and depth == 0:
            out.append(cur)
            cur = []
            continue
        depth += tok == "{"
        depth -= tok == "}"
        cur.append(tok)
    if cur:
        out.append(cur)
    return out
