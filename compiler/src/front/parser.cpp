// parser.cpp - see parser.hpp.
#include "front/parser.hpp"

#include <set>

namespace asn1gen::front {

namespace {

// Builds the syntax tree of ASN.1 modules from the token vector by recursive descent, with the
// methods sharing one cursor, i_. parse_file tokenizes a source and reads modules up to the eof
// token; a module's assignments lead down into types, constraints and values. Braced values and
// sets on the right of an assignment are skipped at first and only their token index is kept.
// parse_value_at and parse_value_set_at can then start a new Parser at such an index, over the
// tokens the module holds. A syntax error is thrown as Error.
struct CharName {
    const char *name;
    CharKind kind;
};
// Searched before a name is taken as a reference, so a name missing here and in kUnsupported would
// be read as a user-defined type. Two names may share a kind, as VisibleString and ISO646String
// do.
const CharName kCharTypes[] = {
    {"IA5String", CharKind::ia5},         {"VisibleString", CharKind::visible},     {"ISO646String", CharKind::visible},
    {"NumericString", CharKind::numeric}, {"PrintableString", CharKind::printable}, {"UTF8String", CharKind::utf8},
    {"BMPString", CharKind::bmp},         {"UniversalString", CharKind::universal}};

// Types this front end knows by name but does not support.
const char *const kUnsupported[] = {"REAL",
                                    "OBJECT",
                                    "RELATIVE-OID",
                                    "EXTERNAL",
                                    "EMBEDDED",
                                    "CHARACTER",
                                    "ANY",
                                    "GeneralizedTime",
                                    "UTCTime",
                                    "TIME",
                                    "DATE",
                                    "TIME-OF-DAY",
                                    "DATE-TIME",
                                    "DURATION",
                                    "GeneralString",
                                    "GraphicString",
                                    "TeletexString",
                                    "T61String",
                                    "VideotexString",
                                    "ObjectDescriptor",
                                    "OID-IRI",
                                    "RELATIVE-OID-IRI",
                                    "INSTANCE"};

// Reserved words that never name a type, a module or a value.
const std::set<std::string> kReserved = {"ABSENT",     "ALL",          "APPLICATION", "AUTOMATIC",     "BEGIN",
                                         "BY",         "CLASS",        "COMPONENT",   "COMPONENTS",    "CONSTRAINED",
                                         "CONTAINING", "DEFAULT",      "DEFINITIONS", "ENCODED",       "END",
                                         "EXCEPT",     "EXPLICIT",     "EXPORTS",     "EXTENSIBILITY", "FALSE",
                                         "FROM",       "IDENTIFIER",   "IMPLICIT",    "IMPLIED",       "IMPORTS",
                                         "INCLUDES",   "INTERSECTION", "MAX",         "MIN",           "MINUS-INFINITY",
                                         "OF",         "OPTIONAL",     "PATTERN",     "PLUS-INFINITY", "PRESENT",
                                         "PRIVATE",    "SIZE",         "STRING",      "SYNTAX",        "TAGS",
                                         "TRUE",       "UNION",        "UNIQUE",      "UNIVERSAL",     "WITH"};

class Parser {
public:
    // `at` must be a valid index into the tokens. toks_ shares ownership of the vector, which
    // keeps the reference t_ valid for the life of the parser.
    Parser(std::string file, std::shared_ptr<const std::vector<Token>> toks, std::size_t at = 0)
        : file_(std::move(file)), toks_(std::move(toks)), t_(*toks_), i_(at) {}

    std::vector<ModuleNode> file() {
        std::vector<ModuleNode> out;
        while (t_[i_].kind != Tok::eof) out.push_back(module());
        // Text with nothing but blanks and comments holds just the eof token and is rejected here.
        if (out.empty()) fail("expected a module definition, found the end of the file");
        return out;
    }

    // Stops after one value and does not look at what follows, since in a module the next
    // assignment usually comes right after it.
    ValuePtr value_only() { return value(); }

    ConstraintPtr value_set() {
        auto c = std::make_shared<ConstraintNode>();
        c->pos = pos();
        expect("{");
        element_set_specs(*c, "}");
        expect("}");
        return c;
    }

private:
    // --- tokens ---
    const Token &cur() const { return t_[i_]; }
    // Look-ahead is clamped to the last token, which is eof, so peeking three tokens ahead near
    // the end stays in bounds.
    const Token &peek(std::size_t n = 1) const { return t_[std::min(i_ + n, t_.size() - 1)]; }
    Pos pos() const { return {cur().line, cur().column}; }
    // Strings are left out on purpose: the cstring "END" carries the same text as the keyword END
    // and must not be taken for it.
    bool is(const char *text) const {
        const Token &t = cur();
        return t.kind != Tok::eof && t.kind != Tok::cstring && t.kind != Tok::bstring && t.kind != Tok::hstring &&
               t.text == text;
    }
    // Narrower than is(): number and field tokens do not match here either.
    bool is_at(std::size_t n, const char *text) const {
        const Token &t = peek(n);
        return (t.kind == Tok::punct || t.kind == Tok::upper || t.kind == Tok::lower) && t.text == text;
    }
    // Moves the cursor only on a match. The eof token matches no text, so accept cannot step past
    // the end of the vector.
    bool accept(const char *text) {
        if (!is(text)) return false;
        ++i_;
        return true;
    }
    static std::string describe(const Token &t) {
        switch (t.kind) {
            case Tok::eof:
                return "the end of the file";
            case Tok::cstring:
                return "a string";
            case Tok::bstring:
                return "a bit string";
            case Tok::hstring:
                return "a hex string";
            case Tok::number:
                return "the number " + t.text;
            default:
                return "'" + t.text + "'";
        }
    }
    [[noreturn]] void fail(const std::string &text) const { throw Error({file_, cur().line, cur().column}, text); }
    [[noreturn]] void fail_expected(const std::string &what) const {
        fail("expected " + what + ", found " + describe(cur()));
    }
    void expect(const char *text) {
        if (!accept(text)) fail_expected(std::string("'") + text + "'");
    }
    // Reserved words are `upper` tokens too and pass this test; a caller that must refuse them
    // looks in kReserved first, as module() does.
    std::string expect_upper(const char *what) {
        if (cur().kind != Tok::upper) fail_expected(what);
        return t_[i_++].text;
    }
    std::string expect_lower(const char *what) {
        if (cur().kind != Tok::lower) fail_expected(what);
        return t_[i_++].text;
    }
    // skips a balanced group that starts at the current `{`, `(` or `[`
    void skip_balanced() {
        const Token &open = cur();
        std::vector<std::string> stack;
        // The opening token is pushed in the first round, and the loop ends once its partner is
        // popped, leaving the cursor just after the group. Callers make sure beforehand that the
        // cursor stands on an opening mark.
        do {
            const Token &t = cur();
            // Reported at the opening mark, as the end of the file would say little about where
            // the group began.
            if (t.kind == Tok::eof) throw Error({file_, open.line, open.column}, "unbalanced " + describe(open));
            // Only punctuation counts, so a bracket inside a string does not disturb the balance.
            if (t.kind == Tok::punct) {
                if (t.text == "{" || t.text == "(" || t.text == "[" || t.text == "[[") {
                    stack.push_back(t.text);
                } else if (t.text == "]]" && stack.size() >= 2 && stack.back() == "[" &&
                           stack[stack.size() - 2] == "[") {
                    stack.resize(stack.size() - 2);  // two brackets closed at once: [a [b]]
                } else if (t.text == "}" || t.text == ")" || t.text == "]" || t.text == "]]") {
                    static const std::pair<const char *, const char *> kPairs[] = {
                        {"}", "{"}, {")", "("}, {"]", "["}, {"]]", "[["}};
                    const char *want = "";
                    for (const auto &p : kPairs)
                        if (t.text == p.first) want = p.second;
                    // The closing mark must pair with the innermost open one: `{ ( }` fails at `}`
                    // because "(" is on top of the stack.
                    if (stack.empty() || stack.back() != want) fail("unexpected " + describe(t));
                    stack.pop_back();
                }
            }
            ++i_;
        } while (!stack.empty());
    }

    // --- modules ---
    ModuleNode module() {
        ModuleNode m;
        m.file = file_;
        // The module shares ownership of the tokens, so the indices kept in its assignments and
        // types can still be used after this Parser is gone.
        m.tokens = toks_;
        m.pos = pos();
        // Needed before expect_upper, which would accept a word such as BEGIN as the module's
        // name.
        if (kReserved.count(cur().text)) fail_expected("a module name");
        m.name = expect_upper("a module name");
        if (is("{")) m.oid = oid_text();
        expect("DEFINITIONS");
        if (accept("EXPLICIT")) {
            m.tagging = Tagging::explicit_;
            expect("TAGS");
        } else if (accept("IMPLICIT")) {
            m.tagging = Tagging::implicit;
            expect("TAGS");
        } else if (accept("AUTOMATIC")) {
            m.tagging = Tagging::automatic;
            expect("TAGS");
        }
        if (accept("EXTENSIBILITY")) {
            expect("IMPLIED");
            m.extensibility_implied = true;
        }
        expect("::=");
        expect("BEGIN");
        // The export list is passed over and not recorded. Stopping at END or eof gives an error
        // here when the ';' is missing, instead of swallowing the module's body.
        if (accept("EXPORTS")) {
            while (!is(";")) {
                if (cur().kind == Tok::eof || is("END")) fail_expected("';' after EXPORTS");
                ++i_;
            }
            expect(";");
        }
        if (accept("IMPORTS")) imports(m);
        // END is consumed, so file() finds the next module, if there is one, at the cursor.
        while (!accept("END")) {
            if (cur().kind == Tok::eof) fail_expected("END");
            m.assignments.push_back(assignment());
        }
        return m;
    }

    // an object identifier `{ iso(1) member-body 2 }` as written (tokens joined by single spaces)
    std::string oid_text() {
        const std::size_t start = i_;
        skip_balanced();
        std::string s;
        for (std::size_t k = start; k < i_; ++k) {
            const Token &t = t_[k];
            if (t.kind != Tok::number && t.kind != Tok::lower && t.kind != Tok::upper && t.kind != Tok::punct)
                throw Error({file_, t.line, t.column}, "unexpected " + describe(t) + " in an object identifier");
            // No space goes before "(" or ")" nor after "(", so `iso ( 1 )` and `iso(1)` both
            // become "iso(1)", and spacing in the source makes no difference to the stored text.
            const bool tight = t.text == "(" || t.text == ")" || (k > start && t_[k - 1].text == "(");
            if (!s.empty() && !tight) s += ' ';
            s += t.text;
        }
        return s;
    }

    void imports(ModuleNode &m) {
        // Names gather here until FROM tells which module they belong to. `A, B FROM M1 C FROM
        // M2;` gives two Import entries, {A, B} and {C}. The two vectors run in parallel: where[k]
        // is the position of symbols[k].
        std::vector<std::string> symbols;
        std::vector<Pos> where;
        while (!accept(";")) {
            if (cur().kind != Tok::upper && cur().kind != Tok::lower) fail_expected("a symbol to import or ';'");
            where.push_back(pos());
            symbols.push_back(t_[i_++].text);
            if (is("{")) {  // a parameterized type's reference `Name{}`
                skip_balanced();
            }
            if (accept(",")) continue;
            if (accept("FROM")) {
                Import imp;
                imp.pos = pos();
                imp.module = expect_upper("a module name after FROM");
                imp.symbols = std::move(symbols);
                imp.symbol_pos = std::move(where);
                // A moved-from vector has an unspecified content, so both are cleared before the
                // next list is gathered.
                symbols.clear();
                where.clear();
                // After the module name, a lower-case word may be an object identifier reference
                // or the first symbol of the next list. The token after it decides: in `FROM M1 c,
                // D FROM M2` the comma makes `c` a symbol, while in `FROM M1 ref C FROM M2` the
                // word `ref` is skipped.
                if (is("{")) {
                    skip_balanced();
                } else if (cur().kind == Tok::lower && !is_at(1, ",") && !is_at(1, "FROM") && !is_at(1, "{")) {
                    ++i_;  // the module's object identifier given as a value reference
                }
                if (is("WITH") && (is_at(1, "SUCCESSORS") || is_at(1, "DESCENDANTS"))) i_ += 2;
                m.imports.push_back(std::move(imp));
                continue;
            }
            fail_expected("',' or FROM");
        }
        // Reached with names left over when the list ends early, as in `A, ;`, where the comma is
        // accepted and the ';' then ends the loop.
        if (!symbols.empty()) fail("the imported symbols need FROM and a module name");
    }

    Assignment assignment() {
        Assignment a;
        a.pos = pos();
        // The case of the first letter splits the assignments: types, classes and sets have
        // upper-case names, values lower-case ones.
        if (cur().kind == Tok::upper && !kReserved.count(cur().text)) {
            a.name = t_[i_++].text;
            if (is("{")) params(a);
            if (accept("::=")) {
                if (accept("CLASS")) {
                    a.k = Assignment::K::klass;
                    class_body(a);
                    return a;
                }
                a.k = Assignment::K::type;
                a.type = type();
                return a;
            }
            // a value set or an object set: `Name Governor ::= { ... }`
            a.type = type();
            expect("::=");
            if (!is("{")) fail_expected("'{' (a value set or an object set)");
            a.k = Assignment::K::value_set;
            // How the braces are to be read depends on the governor, which may be a reference, so
            // just the index of "{" is kept. parse_value_set_at expects such an index.
            a.body = i_;
            skip_balanced();
            return a;
        }
        if (cur().kind == Tok::lower) {
            a.name = t_[i_++].text;
            if (is("{")) fail("parameterized values are not supported");
            // Has to come before the call of type() below, which refuses OBJECT and RELATIVE-OID
            // as unsupported.
            if ((is("OBJECT") && is_at(1, "IDENTIFIER")) || is("RELATIVE-OID")) {
                // an object identifier value: read and left out of the model (no type holds one)
                i_ += is("OBJECT") ? 2 : 1;
                expect("::=");
                if (is("{"))
                    skip_balanced();
                else
                    value();
                a.k = Assignment::K::object;
                return a;
            }
            a.k = Assignment::K::value;
            a.type = type();
            expect("::=");
            // A braced value can mean different things for different types, so its position is
            // kept and `value` stays unset; any other value is parsed at once.
            if (is("{")) {
                a.body = i_;
                skip_balanced();
            } else {
                a.value = value();
            }
            return a;
        }
        fail_expected("an assignment or END");
    }

    void params(Assignment &a) {
        expect("{");
        do {
            TypePtr governor;
            // One token followed by "," or "}" is a bare parameter name and gets a null governor.
            // In `{T, INTEGER:max}` the first entry is (null, T) and the second is (INTEGER, max).
            if (is_at(1, ",") || is_at(1, "}")) {
                if (cur().kind != Tok::upper && cur().kind != Tok::lower) fail_expected("a parameter name");
                a.params.emplace_back(nullptr, t_[i_++].text);
                // In a do-while loop, continue jumps to the condition, so accept(",") still runs
                // and consumes the comma. The other list loops here depend on this too.
                continue;
            }
            governor = type();
            expect(":");
            if (cur().kind != Tok::upper && cur().kind != Tok::lower) fail_expected("a parameter name");
            a.params.emplace_back(governor, t_[i_++].text);
        } while (accept(","));
        expect("}");
    }

    void class_body(Assignment &a) {
        expect("{");
        do {
            if (cur().kind != Tok::field) fail_expected("a field name (&name)");
            ClassField f;
            f.name = t_[i_++].text;
            // The letter after '&' tells the sort of field: `&Type` names a type, `&id` a value.
            const bool upper = f.name.size() > 1 && std::isupper(static_cast<unsigned char>(f.name[1])) != 0;
            // Without a type after the name, the case of the name decides, so `&Type OPTIONAL` is
            // a type field. In `&id INTEGER UNIQUE` a type follows and is stored in the field.
            if (is(",") || is("}") || is("OPTIONAL") || is("DEFAULT")) {
                f.type_field = upper;
            } else if (cur().kind == Tok::field) {
                ++i_;  // a value of a variable type (&value &Type)
            } else {
                f.type = type();
            }
            accept("UNIQUE");
            // The branch is empty because OPTIONAL has only to be consumed; a default is likewise
            // read past and not stored.
            if (accept("OPTIONAL")) {
            } else if (accept("DEFAULT")) {
                if (is("{"))
                    skip_balanced();
                else if (f.type_field)
                    type();
                else
                    value();
            }
            a.fields.push_back(std::move(f));
        } while (accept(","));
        expect("}");
        if (accept("WITH")) {
            expect("SYNTAX");
            if (!is("{")) fail_expected("'{'");
            skip_balanced();
        }
    }

    // --- types ---
    TypePtr type() {
        const Depth depth(*this);
        // Together with `last` this marks the half-open token range [first, last) of the type,
        // including a leading tag.
        const std::size_t start = i_;
        if (is("[")) {
            TagNode tag;
            tag.pos = pos();
            ++i_;
            if (accept("UNIVERSAL"))
                tag.cls = TagClass::universal;
            else if (accept("APPLICATION"))
                tag.cls = TagClass::application;
            else if (accept("PRIVATE"))
                tag.cls = TagClass::private_;
            if (cur().kind == Tok::number || cur().kind == Tok::lower)
                tag.number = value();
            else
                fail_expected("a tag number");
            expect("]");
            if (!accept("IMPLICIT")) accept("EXPLICIT");
            // Recursion handles stacked tags: for `[1] [2] INTEGER` the inner call returns the
            // node tagged 2, and the assignment below replaces that with 1. The inner call has
            // already set `last`, so just `first` has to move back.
            TypePtr inner = type();
            inner->tag = tag;  // the outermost tag is the one that shows in the context
            inner->first = start;
            return inner;
        }
        auto t = std::make_shared<TypeNode>();
        t->pos = pos();
        t->first = start;
        builtin_or_reference(*t);
        while (is("(")) t->constraints.push_back(constraint());
        // Set after the trailing constraints, so the range covers them as well.
        t->last = i_;
        return t;
    }

    void builtin_or_reference(TypeNode &t) {
        using K = TypeNode::K;
        const Token &tok = cur();
        if (tok.kind != Tok::upper || kReserved.count(tok.text)) fail_expected("a type");
        const std::string w = tok.text;
        // The built-in character types are plain `upper` words to the lexer, so they must be
        // recognised before the reference branch at the end.
        for (const CharName &c : kCharTypes) {
            if (w == c.name) {
                ++i_;
                t.k = K::char_string;
                t.chars = c.kind;
                return;
            }
        }
        // Without this check a word such as REAL would reach the last branch and pass as a
        // reference to a type of that name.
        for (const char *u : kUnsupported)
            if (w == u) fail(w + (w == "OBJECT" ? " IDENTIFIER" : "") + " is not supported");
        if (accept("BOOLEAN")) {
            t.k = K::boolean;
        } else if (accept("NULL")) {
            t.k = K::null;
        } else if (accept("INTEGER")) {
            t.k = K::integer;
            if (is("{")) named_numbers(t.named);
        } else if (accept("ENUMERATED")) {
            t.k = K::enumerated;
            enumeration(t);
        } else if (accept("BIT")) {
            expect("STRING");
            t.k = K::bit_string;
            if (is("{")) named_numbers(t.named);
        } else if (accept("OCTET")) {
            expect("STRING");
            t.k = K::octet_string;
        } else if (is("SEQUENCE") || is("SET")) {
            const bool seq = is("SEQUENCE");
            ++i_;
            // The brace alone separates a SEQUENCE or SET with components from the list form,
            // which needs OF further on.
            if (is("{")) {
                t.k = seq ? K::sequence : K::set;
                components(t, false);
                return;
            }
            t.k = seq ? K::sequence_of : K::set_of;
            // `SEQUENCE SIZE (1..4) OF T` has no parentheses around SIZE. The element is wrapped
            // by hand into the same shape that constraint() gives for `SEQUENCE (SIZE (1..4)) OF
            // T`, so both spellings yield the same tree.
            if (is("SIZE")) {
                auto c = std::make_shared<ConstraintNode>();
                c->pos = pos();
                c->root.leaf = element();
                t.constraints.push_back(c);
            } else if (is("(")) {
                t.constraints.push_back(constraint());
            }
            expect("OF");
            if (cur().kind == Tok::lower) t.element_name = t_[i_++].text;
            // Constraints written after the element type are taken by this nested call and belong
            // to the element; those before OF belong to the list.
            t.element = type();
        } else if (accept("CHOICE")) {
            t.k = K::choice;
            components(t, true);
        } else {
            // a reference: Type, Module.Type, Class.&field, Type{actual parameters}
            t.k = K::reference;
            t.name = t_[i_++].text;
            // The token after the dot decides: an upper-case word makes the first name a module,
            // while a field name leaves it as the class. `Mod.CLASS.&id` goes through both steps.
            if (is(".") && peek().kind == Tok::upper) {
                ++i_;
                t.module = t.name;
                t.name = t_[i_++].text;
            }
            if (is(".") && peek().kind == Tok::field) {
                t.k = K::class_field;
                // Each round takes one `.&name`, so a path such as `CLASS.&Set.&id` fills `fields`
                // in the order written.
                while (accept(".")) {
                    if (cur().kind != Tok::field) fail_expected("a field name (&name)");
                    t.fields.push_back(t_[i_++].text);
                }
                return;
            }
            if (is("{")) {
                t.parameterized = true;
                ++i_;
                do {
                    ActualParam p;
                    // [first, last) records the tokens of this argument, next to its parsed form.
                    p.first = i_;
                    if (cur().kind == Tok::upper || is("[")) {
                        p.type = type();
                    } else if (is("{")) {
                        // a value in braces, or an object set (kept as an empty value)
                        const std::size_t at = i_;
                        try {
                            // Tried as a value first. If that fails, or if the value is not
                            // followed by "," or "}", the cursor goes back to the brace and the
                            // whole group is skipped.
                            p.value = value();
                            // The empty message is not shown to anyone: this throw serves just to
                            // reach the handler below.
                            if (!is(",") && !is("}")) fail("");
                        } catch (const Error &) {
                            i_ = at;
                            skip_balanced();
                            p.value = std::make_shared<ValueNode>();
                            p.value->k = ValueNode::K::braces;
                        }
                    } else {
                        p.value = value();
                    }
                    p.last = i_;
                    t.args.push_back(std::move(p));
                } while (accept(","));
                expect("}");
            }
        }
    }

    void named_numbers(std::vector<NamedNumberNode> &out) {
        expect("{");
        // At least one entry is required; `{}` fails at expect_lower.
        do {
            NamedNumberNode n;
            n.pos = pos();
            n.name = expect_lower("a name");
            expect("(");
            n.value = signed_value();
            expect(")");
            out.push_back(std::move(n));
        } while (accept(","));
        expect("}");
    }

    ValuePtr signed_value() {
        // Gives a clearer message than value() would for a string or a brace. Upper-case tokens
        // are let through because `Module.name` starts with one.
        if (cur().kind != Tok::number && cur().kind != Tok::lower && !is("-") && cur().kind != Tok::upper)
            fail_expected("a number or a value reference");
        return value();
    }

    void enumeration(TypeNode &t) {
        expect("{");
        int markers = 0;
        do {
            if (is("...")) {
                // The post-increment lets the first marker pass with 0 and refuses the second;
                // afterwards a non-zero count sends items to `additions_named`. `{a, b(5), ...,
                // c}` puts a and b in `named` and c in the additions.
                if (markers++ > 0) fail("an enumeration has one extension marker");
                ++i_;
                t.extensible = true;
                exception_spec();
                continue;
            }
            NamedNumberNode n;
            n.pos = pos();
            n.name = expect_lower("an enumeration item");
            // An item without a number keeps a null `value`, which marks that the number was not
            // written.
            if (accept("(")) {
                n.value = signed_value();
                expect(")");
            }
            (markers ? t.additions_named : t.named).push_back(std::move(n));
        } while (accept(","));
        expect("}");
    }

    void exception_spec() {
        if (!accept("!")) return;
        // Skips the text after '!' up to a ",", ")" or "}" outside inner brackets, and leaves that
        // token for the caller. With no '!' the method does nothing, so it can be called wherever
        // a specification is allowed.
        int depth = 0;
        while (cur().kind != Tok::eof) {
            if (depth == 0 && (is(",") || is(")") || is("}"))) return;
            if (is("(") || is("{")) ++depth;
            if (is(")") || is("}")) --depth;
            ++i_;
        }
    }

    void components(TypeNode &t, bool choice) {
        expect("{");
        if (accept("}")) return;
        // Counts the "..." seen so far and thereby picks the list. `{a, ..., b, [[c, d]], ..., e}`
        // gives root [a], additions [[b], [c, d]] and root2 [e].
        int markers = 0;
        do {
            if (is("...")) {
                if (++markers > 2) fail("a type has at most two extension markers");
                ++i_;
                t.extensible = true;
                exception_spec();
                continue;
            }
            if (is("[[")) {
                if (markers != 1) fail("an addition group '[[' belongs after the extension marker");
                ++i_;
                // Drops an optional version number, as in `[[2: c, d]]`.
                if (cur().kind == Tok::number && is_at(1, ":")) i_ += 2;
                std::vector<ComponentNode> group;
                do group.push_back(component(choice));
                while (accept(","));
                expect("]]");
                t.additions.push_back(std::move(group));
                // addition_group runs parallel to `additions`, so each push to one needs a push to
                // the other. The flag keeps a group of one component apart from a single addition,
                // which is also stored as a vector of one.
                t.addition_group.push_back(true);
                continue;
            }
            ComponentNode c = component(choice);
            if (markers == 0)
                t.root.push_back(std::move(c));
            else if (markers == 1) {
                t.additions.push_back({std::move(c)});
                t.addition_group.push_back(false);
            } else
                t.root2.push_back(std::move(c));
        } while (accept(","));
        expect("}");
    }

    ComponentNode component(bool choice) {
        ComponentNode c;
        c.pos = pos();
        // COMPONENTS is an upper-case token, so it must be tested before expect_lower. In a CHOICE
        // the test is off and the word fails as a name.
        if (!choice && is("COMPONENTS")) {
            ++i_;
            expect("OF");
            c.k = ComponentNode::K::components_of;
            c.type = type();
            return c;
        }
        c.name = expect_lower(choice ? "an alternative name" : "a component name");
        c.type = type();
        // In a CHOICE neither word is read here, so a stray OPTIONAL makes the caller's check for
        // "," or the closing brace fail.
        if (!choice) {
            if (accept("OPTIONAL"))
                c.optional = true;
            else if (accept("DEFAULT"))
                c.default_value = value();
        }
        return c;
    }

    // --- constraints ---
    ConstraintPtr constraint() {
        const Depth depth(*this);
        auto c = std::make_shared<ConstraintNode>();
        c->pos = pos();
        expect("(");
        element_set_specs(*c, ")");
        exception_spec();
        expect(")");
        return c;
    }

    // Reads `root`, `root, ...` or `root, ..., additions`, and leaves `close` unread for the
    // caller. The same method serves "(" constraints and "{" value sets, hence the parameter.
    void element_set_specs(ConstraintNode &c, const char *close) {
        if (is("...")) {
            // an empty root: `( ..., additions )`
            ++i_;
            c.extensible = true;
            auto e = std::make_shared<Element>();
            e->pos = pos();
            c.root.leaf = e;
        } else {
            c.root = unions();
            exception_spec();
            // Without a comma there is no marker, `extensible` is left alone, and the caller
            // checks the closing mark itself.
            if (!accept(",")) return;
            expect("...");
            c.extensible = true;
        }
        exception_spec();
        // The additions are still parsed so that the cursor reaches the closing mark and a syntax
        // error in them is reported.
        if (accept(",")) unions();  // additions: parsed, the root alone counts
        if (!is(close)) fail_expected(std::string("'") + close + "'");
    }

    SetExpr unions() {
        // The three levels give the precedence: EXCEPT binds tightest, then "^", then "|". `1 | 2
        // ^ 3` becomes unite(1, intersect(2, 3)).
        SetExpr first = intersections();
        // A lone operand is returned without a wrapper, so a `unite` node has at least two kids;
        // intersections() does the same.
        if (!is("|") && !is("UNION")) return first;
        SetExpr u;
        u.op = SetExpr::Op::unite;
        u.kids.push_back(std::move(first));
        while (accept("|") || accept("UNION")) u.kids.push_back(intersections());
        return u;
    }

    SetExpr intersections() {
        SetExpr first = excepts();
        if (!is("^") && !is("INTERSECTION")) return first;
        SetExpr x;
        x.op = SetExpr::Op::intersect;
        x.kids.push_back(std::move(first));
        while (accept("^") || accept("INTERSECTION")) x.kids.push_back(excepts());
        return x;
    }

    SetExpr excepts() {
        SetExpr e;
        if (accept("ALL")) {
            expect("EXCEPT");
            // The excluded element is parsed to move the cursor and then dropped.
            element();
            e.leaf = std::make_shared<Element>();  // everything but some values: no bound
            return e;
        }
        e.leaf = element();
        if (!accept("EXCEPT")) return e;
        SetExpr x;
        // The order of the kids matters: the first is the base set, the second what is taken out
        // of it.
        x.op = SetExpr::Op::except;
        x.kids.push_back(std::move(e));
        SetExpr rhs;
        rhs.leaf = element();
        x.kids.push_back(std::move(rhs));
        return x;
    }

    std::shared_ptr<Element> element() {
        using K = Element::K;
        auto e = std::make_shared<Element>();
        e->pos = pos();
        // The order of these tests matters: keywords that open a special form come first, since
        // most of them are `upper` tokens and would otherwise be read as a contained subtype
        // further down.
        if (is("(")) {
            e->k = K::nested;
            e->inner = constraint();
        } else if (accept("SIZE")) {
            e->k = K::size;
            if (!is("(")) fail_expected("'(' after SIZE");
            e->inner = constraint();
        } else if (accept("FROM")) {
            e->k = K::from;
            if (!is("(")) fail_expected("'(' after FROM");
            e->inner = constraint();
        } else if (accept("WITH")) {
            // The kinds marked `invisible` are read to the end so that parsing can go on, but
            // their content is not kept in the element.
            e->k = K::invisible;
            if (accept("COMPONENT")) {
                if (!is("(")) fail_expected("'('");
                skip_balanced();
            } else {
                expect("COMPONENTS");
                if (!is("{")) fail_expected("'{'");
                skip_balanced();
            }
        } else if (accept("CONSTRAINED")) {
            e->k = K::invisible;
            expect("BY");
            if (!is("{")) fail_expected("'{'");
            skip_balanced();
        } else if (accept("PATTERN")) {
            e->k = K::invisible;
            value();
        } else if (accept("CONTAINING")) {
            e->k = K::invisible;
            type();
            if (accept("ENCODED")) {
                expect("BY");
                value();
            }
        } else if (is("ENCODED")) {
            ++i_;
            expect("BY");
            e->k = K::invisible;
            value();
        } else if (is("{")) {
            // a table constraint {Set} or {Set}{@field}, or a value in braces: not PER-visible
            e->k = K::invisible;
            skip_balanced();
            if (is("{")) skip_balanced();
        } else if (accept("INCLUDES") ||
                   (cur().kind == Tok::upper && !is("MIN") && !is("MAX") && !is("TRUE") && !is("FALSE") &&
                    !is("NULL") && !(is_at(1, ".") && peek(2).kind == Tok::lower))) {
            // a contained subtype, with or without INCLUDES
            e->k = K::subtype;
            e->type = type();
        } else {
            // a value or a range
            if (accept("MIN"))
                e->lo_min = true;
            else
                e->lo = value();
            // A "<" next to the dots leaves the end point out: `0<..<10` sets both lo_open and
            // hi_open and so means 1 to 9 for integers.
            if (accept("<")) e->lo_open = true;
            if (accept("..")) {
                e->k = K::range;
                if (accept("<")) e->hi_open = true;
                if (accept("MAX"))
                    e->hi_max = true;
                else
                    e->hi = value();
            } else {
                // MIN, or a value followed by "<", has a meaning just as the lower end of a range,
                // so the dots are required then.
                if (e->lo_min || e->lo_open) fail_expected("'..'");
                e->k = K::value;
                // For a single value `v` and `lo` point to the same node, so a change through one
                // would show in the other.
                e->v = e->lo;
            }
        }
        return e;
    }

    // --- values ---
    ValuePtr value() {
        const Depth depth(*this);
        using K = ValueNode::K;
        auto v = std::make_shared<ValueNode>();
        v->pos = pos();
        // Refers to the token itself, not to the cursor, so `t` still names the first token after
        // accept has moved on; the comparison with TRUE below relies on that.
        const Token &t = cur();
        if (accept("TRUE") || accept("FALSE")) {
            v->k = K::boolean;
            v->boolean = t.text == "TRUE";
        } else if (accept("NULL")) {
            v->k = K::null;
        } else if (is("-")) {
            ++i_;
            // The lexer returns the sign and the digits as separate tokens, and a minus is taken
            // only before a literal number, not before a reference.
            if (cur().kind != Tok::number) fail_expected("a number after '-'");
            v->k = K::number;
            v->num = -cur().num;
            ++i_;
        } else if (t.kind == Tok::number) {
            v->k = K::number;
            v->num = t.num;
            ++i_;
            // `1.5` arrives as number, ".", number and is refused. The range `1..5` does not get
            // caught, because ".." is a token of its own.
            if (is(".") && peek().kind == Tok::number) fail("real numbers are not supported");
        } else if (t.kind == Tok::cstring) {
            v->k = K::cstring;
            v->text = t.text;
            ++i_;
        } else if (t.kind == Tok::bstring || t.kind == Tok::hstring) {
            v->k = t.kind == Tok::bstring ? K::bstring : K::hstring;
            v->text = t.text;
            ++i_;
        } else if (t.kind == Tok::lower) {
            v->name = t.text;
            ++i_;
            // What follows the name decides: `name : v` is a choice value, `name(3)` a named
            // number, and anything else a plain reference. An enumeration item and a value
            // reference look alike here.
            if (accept(":")) {
                v->k = K::choice;
                v->inner = value();
            } else if (is("(")) {
                // name(number) inside an object identifier
                ++i_;
                v->k = K::named;
                v->inner = value();
                expect(")");
            } else {
                v->k = K::ref;
            }
        } else if (t.kind == Tok::upper && !kReserved.count(t.text) &&
                   (is_at(1, ":") || (is_at(1, ".") && peek(2).kind == Tok::upper && is_at(3, ":")))) {
            // a value of an open type: Type : value
            v->k = K::typed;
            // Parsing the type can consume several tokens, so the look-ahead above has already
            // made sure that a ":" follows the name.
            v->type = type();
            expect(":");
            v->inner = value();
        } else if (t.kind == Tok::upper && is_at(1, ".") && peek(2).kind == Tok::lower) {
            v->k = K::ref;
            v->module = t.text;
            // Must be read before the cursor moves, as peek counts from i_. The three tokens
            // skipped are the module, the dot and the name.
            v->name = peek(2).text;
            i_ += 3;
        } else if (is("{")) {
            v->k = K::braces;
            ++i_;
            if (!accept("}")) {
                do {
                    // Commas separate the groups, and values standing side by side share one. `{a
                    // 1, b 2}` gives [[a, 1], [b, 2]] and `{1, 2}` gives [[1], [2]], so the tree
                    // holds braces of any type without knowing the type.
                    std::vector<ValuePtr> group;
                    while (!is(",") && !is("}")) {
                        if (cur().kind == Tok::eof) fail_expected("'}'");
                        group.push_back(value());
                    }
                    // Refuses an empty place between commas, as in `{1, , 2}`, and a trailing
                    // comma. `{}` was handled above and leaves `groups` empty.
                    if (group.empty()) fail_expected("a value");
                    v->groups.push_back(std::move(group));
                } while (accept(","));
                expect("}");
            }
        } else {
            fail_expected("a value");
        }
        return v;
    }

    std::string file_;
    // Must stay declared before t_: members are initialised in the order of declaration, and t_ is
    // bound to *toks_.
    std::shared_ptr<const std::vector<Token>> toks_;
    const std::vector<Token> &t_;
    std::size_t i_;
    // Starts at 0 for each Parser, so a value parsed later from a stored index has the full
    // nesting limit to itself.
    int depth_ = 0;

    // Bounds the nesting of types, constraints and values (the parser's own stack).
    struct Depth {
        Parser &p;
        explicit Depth(Parser &parser) : p(parser) {
            // type(), constraint() and value() each hold one Depth while they run, and the count
            // is shared: `((1))` reaches 3, two constraints and one value.
            if (++p.depth_ > 200) p.fail("the text nests too deeply");
        }
        ~Depth() { --p.depth_; }
        Depth(const Depth &) = delete;
        Depth &operator=(const Depth &) = delete;
    };
};

}  // namespace

std::vector<ModuleNode> parse_file(const std::string &file, const std::string &text) {
    // The whole text is tokenized before parsing starts, so a bad character near the end is
    // reported ahead of a syntax error near the top.
    auto toks = std::make_shared<const std::vector<Token>>(tokenize(file, text));
    return Parser(file, toks).file();
}

// `at` is an index into m.tokens, such as Assignment::body, not a position in the text. Each call
// builds a new tree, and its errors carry the file name and the original line and column.
ValuePtr parse_value_at(const ModuleNode &m, std::size_t at) { return Parser(m.file, m.tokens, at).value_only(); }

// `at` must be the index of the opening "{", which value_set() consumes itself.
ConstraintPtr parse_value_set_at(const ModuleNode &m, std::size_t at) {
    return Parser(m.file, m.tokens, at).value_set();
}

}  // namespace asn1gen::front
