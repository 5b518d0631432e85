// resolver.cpp - see resolver.hpp.
#include "front/resolver.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "front/constraints.hpp"
#include "front/parser.hpp"

namespace asn1gen::front {

namespace {

// Turns the parsed modules into the model's types and values. A first pass indexes names and
// checks imports; then each assignment without parameters is built, and the references it meets
// are resolved on demand through memo maps, so order in the source does not matter. Types and
// values are named by index into the model's vectors, which may move whenever one is added, so
// builders work on a local Type and store it back. An id is registered before its type is built,
// which is what lets recursive types close. Faults in assignments are collected and their
// dependents skipped; the module lists are written only when none was found.
struct Env;

// Where a node is read: its module, and the actual parameters in force (inside an instance).
struct Ctx {
    // Names without a module prefix are looked up here once the parameters in `env` have been
    // tried.
    const ModuleNode *mod = nullptr;
    // Null outside a parameterized type; points into Resolver::envs_, whose elements stay in
    // place.
    const Env *env = nullptr;
};

// What one dummy parameter stands for. A type parameter has `type` set, a value parameter `value`;
// users test the one they need and report the other case as an error.
struct Binding {
    TypePtr type;
    ValuePtr value;
    // The tokens of the actual parameter, which render() spells out to tell one instance from
    // another.
    const ActualParam *arg = nullptr;
    // Names inside the actual parameter are looked up with this context, not with that of the
    // parameterized definition that uses the dummy.
    Ctx ctx;  // where the actual parameter was written
};

// The parameters of one instance, keyed by the dummy's name in the definition.
struct Env {
    std::map<std::string, Binding> b;
};

// The outcome of a name lookup: either an assignment `a` with the module `mod` that defines it, or
// a parameter `b` with the other two null. All three null means that nothing was found;
// find_in_module can return that, lookup() throws instead.
struct Target {
    const ModuleNode *mod = nullptr;
    const Assignment *a = nullptr;
    const Binding *b = nullptr;
};

// What the constraint being read applies to: whole numbers (an INTEGER, or the sizes inside
// SIZE), something with a size, a known-multiplier string, a UTF8String (SIZE and FROM read,
// FROM without effect), the characters inside FROM, or anything else.
// Thrown where an assignment depends on one whose fault is already reported.
struct Silent {};

// Selects which part of an Effect an element of a constraint may fill. SIZE re-enters the
// evaluation as `integer` and FROM as `chars`, so the same code reads their inner constraints.
enum class Mode { integer, sized, chars_string, utf8, chars, other };

// The kind and universal tag number of each built-in type (a character string's tag is its
// character kind's, kCharTags; a CHOICE has none).
struct Builtin {
    TypeNode::K syntax;
    Kind kind;
    std::uint64_t tag;
};
// References and class fields have no row, since build() deals with them before it scans the
// table. The 0 of a character string is replaced from kCharTags, and a CHOICE has its tag cleared
// after the scan.
constexpr Builtin kBuiltins[] = {
    {TypeNode::K::boolean, Kind::boolean, 1},
    {TypeNode::K::null, Kind::null, 5},
    {TypeNode::K::integer, Kind::integer, 2},
    {TypeNode::K::enumerated, Kind::enumerated, 10},
    {TypeNode::K::bit_string, Kind::bit_string, 3},
    {TypeNode::K::octet_string, Kind::octet_string, 4},
    {TypeNode::K::char_string, Kind::char_string, 0},
    {TypeNode::K::sequence, Kind::sequence, 16},
    {TypeNode::K::set, Kind::set, 17},
    {TypeNode::K::sequence_of, Kind::sequence_of, 16},
    {TypeNode::K::set_of, Kind::set_of, 17},
    {TypeNode::K::choice, Kind::choice, 0},
};
// By CharKind: IA5String, VisibleString, NumericString, PrintableString, UTF8String, BMPString,
// UniversalString.
constexpr std::uint64_t kCharTags[] = {22, 26, 18, 19, 12, 30, 28};

// The order of the TagClass enumerators is the sort order of tags, so reordering that enum changes
// the order of SET components and CHOICE alternatives.
int class_rank(TagClass c) { return static_cast<int>(c); }
// Class first, then number: a tag of a lower class goes first however large its number.
bool tag_less(const Tag &a, const Tag &b) {
    if (class_rank(a.cls) != class_rank(b.cls)) return class_rank(a.cls) < class_rank(b.cls);
    return a.number < b.number;
}

// UTF-8 to character codes; false on a malformed sequence.
bool decode_utf8(const std::string &s, std::vector<std::uint32_t> &out) {
    // There is no step in the loop header because the advance depends on how many bytes the
    // character took.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Counts the continuation bytes announced by the lead byte: 0xxxxxxx has 0, 110xxxxx 1,
        // 1110xxxx 2, 11110xxx 3. Anything else, a stray continuation byte included, gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last continuation byte must lie inside the string. A lead byte that needs one more
        // byte at index 1 of a 2-byte string gives 1 + 1 >= 2 and fails; for a single byte the
        // limit is raised by one, so the test passes.
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
        // Keeps the payload bits of the lead byte. For C3 A9 that is 3, and the loop then gives (3
        // << 6) | 0x29 = 0xE9.
        std::uint32_t v = n == 0 ? c : n == 1 ? (c & 0x1Fu) : n == 2 ? (c & 0x0Fu) : (c & 0x07u);
        for (int k = 1; k <= n; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) return false;
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            v = (v << 6) | (d & 0x3Fu);
        }
        // Characters are appended to what `out` already holds; char_list_item relies on this to
        // join several pieces. After a failure the characters read so far remain in `out`.
        out.push_back(v);
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// At most this many faults are reported by one run.
constexpr std::size_t kMaxErrors = 20;

// One instance serves one call of resolve(). Its memo maps are keyed by the addresses of nodes in
// the parsed modules, and complete_ and tag_known_ run parallel to the model's types.
class Resolver {
public:
    Resolver(const std::vector<ModuleNode> &mods, Model &model) : mods_(mods), m_(model) {}

    const std::vector<Error> &errors() const { return errors_; }

    // Works in phases that depend on each other: index names, check imports, build assignments,
    // fill postponed renames, list the results by module. A fault in the indexing, the imports or
    // the renames is thrown out of run(); only those met while building assignments are gathered
    // in errors_.
    void run() {
        // All modules are indexed before an import is followed, since an import may name a module
        // that comes later in the input.
        for (const ModuleNode &mod : mods_) {
            for (const ModuleNode *o : modules_in_order_)
                if (o->name == mod.name)
                    throw Error(loc(mod, mod.pos),
                                "module " + mod.name + " is defined twice (also in " + o->file + ")");
            // Pushed after the search above, so a module is compared with the earlier ones and not
            // with itself.
            modules_in_order_.push_back(&mod);
            auto &names = symbols_[&mod];
            for (const Assignment &a : mod.assignments) {
                if (names.count(a.name)) throw Error(loc(mod, a.pos), a.name + " is defined twice in " + mod.name);
                names[a.name] = &a;
            }
        }
        // Checking the imports up front reports a missing symbol at the import itself, even when
        // nothing in the module uses it.
        for (const ModuleNode &mod : mods_) {
            for (const Import &imp : mod.imports) {
                const ModuleNode *from = find_module(imp.module);
                if (!from) throw Error(loc(mod, imp.pos), "module " + imp.module + " is not among the inputs");
                for (std::size_t k = 0; k < imp.symbols.size(); ++k) {
                    const Location at = loc(mod, imp.symbol_pos[k]);
                    // Follows imports through further modules, so a symbol that the named module
                    // merely imports is accepted too.
                    const Target t = find_in_module(from, imp.symbols[k], at, 0);
                    if (!t.a) throw Error(at, "module " + imp.module + " does not define " + imp.symbols[k]);
                }
            }
        }
        // every assignment on its own: one fault is reported once, and what depends on it is skipped
        for (const ModuleNode &mod : mods_) {
            const Ctx ctx{&mod, nullptr};
            for (const Assignment &a : mod.assignments) {
                // A parameterized assignment has no type until it is used; instance() builds one
                // for each distinct set of actual parameters.
                if (!a.params.empty()) continue;
                try {
                    // Classes and object sets yield no type in the model. They are consulted only
                    // where a type refers to one of their fields.
                    if ((a.k == Assignment::K::type || a.k == Assignment::K::value_set) && is_class(ctx, *a.type))
                        continue;  // another name of a class, or an object set
                    // Does nothing more when an earlier assignment already referred to this one,
                    // because the id is memoized.
                    if (a.k == Assignment::K::type || a.k == Assignment::K::value_set)
                        assigned_type(ctx, &a, a.pos);
                    else if (a.k == Assignment::K::value && !is_class(ctx, *a.type))
                        value_assignment(ctx, &a);
                } catch (const Error &e) {
                    // Needed besides the bookkeeping in assigned_type and value_assignment:
                    // is_class can throw for an undefined name before either of them is entered.
                    failed_.insert(&a);
                    errors_.push_back(e);
                    // Stops the run with the errors found so far; the model's module list stays
                    // empty.
                    if (errors_.size() >= kMaxErrors) return;
                } catch (const Silent &) {
                    // Reached when the cause was reported elsewhere. If A uses a faulty B, A's
                    // turn records B's error and marks both; at B's own turn assigned_type finds
                    // it in failed_, throws Silent, and nothing is reported twice.
                    failed_.insert(&a);
                }
            }
        }
        // Past this point each pending rename can rely on its base having been built without a
        // fault.
        if (!errors_.empty()) return;
        // Types that renamed a type still under construction have only kind and tag so far; their
        // bases are finished by now.
        for (const TypeId id : pending_) finish_alias(id, 0);
        // the modules, their types in the order written, their value assignments
        for (const ModuleNode &mod : mods_) {
            Module out;
            out.name = mod.name;
            out.oid = mod.oid;
            out.file = mod.file;
            for (const Assignment &a : mod.assignments) {
                if (!a.params.empty()) {
                    // The instances are listed under the module that defines the parameterized
                    // type, not the ones that use it, in the order they were first needed.
                    for (TypeId id : instances_[&a]) out.types.push_back(id);
                    continue;
                }
                // Classes, object sets and plain values have no entry in assigned_, so they add no
                // type here.
                auto it = assigned_.find(&a);
                if (it != assigned_.end()) out.types.push_back(it->second);
                auto v = value_of_.find(&a);
                if (v != value_of_.end()) {
                    ValueAssignment va;
                    va.name = a.name;
                    va.module = mod.name;
                    va.value = v->second;
                    // The type recorded with the value itself, which for an inline governor is the
                    // one made as `name_type`.
                    va.type = m_.values[v->second].type;
                    va.where = loc(mod, a.pos);
                    // The index is taken before the push below, so the current size is the
                    // position the new entry will get.
                    out.value_assignments.push_back(static_cast<std::uint32_t>(m_.value_assignments.size()));
                    m_.value_assignments.push_back(va);
                }
            }
            m_.modules.push_back(std::move(out));
        }
    }

private:
    static Location loc(const ModuleNode &m, Pos p) { return {m.file, p.line, p.column}; }
    static Location loc(const Ctx &c, Pos p) { return loc(*c.mod, p); }

    // --- names ---
    const ModuleNode *find_module(const std::string &name) const {
        // Null when there is none, so that each caller can report it at the place that named the
        // module.
        for (const ModuleNode *m : modules_in_order_)
            if (m->name == name) return m;
        return nullptr;
    }

    // The assignment `name` of module `m`, directly or through its imports.
    Target find_in_module(const ModuleNode *m, const std::string &name, const Location &where, int depth) {
        // Bounds a search in which two modules import the same name from each other and neither
        // defines it.
        if (depth > 32) throw Error(where, "the imports of " + name + " go round in a circle");
        auto &names = symbols_[m];
        auto it = names.find(name);
        // A module's own definition wins over an import of the same name.
        if (it != names.end()) return {m, it->second, nullptr};
        for (const Import &imp : m->imports) {
            const auto sym = std::find(imp.symbols.begin(), imp.symbols.end(), name);
            if (sym == imp.symbols.end()) continue;
            const ModuleNode *from = find_module(imp.module);
            // run() may get here through a module whose own imports it has not checked yet, so the
            // module can still be missing.
            if (!from) throw Error(loc(*m, imp.pos), "module " + imp.module + " is not among the inputs");
            Target t = find_in_module(from, name, where, depth + 1);
            if (!t.a)
                throw Error(loc(*m, imp.symbol_pos[static_cast<std::size_t>(sym - imp.symbols.begin())]),
                            "module " + imp.module + " does not define " + name);
            // The first import that lists the name decides; later imports of the same name are not
            // tried.
            return t;
        }
        // Not an error yet: the caller knows whether an import or a use of the name was at fault
        // and words the message.
        return {};
    }

    // Resolves a name as it is used in a type or value. Parameters in force hide names of the
    // module, but only for a name without a module prefix. The result is never empty: it is a
    // parameter or an assignment, or an Error is thrown.
    Target lookup(const Ctx &ctx, const std::string &module, const std::string &name, Pos pos) {
        if (module.empty() && ctx.env) {
            auto it = ctx.env->b.find(name);
            if (it != ctx.env->b.end()) return {nullptr, nullptr, &it->second};
        }
        const ModuleNode *m = ctx.mod;
        if (!module.empty()) {
            // With a prefix the search starts in that module, and no import of the current module
            // is required.
            m = find_module(module);
            if (!m) throw Error(loc(ctx, pos), "module " + module + " is not among the inputs");
        }
        Target t = find_in_module(m, name, loc(ctx, pos), 0);
        if (!t.a) {
            if (!module.empty()) throw Error(loc(ctx, pos), "module " + module + " does not define " + name);
            throw Error(loc(ctx, pos), name + " is not defined");
        }
        return t;
    }

    // Tells whether a reference leads to an information object class, through any number of
    // renames up to the limit. It builds nothing, so it can be asked before deciding how to treat
    // an assignment. An undefined name makes it throw, through lookup().
    bool is_class(const Ctx &ctx, const TypeNode &n) {
        if (n.k != TypeNode::K::reference || n.parameterized) return false;
        // The two built-in classes are not assignments, so a lookup would not find them.
        if (n.module.empty() && (n.name == "TYPE-IDENTIFIER" || n.name == "ABSTRACT-SYNTAX")) return true;
        const Target t = lookup(ctx, n.module, n.name, n.pos);
        if (t.a && t.a->k == Assignment::K::type && t.a->params.empty()) {
            // `A ::= B` with `B ::= A` ends here with the answer no; the circle is then reported
            // when the types are built and finish_alias cannot fill them.
            if (class_depth_ >= 32) return false;  // names that name each other
            ++class_depth_;
            // Restores the count on each way out, including an exception from a nested lookup.
            struct Leave {
                int &d;
                ~Leave() { --d; }
            } leave{class_depth_};
            // The renamed class is looked up where the rename stands, with no parameters in force.
            return is_class(Ctx{t.mod, nullptr}, *t.a->type);  // `C2 ::= C1`
        }
        // A parameter gives false, as `t.a` is null for it.
        return t.a && t.a->k == Assignment::K::klass;
    }

    // --- types ---
    TypeId new_type() {
        // Adds an empty, unfinished type. The id is its index, so the three vectors must grow
        // together. The push can move all types in memory, so a Type reference held across a call
        // that may create types is no longer valid.
        Type t;
        t.id = static_cast<TypeId>(m_.types.size());
        m_.types.push_back(t);
        complete_.push_back(false);
        tag_known_.push_back(false);
        return t.id;
    }

    // Gives a type whose content is needed now, such as its bounds or components. A type still
    // being built has none to offer, so its use here is reported as a recursion. The reference
    // holds only until the next type is made.
    const Type &complete(TypeId id, const Ctx &ctx, Pos pos) {
        if (!complete_.at(id)) throw Error(loc(ctx, pos), m_.types[id].name + " is defined in terms of itself");
        return m_.types[id];
    }

    // Gives the type of an assignment, building it at its first use. The order of the checks
    // matters: failed_ is asked before assigned_, because the id of a failed type stays in the
    // memo and would otherwise be handed out.
    TypeId assigned_type(const Ctx &ctx, const Assignment *a, Pos use) {
        if (failed_.count(a)) throw Silent{};
        auto it = assigned_.find(a);
        if (it != assigned_.end()) return it->second;
        // The body of an assignment without parameters does not see those of the instance that
        // refers to it.
        const Ctx actx{ctx.mod, nullptr};
        // These checks stand before new_type, so a reference to the wrong sort of assignment
        // leaves no empty type behind.
        if (a->k == Assignment::K::klass) throw Error(loc(ctx, use), a->name + " is a class, not a type");
        if (a->k == Assignment::K::value) throw Error(loc(ctx, use), a->name + " is a value, not a type");
        if (!a->params.empty()) throw Error(loc(ctx, use), a->name + " needs its parameters");
        const TypeId id = new_type();
        // Registered before the build so that recursion ends: in `Tree ::= SEQUENCE { kids
        // SEQUENCE OF Tree }` the inner Tree finds this id instead of building again.
        assigned_[a] = id;
        m_.types[id].name = a->name;
        try {
            if (a->k == Assignment::K::value_set) {
                if (is_class(actx, *a->type)) throw Error(loc(ctx, use), a->name + " is an object set, not a type");
                // `Name Governor ::= { values }` is the governor constrained to those values
                auto n = std::make_shared<TypeNode>(*a->type);
                n->constraints.push_back(parse_value_set_at(*ctx.mod, a->body));
                // build() stores the address of the node in ast_, so the copy must live as long as
                // the resolver.
                value_set_nodes_.push_back(n);
                build(*n, actx, a->name, true, id);
            } else {
                build(*a->type, actx, a->name, true, id);
            }
        } catch (...) {
            // Catches Silent as well as Error, so that a failure passes on to whatever uses this
            // assignment.
            failed_.insert(a);
            throw;
        }
        return id;
    }

    // Where a reference leads to a type made for it here (an actual parameter written as a
    // type of its own, a class field): that type is built as `name` (into `into` when given).
    struct Made {
        // An id already registered under the assigned name; kNoType leaves it to build() or
        // open_type() to make one.
        TypeId into = kNoType;
        // Handed on to the type made, so that it counts as one with a name of its own.
        bool assigned = false;
        // Tells build() that the type is not shared, so a tag or constraint may be put on it
        // without changing what others refer to.
        bool fresh = false;  // set when the type was made here
    };

    // Fills a type that renames one that was still being built when it was met.
    void finish_alias(TypeId id, int depth) {
        // May have been filled already as the base of another pending type.
        if (complete_[id]) return;
        const TypeId base = m_.types[id].alias_of;
        // The base can itself be a pending rename and must be filled first. The depth limit ends a
        // circle such as `A ::= B`, `B ::= A`, which then fails the next check.
        if (!complete_[base] && depth < 64) finish_alias(base, depth + 1);
        if (!complete_[base]) throw Error(m_.types[id].where, m_.types[id].name + " is defined in terms of itself");
        // Name, place and tag belong to the rename; components, bounds and the rest come from the
        // base. No constraint is lost, because build() postpones only renames without a visible
        // one.
        const Type own = m_.types[id];
        Type t = m_.types[base];
        t.id = own.id;
        t.name = own.name;
        t.module = own.module;
        t.assigned = own.assigned;
        t.alias_of = base;
        t.where = own.where;
        // The tag chosen when the rename was met: its written one, or a copy of the base's.
        t.tag = own.tag;
        m_.types[id] = t;
        complete_[id] = true;
    }

    // The type a reference names (an assignment, an instance, an actual parameter, a class field).
    TypeId reference(const TypeNode &n, const Ctx &ctx, const std::string &name, Made *made = nullptr) {
        // Returns the id a reference leads to. An ordinary assignment gives its shared type; an
        // actual parameter or class field written inline gives a new type called `name`, and
        // `made` then reports it as fresh so that the caller may alter it.
        if (n.k == TypeNode::K::class_field) return class_field(n, ctx, name, made);
        if (n.module.empty() && (n.name == "TYPE-IDENTIFIER" || n.name == "ABSTRACT-SYNTAX"))
            throw Error(loc(ctx, n.pos), n.name + " is a class, not a type");
        const Target t = lookup(ctx, n.module, n.name, n.pos);
        if (t.b) {
            if (n.parameterized) throw Error(loc(ctx, n.pos), n.name + " is a parameter and takes no parameters");
            if (!t.b->type) throw Error(loc(ctx, n.pos), n.name + " is a value parameter, not a type");
            const TypeNode &actual = *t.b->type;
            // An actual parameter that is just a name leads to the named type itself, so
            // `Box{Foo}` refers to Foo and not to a copy. A tag or constraint on it calls for a
            // type of its own.
            if (actual.k == TypeNode::K::reference && actual.constraints.empty() && !actual.tag)
                return reference(actual, t.b->ctx, name, made);
            return make(actual, t.b->ctx, name, made);
        }
        // The definition is read in its own module, without the parameters of the place that
        // refers to it.
        const Ctx tctx{t.mod, nullptr};
        if (n.parameterized) {
            if (t.a->params.empty()) throw Error(loc(ctx, n.pos), n.name + " takes no parameters");
            return instance(n, ctx, tctx, t.a);
        }
        // May return a type that is still being built; callers that need its content go through
        // complete().
        return assigned_type(tctx, t.a, n.pos);
    }

    // Builds a type written inline in a parameter or class field. Without `made` the caller cannot
    // take over the type's name or id, so it becomes a new, unassigned type.
    TypeId make(const TypeNode &n, const Ctx &ctx, const std::string &name, Made *made) {
        if (!made) return build(n, ctx, name, false);
        made->fresh = true;
        return build(n, ctx, name, made->assigned, made->into);
    }

    // Resolves `CLASS.&field` to a type. A type field, whose type is open, becomes an open type; a
    // field of a fixed type gives that type, with the same choice between sharing and building as
    // for parameters in reference().
    TypeId class_field(const TypeNode &n, const Ctx &ctx, const std::string &name, Made *made) {
        if (n.fields.size() != 1) throw Error(loc(ctx, n.pos), "a field of a field of a class is not supported");
        const std::string &f = n.fields[0];
        if (n.module.empty() && (n.name == "TYPE-IDENTIFIER" || n.name == "ABSTRACT-SYNTAX")) {
            if (f == "&Type") return open_type(ctx, n, name, made);
            throw Error(loc(ctx, n.pos), n.name + "." + f + " is not supported");
        }
        const Target t = lookup(ctx, n.module, n.name, n.pos);
        if (t.a && t.a->k == Assignment::K::type && t.a->params.empty() && is_class(Ctx{t.mod, nullptr}, *t.a->type)) {
            // another name of a class: its fields are those of the class it names
            TypeNode target = *t.a->type;
            // The copy keeps the name the alias points at and takes over the field asked for, then
            // the search repeats in the module of the alias. This goes on until a real class or a
            // built-in one is reached.
            target.fields = n.fields;
            target.k = TypeNode::K::class_field;
            target.pos = n.pos;
            return class_field(target, Ctx{t.mod, nullptr}, name, made);
        }
        if (!t.a || t.a->k != Assignment::K::klass) throw Error(loc(ctx, n.pos), n.name + " is not a class");
        for (const ClassField &cf : t.a->fields) {
            if (cf.name != f) continue;
            if (cf.type_field) return open_type(ctx, n, name, made);
            if (!cf.type)
                throw Error(loc(ctx, n.pos), "the field " + f + " of " + n.name + " is not supported as a type");
            const Ctx cctx{t.mod, nullptr};
            // A bare name shares the named type; anything with a tag or constraint is built for
            // this use.
            if (cf.type->k == TypeNode::K::reference && cf.type->constraints.empty() && !cf.type->tag)
                return reference(*cf.type, cctx, name, made);
            return make(*cf.type, cctx, name, made);
        }
        throw Error(loc(ctx, n.pos), "class " + n.name + " has no field " + f);
    }

    // Makes the placeholder for a field whose actual type is not fixed. It has no parts to
    // resolve, so it is complete at once, and like an untagged CHOICE it has no tag of its own.
    TypeId open_type(const Ctx &ctx, const TypeNode &n, const std::string &name, Made *made) {
        const TypeId id = made && made->into != kNoType ? made->into : new_type();
        if (made) made->fresh = true;
        // Taken after new_type, which could have moved the element.
        Type &t = m_.types[id];
        t.id = id;
        t.kind = Kind::open_type;
        t.tag = Tag{};
        t.name = name;
        t.module = ctx.mod->name;
        t.assigned = made && made->assigned;
        t.where = loc(ctx, n.pos);
        complete_[id] = true;
        return id;
    }

    // text of an actual parameter, with the parameters in force replaced by theirs
    void render(std::size_t first, std::size_t last, const Ctx &ctx, std::vector<std::string> &out, int depth) {
        // Parameters nested deeper than this add nothing to the text.
        if (depth > 16) return;
        const std::vector<Token> &toks = *ctx.mod->tokens;
        for (std::size_t k = first; k < last && k < toks.size(); ++k) {
            const Token &tk = toks[k];
            // A dummy is replaced by what it stands for. Without this `Inner{T}` used inside two
            // instances of an outer type would give the same key for different types.
            if ((tk.kind == Tok::upper || tk.kind == Tok::lower) && ctx.env) {
                auto it = ctx.env->b.find(tk.text);
                if (it != ctx.env->b.end() && it->second.arg) {
                    // The replacement was written elsewhere, so its own dummies are resolved in
                    // that context.
                    render(it->second.arg->first, it->second.arg->last, it->second.ctx, out, depth + 1);
                    continue;
                }
            }
            // Punctuation is dropped because the text becomes part of a type name. The minus sign
            // is kept as a word so that parameters -1 and 1 stay apart.
            if (tk.kind == Tok::punct) {
                if (tk.text == "-") out.push_back("minus");
                continue;
            }
            std::string w;
            // Makes each word fit for an identifier: `My-Int` becomes `My_Int`.
            for (const char c : tk.text) w += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            if (!w.empty()) out.push_back(w);
        }
    }

    // Gives the type for a parameterized type with the actual parameters of `n`. Equal parameter
    // text leads to the same type; new text gets an Env that binds the dummies and a build of the
    // definition's body under that Env.
    TypeId instance(const TypeNode &n, const Ctx &ctx, const Ctx &def, const Assignment *a) {
        if (n.args.size() != a->params.size())
            throw Error(loc(ctx, n.pos), a->name + " takes " + std::to_string(a->params.size()) + " parameter" +
                                             (a->params.size() == 1 ? "" : "s") + ", given " +
                                             std::to_string(n.args.size()));
        std::vector<std::string> parts;
        for (const ActualParam &p : n.args) render(p.first, p.last, ctx, parts, 0);
        std::string key;
        // For `Pair{My-Int, Other}` the parts are `My_Int` and `Other`, the key `_My_Int_Other`
        // and the type name `Pair_My_Int_Other`.
        for (const std::string &p : parts) key += "_" + p;
        // Asked before the memo, which still holds the id of a failed instance.
        if (failed_instances_.count({a, key})) throw Silent{};
        auto &memo = instance_memo_[a];
        auto it = memo.find(key);
        // Also ends the recursion of a parameterized type that uses itself with the same
        // parameters: its id is in the memo while it is being built.
        if (it != memo.end()) return it->second;
        envs_.emplace_back();
        // The reference and the pointers taken from it stay good while nested instances add more
        // environments, since a deque does not move its elements when it grows at the end.
        Env &env = envs_.back();
        for (std::size_t i = 0; i < n.args.size(); ++i) {
            const auto &[governor, dummy] = a->params[i];
            const ActualParam &p = n.args[i];
            // The notation tells parameters apart by case: a dummy with a small first letter is a
            // value, one with a capital a type or a set.
            const bool value_param = std::islower(static_cast<unsigned char>(dummy[0])) != 0;
            if (value_param && !p.value)
                throw Error(loc(ctx, n.pos), "parameter " + dummy + " of " + a->name + " is a value");
            // A capital dummy with a governor stands for a set and is exempt from this check, as
            // its actual parameter may be written in braces.
            if (!value_param && !governor && !p.type)
                throw Error(loc(ctx, n.pos), "parameter " + dummy + " of " + a->name + " is a type");
            // Braces given for a set of values become a type: the governor constrained to them.
            // When the governor is a class the braces hold objects, and the parameter is bound as
            // it stands.
            if (!value_param && governor && p.value && p.value->k == ValueNode::K::braces &&
                !is_class(Ctx{def.mod, nullptr}, *governor)) {
                // a set of values of the governor: the governor constrained to them
                auto set = std::make_shared<TypeNode>(*governor);
                set->tag.reset();
                set->constraints.push_back(parse_value_set_at(*ctx.mod, p.first));
                value_set_nodes_.push_back(set);
                env.b[dummy] = Binding{set, nullptr, &p, ctx};
                continue;
            }
            // Type and value are bound together as the parser found them; the use of the dummy
            // decides which one is needed.
            env.b[dummy] = Binding{p.type, p.value, &p, ctx};
        }
        std::string name = a->name + key;
        // Different definitions can produce the same text, for instance a `Box` in each of two
        // modules used with the same parameter. The second one is then called `Box_Foo_2`.
        for (int k = 2; taken_instance_names_.count(name); ++k) name = a->name + key + "_" + std::to_string(k);
        taken_instance_names_.insert(name);
        const TypeId id = new_type();
        // Entered before the build, for the same reason as in assigned_type.
        memo[key] = id;
        instances_[a].push_back(id);
        if (a->k != Assignment::K::type) throw Error(loc(ctx, n.pos), a->name + " is not a parameterized type");
        try {
            // The body is read in the defining module with the new Env; the actual parameters keep
            // their own contexts inside the bindings.
            build(*a->type, Ctx{def.mod, &env}, name, true, id);
        } catch (...) {
            failed_instances_.insert({a, key});
            throw;
        }
        return id;
    }

    // Judges by syntax alone, without evaluating anything, so build() can ask it about a type
    // whose base is unfinished. An extension marker makes even such a constraint count as visible.
    static bool syntactically_invisible(const ConstraintNode &c) {
        return c.root.op == SetExpr::Op::leaf && c.root.leaf && c.root.leaf->k == Element::K::invisible &&
               !c.extensible;
    }

    // The number goes through int_value because it may be a reference to an INTEGER value or a
    // parameter.
    Tag written_tag(const TagNode &tn, const Ctx &ctx) {
        Tag t;
        t.present = true;
        t.cls = tn.cls;
        const Int v = int_value(*tn.number, ctx);
        if (v < 0 || v > static_cast<Int>(0xFFFFFFFFu))
            throw Error(loc(ctx, tn.pos), "a tag number must be 0..4294967295");
        t.number = static_cast<std::uint64_t>(v);
        return t;
    }

    // Builds the type of `n` (into `into`, or a new type), or, for a plain reference that is
    // not assigned a name of its own, returns the type referred to.
    TypeId build(const TypeNode &n, const Ctx &ctx, const std::string &name, bool assigned, TypeId into = kNoType,
                 bool tag_in_context = false) {
        using K = TypeNode::K;
        // The counter is shared with value_unchecked, since types and values can nest in each
        // other through defaults and open types.
        if (++depth_ > 400) throw Error(loc(ctx, n.pos), "the types nest too deeply");
        struct Leave {
            int &d;
            ~Leave() { --d; }
        } leave{depth_};
        if (n.k == K::reference || n.k == K::class_field) {
            // A plain reference gives the id of the type it names instead of a copy. For a
            // component (`tag_in_context`) a written tag does not prevent that, because
            // component() records the tag on the component: `a [0] Foo` still refers to Foo.
            bool plain = !assigned && (!n.tag || tag_in_context);
            for (const ConstraintPtr &c : n.constraints)
                if (!syntactically_invisible(*c)) plain = false;
            // Passes the id and name on, so that a type made on the way becomes this one directly
            // and needs no renaming step.
            Made made{into, assigned, false};
            const TypeId base = reference(n, ctx, name, &made);
            if (made.fresh) {
                // made for this reference: its own tag and constraints go on it directly
                if (!n.tag && n.constraints.empty()) return base;
                // Changed as a copy and stored back: written_tag and apply may resolve other
                // types, which can move the vector.
                Type t = m_.types[base];
                if (n.tag) t.tag = written_tag(*n.tag, ctx);
                for (const ConstraintPtr &c : n.constraints) apply(t, *c, ctx);
                m_.types[base] = t;
                return base;
            }
            // Only a shared type gets here; it must not be modified, as others refer to it too.
            if (plain) return base;
            // From here on the reference has something of its own (a name, a tag or a constraint)
            // and needs a separate type.
            const TypeId id = into == kNoType ? new_type() : into;
            bool visible = false;
            for (const ConstraintPtr &c : n.constraints) visible = visible || !syntactically_invisible(*c);
            // the new name: the base type under this name, place and tag
            const auto named = [&](Type t) {
                t.id = id;
                t.name = name;
                t.module = ctx.mod->name;
                t.assigned = assigned;
                // Keeps the way back to the base, which finish_alias and COMPONENTS OF follow.
                t.alias_of = base;
                t.where = loc(ctx, n.pos);
                if (n.tag) t.tag = written_tag(*n.tag, ctx);
                return t;
            };
            // With `Tree ::= SEQUENCE { next Link OPTIONAL }` and `Link ::= Tree`, Link meets a
            // Tree that has only kind and tag. It takes those and waits in pending_. A visible
            // constraint cannot wait, as it needs the base's bounds, so that case goes on to
            // complete() and is reported as a recursion.
            if (!complete_.at(base) && !visible) {
                // a new name for a type still being built (a recursion that passes through this
                // name): its kind and tag now, the rest once everything is resolved
                m_.types[id] = named(m_.types[base]);
                // A tag written here is known whatever the base; otherwise the answer is as good
                // as the base's.
                tag_known_[id] = n.tag || tag_known_[base];
                pending_.push_back(id);
                return id;
            }
            Type t = named(complete(base, ctx, n.pos));
            // Each constraint sees the result of the one before, so constraints written one after
            // another narrow step by step.
            for (const ConstraintPtr &c : n.constraints) apply(t, *c, ctx);
            m_.types[id] = t;
            complete_[id] = true;
            return id;
        }
        const TypeId id = into == kNoType ? new_type() : into;
        Type t;
        t.id = id;
        t.name = name;
        t.module = ctx.mod->name;
        t.assigned = assigned;
        t.where = loc(ctx, n.pos);
        t.tag.present = true;
        t.tag.cls = TagClass::universal;
        // Finds kind and universal tag by the syntax of the node.
        for (const Builtin &bt : kBuiltins)
            if (bt.syntax == n.k) t.kind = bt.kind, t.tag.number = bt.tag;
        if (t.kind == Kind::char_string) {
            t.chars = n.chars;
            t.tag.number = kCharTags[static_cast<int>(n.chars)];
        }
        if (t.kind == Kind::choice) t.tag = Tag{};  // a CHOICE has no tag of its own
        // Takes the place of the universal tag. On a CHOICE it gives the type a tag where it had
        // none, so smallest_tag no longer looks at the alternatives.
        if (n.tag) t.tag = written_tag(*n.tag, ctx);
        // visible to references from inside (a recursive type) before its parts are built
        m_.types[id] = t;
        // Lets component() accept a reference to this type while its parts are still being built.
        tag_known_[id] = true;
        switch (n.k) {
            case K::integer:
            case K::bit_string:
                for (const NamedNumberNode &nn : n.named) {
                    for (const NamedNumber &o : t.named_numbers)
                        if (o.name == nn.name) throw Error(loc(ctx, nn.pos), nn.name + " is named twice");
                    // May be a reference to a value defined elsewhere, which is resolved on the
                    // way.
                    const Int v = int_value(*nn.value, ctx);
                    // The limit bounds memory: a value written with named bits reserves octets up
                    // to its highest bit, here at most 16777216 / 8 = 2097152.
                    if (n.k == K::bit_string && (v < 0 || v > 0xFFFFFF))
                        throw Error(loc(ctx, nn.pos), "a named bit must be a bit position 0..16777215");
                    if (v < kI64Min || v > kU64Max)
                        throw Error(loc(ctx, nn.pos), "the value of " + nn.name + " is outside -2^63..2^64-1");
                    t.named_numbers.push_back({nn.name, v});
                }
                break;
            case K::enumerated:
                enumeration(n, ctx, t);
                break;
            case K::sequence:
            case K::set:
            case K::choice:
                components(n, ctx, t);
                break;
            case K::sequence_of:
            case K::set_of:
                // Gets the list type as well, because a SIZE written after the element may have to
                // go on the list.
                t.element = element(n, ctx, name, t);
                t.element_name = n.element_name;
                break;
            default:
                break;
        }
        // Applied after the parts, as a constraint on an INTEGER may use the named numbers
        // gathered above.
        for (const ConstraintPtr &c : n.constraints) apply(t, *c, ctx);
        m_.types[id] = t;
        complete_[id] = true;
        // COMPONENTS OF needs the components as written, not as tagged and sorted, so the node is
        // kept with the context in which to read it again.
        ast_[id] = {&n, ctx};
        // Done after the type is marked complete, since value() refuses an unfinished type and a
        // default may be of a type that contains this one.
        if (n.k == K::sequence || n.k == K::set) resolve_defaults(n, ctx, id);
        return id;
    }

    // The element of a SEQUENCE OF / SET OF. A SIZE written after the element type of a kind
    // without a size (`SEQUENCE OF BOOLEAN (SIZE (1..4))`) is taken as the list's.
    TypeId element(const TypeNode &n, const Ctx &ctx, const std::string &name, Type &list) {
        const TypeNode &e = *n.element;
        auto size_only = [](const ConstraintNode &c) {
            return c.root.op == SetExpr::Op::leaf && c.root.leaf && c.root.leaf->k == Element::K::size;
        };
        // Counts the constraints that stay with the element: only SIZE constraints at the very end
        // are candidates for the list.
        std::size_t keep = e.constraints.size();
        while (keep > 0 && size_only(*e.constraints[keep - 1])) --keep;
        // Nothing to move: the element is built exactly as written.
        if (keep == e.constraints.size()) return build(e, ctx, name + "_item", false);
        auto sizeless = [](TypeNode::K k) {
            using K = TypeNode::K;
            return k == K::boolean || k == K::null || k == K::integer || k == K::enumerated || k == K::sequence ||
                   k == K::set || k == K::choice;
        };
        // `SEQUENCE OF OCTET STRING (SIZE (4))` keeps its SIZE on the octet strings, which have a
        // size themselves; on an element of one of these kinds it could only be meant for the
        // list.
        bool move = sizeless(e.k);
        if (e.k == TypeNode::K::class_field) move = false;
        if (e.k == TypeNode::K::reference) {
            // the kind of what the name leads to, without making a type for it
            const TypeNode *r = &e;
            Ctx rc = ctx;
            // Steps only through type parameters; an ordinary name ends the loop and is resolved
            // below. The hop limit guards against bindings that lead in a circle.
            for (int hops = 0; hops < 32 && r->k == TypeNode::K::reference && !r->parameterized; ++hops) {
                const Target tg = lookup(rc, r->module, r->name, r->pos);
                if (!tg.b || !tg.b->type) break;
                rc = tg.b->ctx;
                r = tg.b->type.get();
            }
            if (r->k != TypeNode::K::reference) {
                move = sizeless(r->k);
            } else {
                // Only the kind is read, which a built-in type has as soon as its build begins, so
                // the element may be a type that is still under construction.
                const TypeId base = reference(*r, rc, name + "_item");
                const Kind k = m_.types[base].kind;
                move = k == Kind::boolean || k == Kind::null || k == Kind::integer || k == Kind::enumerated ||
                       k == Kind::sequence || k == Kind::set || k == Kind::choice;
            }
        }
        if (!move) return build(e, ctx, name + "_item", false);
        // A copy without the moved constraints; the parsed node itself stays as it was, since
        // other instances may read it again.
        auto stripped = std::make_shared<TypeNode>(e);
        stripped->constraints.resize(keep);
        value_set_nodes_.push_back(stripped);
        const TypeId id = build(*stripped, ctx, name + "_item", false);
        // Goes on the caller's unfinished list type. Constraints written on the list itself are
        // applied later by build() and narrow the result further.
        for (std::size_t k = keep; k < e.constraints.size(); ++k) apply(list, *e.constraints[k], ctx);
        return id;
    }

    // Gives the items their values and indexes. The written numbers are collected before any is
    // chosen, because an item without a number must avoid those written after it as well.
    void enumeration(const TypeNode &n, const Ctx &ctx, Type &t) {
        // Shared by root and additions, so no value occurs twice in the whole type.
        std::set<Int> used;
        std::set<std::string> names;
        auto check_name = [&](const NamedNumberNode &nn) {
            if (!names.insert(nn.name).second) throw Error(loc(ctx, nn.pos), nn.name + " is named twice");
        };
        auto fits = [&](Int v, const NamedNumberNode &nn) {
            // The model stores enumeration values as signed 64-bit numbers.
            if (v < INT64_MIN || v > INT64_MAX)
                throw Error(loc(ctx, nn.pos), "the value of " + nn.name + " is too large");
            if (!used.insert(v).second) throw Error(loc(ctx, nn.pos), "the value of " + nn.name + " is used twice");
        };
        // First pass: only the items with a number.
        std::vector<std::pair<Int, std::string>> root;
        for (const NamedNumberNode &nn : n.named) {
            check_name(nn);
            if (nn.value) {
                const Int v = int_value(*nn.value, ctx);
                fits(v, nn);
                root.emplace_back(v, nn.name);
            }
        }
        // items without a number take the smallest unused non-negative values, in order
        Int next = 0;
        std::vector<std::pair<Int, std::string>> all;
        // Second pass. For `{a, b(0), c}` the first pass left 0 in `used`, so `a` gets 1 and `c`
        // gets 2.
        for (const NamedNumberNode &nn : n.named) {
            if (nn.value) {
                for (const auto &r : root)
                    if (r.second == nn.name) all.push_back(r);
                continue;
            }
            while (used.count(next)) ++next;
            used.insert(next);
            all.emplace_back(next, nn.name);
        }
        // Root items are indexed by rising value, not in the order written: in `{a, b(0), c}` the
        // indexes are b 0, a 1, c 2. Values are unique, so names do not affect the order.
        std::stable_sort(all.begin(), all.end());
        for (std::size_t i = 0; i < all.size(); ++i)
            t.root_items.push_back(
                {all[i].second, static_cast<std::int64_t>(all[i].first), static_cast<std::uint32_t>(i)});
        // Low enough that the first addition without a number starts from max(0, last + 1) = 0,
        // and adding 1 to it cannot overflow.
        Int last = INT64_MIN;
        for (std::size_t i = 0; i < n.additions_named.size(); ++i) {
            const NamedNumberNode &nn = n.additions_named[i];
            check_name(nn);
            Int v;
            if (nn.value) {
                v = int_value(*nn.value, ctx);
                // Only additions are compared with each other; the first may lie below the values
                // of the root.
                if (i > 0 && v <= last)
                    throw Error(loc(ctx, nn.pos), "an added item's value must be greater than the one before");
            } else {
                // Starts just above the previous addition and skips what is taken. After a root of
                // `a(0), b(1)` the first addition tries 0 and 1 and gets 2.
                v = std::max<Int>(0, last + 1);
                while (used.count(v)) ++v;
            }
            // Enters the value in `used` and catches a written number that repeats one of the
            // root.
            fits(v, nn);
            last = v;
            // Additions are indexed in the order written, which the rising-value rule keeps equal
            // to the order by value.
            t.addition_items.push_back({nn.name, static_cast<std::int64_t>(v), static_cast<std::uint32_t>(i)});
        }
        t.extensible = n.extensible || ctx.mod->extensibility_implied;
    }

    // A component together with the context to read it in. One copied by COMPONENTS OF comes from
    // another type, perhaps in another module or instance, and its names must be looked up there.
    struct Item {
        const ComponentNode *c;
        Ctx ctx;
        bool copied;  // from COMPONENTS OF
    };

    // the components of `list`, with COMPONENTS OF replaced by the root components it names
    void expand(const std::vector<ComponentNode> &list, const Ctx &ctx, std::vector<Item> &out, bool copied,
                int depth) {
        if (depth > 32)
            throw Error(loc(ctx, list.empty() ? Pos{} : list[0].pos), "COMPONENTS OF goes round in a circle");
        for (const ComponentNode &c : list) {
            if (c.k == ComponentNode::K::named) {
                out.push_back({&c, ctx, copied});
                continue;
            }
            // A renamed type has no entry in ast_, so the alias links are followed until a type
            // with its written components is found.
            TypeId src = reference_for_components(c, ctx);
            while (m_.types[src].alias_of != kNoType && !ast_.count(src)) src = m_.types[src].alias_of;
            auto it = ast_.find(src);
            const Type &st = m_.types[src];
            // Checks kind as well as presence, because other built-in types are in ast_ too.
            if (it == ast_.end() || (st.kind != Kind::sequence && st.kind != Kind::set))
                throw Error(loc(ctx, c.pos), "COMPONENTS OF needs a SEQUENCE or SET type");
            const TypeNode &sn = *it->second.first;
            // Only the two root parts are taken; the extension additions of the source are not
            // copied. The components are read in the source's context, and a COMPONENTS OF among
            // them is expanded in turn.
            expand(sn.root, it->second.second, out, true, depth + 1);
            expand(sn.root2, it->second.second, out, true, depth + 1);
        }
    }

    TypeId reference_for_components(const ComponentNode &c, const Ctx &ctx) {
        if (c.type->k != TypeNode::K::reference) throw Error(loc(ctx, c.pos), "COMPONENTS OF needs a type reference");
        const TypeId id = reference(*c.type, ctx, "");
        // The source must be finished, so `A ::= SEQUENCE { COMPONENTS OF A }` is reported here as
        // a recursion.
        complete(id, ctx, c.pos);
        return id;
    }

    // Resolves one component: its type, its tag, and the tag it sorts by. `automatic` carries the
    // number when the owner uses automatic tagging and then takes precedence over what the type
    // offers.
    Component component(const Item &it, const Type &owner, std::optional<Tag> automatic) {
        const ComponentNode &cn = *it.c;
        Component c;
        c.name = cn.name;
        c.where = loc(it.ctx, cn.pos);
        c.optional = cn.optional;
        // Marks where the types made by the build below begin.
        const std::size_t before = m_.types.size();
        // An inline type is named after its owner, so `body` in `Msg` gives `Msg_body`; a plain
        // reference ignores the name. The last argument leaves the written tag to the component.
        c.type = build(*cn.type, it.ctx, owner.name + "_" + cn.name, false, kNoType, true);
        if (it.copied) {
            // a component copied by COMPONENTS OF: its inline types belong to the new owner
            for (std::size_t k = before; k < m_.types.size(); ++k)
                if (!m_.types[k].assigned) m_.types[k].module = owner.module;
        }
        // Automatic number first, then the tag written on the component, then the tag of its type.
        if (automatic)
            c.tag = *automatic;
        else if (cn.type->tag)
            c.tag = written_tag(*cn.type->tag, it.ctx);
        else {
            // the tag of a type met again while it is being built (a recursion) must be known by now
            if (!complete_[c.type] && !tag_known_[c.type])
                throw Error(c.where, m_.types[c.type].name + " is defined in terms of itself");
            // Not present for an untagged CHOICE or an open type.
            c.tag = m_.types[c.type].tag;
        }
        // an untagged CHOICE sorts by its alternatives' tags, which a recursion has not given yet
        if (!c.tag.present && !complete_[c.type] && m_.types[c.type].kind == Kind::choice)
            throw Error(c.where, m_.types[c.type].name + " is defined in terms of itself");
        // Kept apart from `tag`, since an untagged CHOICE has no tag to encode but still needs a
        // place in the order.
        c.smallest = c.tag.present ? c.tag : smallest_tag(c.type, 0);
        return c;
    }

    // Gives the tag an untagged CHOICE is sorted by: the lowest among its root alternatives, so
    // [1] for alternatives [3] and [1]. An alternative that is itself an untagged CHOICE already
    // carries its own lowest tag in `smallest`. The result is not present when no alternative has
    // one, as for an open type.
    Tag smallest_tag(TypeId id, int depth) {
        const Type &t = m_.types[id];
        if (t.tag.present || depth > 32) return t.tag;
        Tag best;
        for (const Component &c : t.root) {
            const Tag s = c.smallest;
            if (s.present && (!best.present || tag_less(s, best))) best = s;
        }
        return best;
    }

    // Fills the components of a SEQUENCE, SET or CHOICE. COMPONENTS OF is expanded first, because
    // the tagging mode and the automatic numbers depend on the whole list.
    void components(const TypeNode &n, const Ctx &ctx, Type &t) {
        std::vector<Item> root, root2;
        std::vector<std::vector<Item>> adds;
        expand(n.root, ctx, root, false, 0);
        expand(n.root2, ctx, root2, false, 0);
        for (const auto &g : n.additions) {
            adds.emplace_back();
            expand(g, ctx, adds.back(), false, 0);
        }
        // Automatic tagging is given up for the whole type as soon as one component written here
        // has a tag. Copied components do not count, so a tag inside the source of a COMPONENTS OF
        // does not switch it off.
        bool automatic = ctx.mod->tagging == Tagging::automatic;
        auto written = [&](const std::vector<Item> &v) {
            for (const Item &i : v)
                if (!i.copied && i.c->type->tag) automatic = false;
        };
        written(root);
        written(root2);
        for (const auto &g : adds) written(g);
        // One counter runs through both root parts and then the additions. For root `a`, addition
        // `b` and second root `c` the tags are a [0], c [1], b [2].
        std::uint64_t next = 0;
        auto tag_for = [&]() -> std::optional<Tag> {
            if (!automatic) return std::nullopt;
            return Tag{true, TagClass::context, next++};
        };
        std::set<std::string> names;
        // The names must differ across root and additions, copied components included.
        auto named = [&](const Item &i) {
            if (!names.insert(i.c->name).second)
                throw Error(loc(i.ctx, i.c->pos), i.c->name + " is used twice in " + t.name);
        };
        // tags: the root (both parts) first, then the additions
        for (const Item &i : root) named(i), t.root.push_back(component(i, t, tag_for()));
        std::vector<Component> tail;
        for (const Item &i : root2) named(i), tail.push_back(component(i, t, tag_for()));
        for (std::size_t g = 0; g < adds.size(); ++g) {
            Addition a;
            // Says whether the addition was written as a group; `addition_group` runs parallel to
            // `additions`.
            a.group = n.addition_group[g];
            for (const Item &i : adds[g]) named(i), a.components.push_back(component(i, t, tag_for()));
            t.additions.push_back(std::move(a));
        }
        // The second root part follows the first, so the additions are held separately whatever
        // their place in the text.
        t.root.insert(t.root.end(), tail.begin(), tail.end());
        t.extensible = n.extensible || ctx.mod->extensibility_implied;
        if (t.kind == Kind::choice) {
            for (const Component &c : t.root)
                if (c.optional) throw Error(c.where, "a CHOICE alternative cannot be OPTIONAL");
            if (t.root.empty()) throw Error(loc(ctx, n.pos), "a CHOICE needs an alternative");
        }
        if (t.kind == Kind::set || t.kind == Kind::choice) {
            // The root of a SET or CHOICE goes by tag, not in the order written; the additions
            // keep their order. The root of a SEQUENCE is not touched.
            std::stable_sort(t.root.begin(), t.root.end(),
                             [](const Component &a, const Component &b) { return tag_less(a.smallest, b.smallest); });
            // The pointers lead into `t.root` and `t.additions`, so they are taken only after the
            // sort and with no more insertions to come.
            std::vector<const Component *> all;
            for (const Component &c : t.root) all.push_back(&c);
            for (const Addition &a : t.additions)
                for (const Component &c : a.components) all.push_back(&c);
            // Compares each pair once across root and additions. Components without any tag, such
            // as an open type, are left out.
            for (std::size_t i = 0; i < all.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (all[i]->smallest.present && all[j]->smallest.present &&
                        all[i]->smallest.cls == all[j]->smallest.cls &&
                        all[i]->smallest.number == all[j]->smallest.number)
                        throw Error(all[i]->where, all[i]->name + " has the same tag as " + all[j]->name + " in " +
                                                       t.name + " (tags must differ)");
        }
    }

    // Reads the DEFAULT values of a finished SEQUENCE or SET. The lists are expanded again because
    // the model's components keep no link to the nodes that hold the defaults.
    void resolve_defaults(const TypeNode &n, const Ctx &ctx, TypeId id) {
        std::vector<Item> items;
        expand(n.root, ctx, items, false, 0);
        expand(n.root2, ctx, items, false, 0);
        for (const auto &g : n.additions) expand(g, ctx, items, false, 0);
        for (const Item &i : items) {
            if (!i.c->default_value) continue;
            // Looks up by name, since sorting a SET has changed the positions.
            auto find = [&](Type &t) -> Component * {
                for (Component &c : t.root)
                    if (c.name == i.c->name) return &c;
                for (Addition &a : t.additions)
                    for (Component &c : a.components)
                        if (c.name == i.c->name) return &c;
                return nullptr;
            };
            const Component *c = find(m_.types[id]);
            // The id is copied out because `c` points into the model's types, and value() below
            // may build types and move them.
            const TypeId ct = c->type;
            const std::uint32_t v = value(*i.c->default_value, i.ctx, ct, 0);
            // Found anew for that reason; the earlier pointer may no longer be good.
            find(m_.types[id])->default_value = v;
        }
    }

    // --- constraints ---
    static Mode mode_of(const Type &t) {
        switch (t.kind) {
            case Kind::integer:
                return Mode::integer;
            case Kind::bit_string:
            case Kind::octet_string:
            case Kind::sequence_of:
            case Kind::set_of:
                return Mode::sized;
            case Kind::char_string:
                return t.chars == CharKind::utf8 ? Mode::utf8 : Mode::chars_string;
            default:
                return Mode::other;
        }
    }

    // Turns the bounds stored on a type back into the form constraints are computed in, so that a
    // further constraint can be intersected with them. A part without any bound is left as `all`.
    static Effect effect_of(const Type &t) {
        Effect e;
        if (t.kind == Kind::integer && (t.range.lb || t.range.ub || t.range.extensible)) {
            e.value.all = false;
            e.value.lb = t.range.lb;
            e.value.ub = t.range.ub;
            e.value.ext = t.range.extensible;
        }
        // A lower size of 0 with no upper bound and no marker is how an unconstrained size is
        // stored.
        if (t.size.lb != 0 || t.size.ub || t.size.extensible) {
            e.size.all = false;
            e.size.lb = static_cast<Int>(t.size.lb);
            if (t.size.ub) e.size.ub = static_cast<Int>(*t.size.ub);
            e.size.ext = t.size.extensible;
        }
        if (t.alphabet.present) {
            e.alpha.all = false;
            e.alpha.set = t.alphabet.ranges;
        }
        return e;
    }

    // Narrows `t` by one constraint: evaluates it against the bounds so far, intersects, checks
    // the result and stores it. `t` is the caller's copy, not an element of the model, so types
    // resolved while evaluating cannot disturb it.
    void apply(Type &t, const ConstraintNode &c, const Ctx &ctx) {
        if (t.kind == Kind::open_type) return;
        // the type's named numbers may stand for their values in its constraints
        const std::vector<NamedNumber> *outer = named_;
        // Set even when null, so that names belonging to an outer INTEGER are not seen here, and
        // put back at the end because evaluating a constraint can start the build of another type.
        named_ = t.kind == Kind::integer ? &t.named_numbers : nullptr;
        struct Restore {
            const std::vector<NamedNumber> *&p, *v;
            ~Restore() { p = v; }
        } restore{named_, outer};
        const Mode mode = mode_of(t);
        const Effect parent = effect_of(t);
        Effect r = eval(c, mode, parent, ctx);
        if (r.none()) return;  // nothing PER-visible: an earlier extension marker stays
        // `r` alone may be wider than the type it applies to; `INTEGER (0..10) (5..20)` becomes
        // 5..10.
        Effect out = intersect(r, parent);
        // The marker comes from this constraint alone: `INTEGER (0..10, ...) (2..5)` ends as 2..5
        // without extension.
        out.value.ext = !r.value.all && r.value.ext;
        out.size.ext = !r.size.all && r.size.ext;
        // Catches constraints that are each valid but share nothing, such as `(0..5) (7..9)`.
        if (out.value.empty() || out.size.empty() || (!out.alpha.all && out.alpha.set.empty()))
            throw Error(loc(ctx, c.pos), "the constraint leaves no value of " + t.name);
        if (t.kind == Kind::integer && !out.value.all) {
            // A bound that is absent is open and passes.
            if ((out.value.lb && (*out.value.lb < kI64Min || *out.value.lb > kU64Max)) ||
                (out.value.ub && (*out.value.ub < kI64Min || *out.value.ub > kU64Max)))
                throw Error(loc(ctx, c.pos), "a bound of " + t.name + " is outside -2^63..2^64-1");
            t.range.lb = out.value.lb;
            t.range.ub = out.value.ub;
            t.range.extensible = out.value.ext;
        }
        if (mode == Mode::sized || mode == Mode::chars_string || mode == Mode::utf8) {
            if (!out.size.all) {
                const Int lb = out.size.lb ? std::max<Int>(0, *out.size.lb) : 0;
                if (lb > static_cast<Int>(UINT64_MAX) || (out.size.ub && *out.size.ub > static_cast<Int>(UINT64_MAX)))
                    throw Error(loc(ctx, c.pos), "a size must be below 2^64");
                t.size.lb = static_cast<std::uint64_t>(lb);
                t.size.ub.reset();
                if (out.size.ub) t.size.ub = static_cast<std::uint64_t>(*out.size.ub);
                t.size.extensible = out.size.ext;
            } else {
                // No size bound is left to extend, so the marker must not stay set.
                t.size.extensible = false;
            }
        }
        if (mode == Mode::chars_string && !out.alpha.all) {
            t.alphabet.present = true;
            // Characters the string type does not have are dropped from the permitted alphabet; it
            // is an error only if none remains.
            t.alphabet.ranges = intersect(out.alpha, Chars{false, charset(t.chars), false}).set;
            if (t.alphabet.ranges.empty())
                throw Error(loc(ctx, c.pos), "the permitted alphabet of " + t.name + " has no character of its type");
        }
    }

    // Evaluates a whole constraint including its extension marker. The marker is put only on parts
    // that the constraint bounds, as an unbounded part has nothing to extend.
    Effect eval(const ConstraintNode &c, Mode mode, const Effect &parent, const Ctx &ctx) {
        Effect e = eval_set(c.root, mode, parent, ctx);
        if (c.extensible) {
            if (!e.value.all) e.value.ext = true;
            if (!e.size.all) e.size.ext = true;
            if (!e.alpha.all) e.alpha = Chars{};  // an extensible permitted alphabet is not PER-visible
        }
        return e;
    }

    // Walks the set expression and combines the effects of its elements. Each element gets the
    // same `parent`, so MIN and MAX mean the bounds of the constrained type, not those of a
    // neighbouring element.
    Effect eval_set(const SetExpr &s, Mode mode, const Effect &parent, const Ctx &ctx) {
        switch (s.op) {
            case SetExpr::Op::leaf:
                return eval_element(*s.leaf, mode, parent, ctx);
            case SetExpr::Op::except:
                // The excluded part is not evaluated: `(0..10 EXCEPT 5)` has the effect of 0..10.
                return eval_set(s.kids[0], mode, parent, ctx);
            case SetExpr::Op::unite: {
                Effect e = eval_set(s.kids[0], mode, parent, ctx);
                for (std::size_t i = 1; i < s.kids.size(); ++i) e = unite(e, eval_set(s.kids[i], mode, parent, ctx));
                return e;
            }
            case SetExpr::Op::intersect: {
                Effect e = eval_set(s.kids[0], mode, parent, ctx);
                for (std::size_t i = 1; i < s.kids.size(); ++i)
                    e = intersect(e, eval_set(s.kids[i], mode, parent, ctx));
                return e;
            }
        }
        return {};
    }

    std::uint32_t one_char(const ValueNode &v, const Ctx &ctx) {
        std::vector<std::uint32_t> cs;
        // The count is of characters, not bytes, so a single non-ASCII character passes.
        if (v.k != ValueNode::K::cstring || !decode_utf8(v.text, cs) || cs.size() != 1)
            throw Error(loc(ctx, v.pos), "a range of characters needs strings of one character");
        return cs[0];
    }

    // Gives the effect of a single element. The initial Effect bounds nothing, so a case that
    // returns `r` untouched has no influence on the encoding.
    Effect eval_element(const Element &e, Mode mode, const Effect &parent, const Ctx &ctx) {
        using K = Element::K;
        Effect r;
        switch (e.k) {
            case K::invisible:
                return r;
            case K::nested:
                // An extension marker inside the parentheses is handled by eval() at that level.
                return eval(*e.inner, mode, parent, ctx);
            case K::value:
                if (mode == Mode::integer) {
                    const Int v = int_value(*e.v, ctx);
                    // A single number is a range of one, so 5 becomes 5..5.
                    r.value = Range{false, v, v, false};
                } else if (mode == Mode::chars) {
                    std::vector<std::uint32_t> cs;
                    if (e.v->k != ValueNode::K::cstring || !decode_utf8(e.v->text, cs))
                        throw Error(loc(ctx, e.pos), "FROM needs strings of characters");
                    r.alpha.all = false;
                    // A string inside FROM stands for the set of its characters; `"abc"` gives
                    // three ranges of one character, which normalize() puts in order.
                    for (const std::uint32_t ch : cs) r.alpha.set.emplace_back(ch, ch);
                    r.alpha.set = normalize(r.alpha.set);
                }
                return r;  // a single value of another type gives no bound an encoder uses
            case K::range:
                if (mode == Mode::integer) {
                    Range v{false, std::nullopt, std::nullopt, false};
                    // MIN is the lower bound of the constrained type, or open if it has none. An
                    // open end moves inwards by one: with a parent of 0..100, `MIN..<10` gives
                    // 0..9.
                    if (e.lo_min)
                        v.lb = parent.value.all ? std::nullopt : parent.value.lb;
                    else
                        v.lb = int_value(*e.lo, ctx) + (e.lo_open ? 1 : 0);
                    // MAX likewise takes the parent's upper bound.
                    if (e.hi_max)
                        v.ub = parent.value.all ? std::nullopt : parent.value.ub;
                    else
                        v.ub = int_value(*e.hi, ctx) - (e.hi_open ? 1 : 0);
                    if (v.empty())
                        throw Error(loc(ctx, e.pos), "the range is empty (its lower end is above its upper end)");
                    r.value = v;
                    return r;
                }
                if (mode == Mode::chars) {
                    if (e.lo_min || e.hi_max) throw Error(loc(ctx, e.pos), "MIN and MAX need a numeric range");
                    std::uint32_t lo = one_char(*e.lo, ctx), hi = one_char(*e.hi, ctx);
                    // Tested before the ends are moved, because the codes are unsigned: 0 - 1
                    // would wrap to the largest code and make an empty range look huge.
                    // `"a"<..<"c"` is 98..98 and passes.
                    if ((e.lo_open && lo == 0xFFFFFFFFu) || (e.hi_open && hi == 0) ||
                        (e.lo_open ? lo + 1 : lo) > (e.hi_open ? hi - 1 : hi))
                        throw Error(loc(ctx, e.pos), "the range of characters is empty");
                    if (e.lo_open) ++lo;
                    if (e.hi_open) --hi;
                    if (lo > hi) throw Error(loc(ctx, e.pos), "the range of characters is empty");
                    r.alpha.all = false;
                    r.alpha.set = {{lo, hi}};
                    return r;
                }
                // Reached for the modes other than `integer` and `chars`, which have returned
                // above.
                throw Error(loc(ctx, e.pos), "a range of values applies to INTEGER, SIZE and FROM only");
            case K::size: {
                if (mode != Mode::sized && mode != Mode::chars_string && mode != Mode::utf8)
                    throw Error(loc(ctx, e.pos), "SIZE applies to strings and lists only");
                Effect p;
                // The sizes are evaluated as whole numbers with the parent's size in place of its
                // value range, so MIN and MAX inside SIZE mean the size bounds so far.
                p.value = parent.size;
                const Effect in = eval(*e.inner, Mode::integer, p, ctx);
                r.size = in.value;
                // Sizes do not go below 0, so a negative or open lower end becomes 0: `SIZE
                // (MIN..4)` on an unbounded string is 0..4.
                if (!r.size.all && r.size.lb && *r.size.lb < 0) r.size.lb = 0;
                if (!r.size.all && !r.size.lb) r.size.lb = 0;
                return r;
            }
            case K::from: {
                if (mode != Mode::chars_string && mode != Mode::utf8)
                    throw Error(loc(ctx, e.pos), "FROM applies to character strings only");
                // Evaluated for a UTF8String too, so mistakes inside FROM are reported, although
                // the result is then dropped.
                const Effect in = eval(*e.inner, Mode::chars, Effect{}, ctx);
                if (mode == Mode::chars_string) r.alpha = in.alpha;
                return r;
            }
            case K::subtype: {
                if (e.type->k != TypeNode::K::reference)
                    throw Error(loc(ctx, e.pos), "a type used as a constraint must be a type reference");
                // Only a reference is allowed here, so the empty name is not given to an ordinary
                // named type.
                const TypeId id = reference(*e.type, ctx, "");
                // The bounds are needed at once, so a type cannot be constrained by one that is
                // still being built.
                const Type &t = complete(id, ctx, e.pos);
                Effect te = effect_of(t);
                // a type used as a constraint brings its root, not its extension marker
                te.value.ext = false;
                te.size.ext = false;
                if (mode == Mode::chars) {
                    if (t.kind != Kind::char_string)
                        throw Error(loc(ctx, e.pos), t.name + " is not a character string");
                    Effect out;
                    out.alpha.all = false;
                    // Inside FROM a string type stands for its permitted alphabet or, without one,
                    // for all characters of its kind.
                    out.alpha.set = t.alphabet.present ? t.alphabet.ranges : charset(t.chars);
                    return out;
                }
                if (mode == Mode::integer && t.kind != Kind::integer)
                    throw Error(loc(ctx, e.pos), t.name + " is not an INTEGER type");
                return te;
            }
        }
        return r;
    }

    // --- values ---
    Int int_value(const ValueNode &v, const Ctx &ctx, int depth = 0) {
        // Counts the steps through parameters; a value assignment that refers to itself is caught
        // by value_assignment instead.
        if (depth > 200) throw Error(loc(ctx, v.pos), "the values nest too deeply");
        if (v.k == ValueNode::K::number) return v.num;
        if (v.k != ValueNode::K::ref) throw Error(loc(ctx, v.pos), "expected a whole number");
        // While the constraint of an INTEGER is read, its named numbers come before values of the
        // module with the same name. A name with a module prefix cannot be one of them.
        if (named_ && v.module.empty())
            for (const NamedNumber &nn : *named_)
                if (nn.name == v.name) return nn.value;
        const Target t = lookup(ctx, v.module, v.name, v.pos);
        if (t.b) {
            if (!t.b->value) throw Error(loc(ctx, v.pos), v.name + " is a type parameter, not a value");
            // The actual parameter is read in the context it was written in.
            return int_value(*t.b->value, t.b->ctx, depth + 1);
        }
        if (t.a->k != Assignment::K::value) throw Error(loc(ctx, v.pos), v.name + " is not a value");
        const Ctx vctx{t.mod, nullptr};
        // Resolves the value fully, with the checks of its own type, and reuses the result when it
        // is known already.
        const std::uint32_t idx = value_assignment(vctx, t.a);
        const Value &val = m_.values[idx];
        if (val.form != Value::Form::integer) throw Error(loc(ctx, v.pos), v.name + " is not an INTEGER value");
        return val.integer;
    }

    // Gives the index of an assigned value, resolving it at its first use. Here the memo is filled
    // only at the end; in_value_ marks the time between, so a value defined by itself is an error,
    // whereas a type may be recursive.
    std::uint32_t value_assignment(const Ctx &ctx, const Assignment *a) {
        if (failed_.count(a)) throw Silent{};
        auto it = value_of_.find(a);
        if (it != value_of_.end()) return it->second;
        if (in_value_.count(a)) throw Error(loc(ctx, a->pos), "the value " + a->name + " refers to itself");
        if (is_class(ctx, *a->type)) throw Error(loc(ctx, a->pos), a->name + " is an object, not a value");
        in_value_.insert(a);
        TypeId t = kNoType;
        ValuePtr node;
        std::uint32_t idx = 0;
        try {
            // An inline type becomes `name_type`; a plain reference yields the shared type.
            t = build(*a->type, ctx, a->name + "_type", false);
            // A braced body means different things for different types, so the parser leaves it as
            // tokens until it is needed here.
            node = a->value ? a->value : parse_value_at(*ctx.mod, a->body);
            // A value can contain a type, as an open type's does, and ast_ may then point into the
            // node, so the node must not be freed.
            keep_.push_back(node);
            idx = value(*node, ctx, t, 0);
        } catch (...) {
            failed_.insert(a);
            // Cleared on failure as well, so that a later use takes the failed_ path instead of
            // being called a self-reference.
            in_value_.erase(a);
            throw;
        }
        value_of_[a] = idx;
        in_value_.erase(a);
        return idx;
    }

    // Values are passed around by index because the vector may move when it grows.
    std::uint32_t add(Value v) {
        m_.values.push_back(std::move(v));
        return static_cast<std::uint32_t>(m_.values.size() - 1);
    }

    [[noreturn]] void bad_value(const ValueNode &v, const Ctx &ctx, const Type &t) {
        throw Error(loc(ctx, v.pos), "expected a value of " + t.name + " (" + type_keyword(t) + ")");
    }

    // a value reference (not an item or a number of the type): the value it names, read as type `tid`
    bool value_ref(const ValueNode &v, const Ctx &ctx, TypeId tid, int depth, std::uint32_t &out) {
        // False leaves it to the caller to report that the value does not fit the type.
        if (v.k != ValueNode::K::ref) return false;
        const Target t = lookup(ctx, v.module, v.name, v.pos);
        if (t.b) {
            if (!t.b->value) throw Error(loc(ctx, v.pos), v.name + " is a type parameter, not a value");
            out = value(*t.b->value, t.b->ctx, tid, depth + 1);
            return true;
        }
        if (t.a->k != Assignment::K::value) throw Error(loc(ctx, v.pos), v.name + " is not a value");
        const Ctx vctx{t.mod, nullptr};
        // A fault in the value's own definition is thus found against its own type before the
        // second reading.
        value_assignment(vctx, t.a);  // resolved against its own type first (and checked)
        const ValuePtr node = t.a->value ? t.a->value : parse_value_at(*t.mod, t.a->body);
        keep_.push_back(node);
        // Reads the value again as the type wanted here, which adds a separate entry with that
        // type and its checks. With `x INTEGER ::= 5`, using x for an `INTEGER (0..3)` passes its
        // own definition and then fails here.
        out = value(*node, vctx, tid, depth + 1);
        return true;
    }

    // Reads a value and checks its size. The type is fetched from the model after value_unchecked
    // returns, since types may have been added meanwhile.
    std::uint32_t value(const ValueNode &v, const Ctx &ctx, TypeId tid, int depth) {
        const std::uint32_t idx = value_unchecked(v, ctx, tid, depth);
        return check_size(m_.types[tid], idx, m_, ctx, v.pos);
    }

    // Reads `v` as a value of type `tid`. Each case returns when the notation suits the kind and
    // otherwise breaks out of the switch, where the value is tried as a reference and finally
    // rejected. Identifiers of the type, such as enumeration items, therefore win over assigned
    // values of the same name.
    std::uint32_t value_unchecked(const ValueNode &v, const Ctx &ctx, TypeId tid, int depth) {
        using VK = ValueNode::K;
        using F = Value::Form;
        if (depth > 200 || ++depth_ > 400) throw Error(loc(ctx, v.pos), "the values nest too deeply");
        struct Leave {
            int &d;
            ~Leave() { --d; }
        } leave{depth_};
        // A copy, because nested values can build types and move the model's vector while `t` and
        // pointers into it are in use.
        const Type t = complete(tid, ctx, v.pos);
        Value out;
        out.type = tid;
        out.where = loc(ctx, v.pos);
        std::uint32_t ref = 0;
        switch (t.kind) {
            case Kind::boolean:
                if (v.k == VK::boolean) {
                    out.form = F::boolean;
                    out.boolean = v.boolean;
                    return add(out);
                }
                break;
            case Kind::null:
                if (v.k == VK::null) {
                    out.form = F::null;
                    return add(out);
                }
                break;
            case Kind::integer:
                if (v.k == VK::number) {
                    if (v.num < kI64Min || v.num > kU64Max)
                        throw Error(loc(ctx, v.pos), "the value is outside -2^63..2^64-1");
                    out.form = F::integer;
                    out.integer = v.num;
                    check_range(t, v.num, v, ctx);
                    return add(out);
                }
                // Only a name without a module prefix can be a named number; the name is kept next
                // to the number it stands for.
                if (v.k == VK::ref && v.module.empty()) {
                    for (const NamedNumber &nn : t.named_numbers) {
                        if (nn.name == v.name) {
                            out.form = F::integer;
                            out.integer = nn.value;
                            out.identifier = nn.name;
                            check_range(t, nn.value, v, ctx);
                            return add(out);
                        }
                    }
                }
                break;
            case Kind::enumerated:
                if (v.k == VK::ref && v.module.empty()) {
                    // Root items and additions are equally valid as values.
                    for (const auto *list : {&t.root_items, &t.addition_items})
                        for (const Enumerator &e : *list)
                            if (e.name == v.name) {
                                out.form = F::enumerated;
                                out.identifier = e.name;
                                out.integer = e.value;
                                return add(out);
                            }
                }
                break;
            case Kind::bit_string:
                if (v.k == VK::bstring || v.k == VK::hstring) {
                    out.form = F::bits;
                    bits_of(v, out);
                    return add(out);
                }
                if (v.k == VK::braces) {
                    out.form = F::bits;
                    std::vector<std::uint64_t> set;
                    for (const auto &g : v.groups) {
                        // Each entry must be one bare name; the braces list bits, not pairs.
                        if (g.size() != 1 || g[0]->k != VK::ref) bad_value(v, ctx, t);
                        bool found = false;
                        for (const NamedNumber &nn : t.named_numbers)
                            if (nn.name == g[0]->name)
                                set.push_back(static_cast<std::uint64_t>(nn.value)), found = true;
                        if (!found) throw Error(loc(ctx, g[0]->pos), t.name + " has no named bit " + g[0]->name);
                    }
                    std::uint64_t n = 0;
                    // The length reaches to the highest named bit. Bits 0 and 9 give n = 10 and
                    // two octets, 0x80 and 0x40, as bit 0 is the top bit of the first octet.
                    for (const std::uint64_t b : set) n = std::max(n, b + 1);
                    if (n < t.size.lb) {
                        // named bits: trailing zero bits up to the size
                        if (t.size.lb > 0xFFFFFF)
                            throw Error(loc(ctx, v.pos), "named bits cannot fill a size above 16777215 bits");
                        n = t.size.lb;
                    }
                    out.nbits = n;
                    out.octets.assign((n + 7) / 8, 0);
                    for (const std::uint64_t b : set) out.octets[b / 8] |= static_cast<std::uint8_t>(0x80u >> (b % 8));
                    return add(out);
                }
                break;
            case Kind::octet_string:
                if (v.k == VK::bstring || v.k == VK::hstring) {
                    out.form = F::octets;
                    bits_of(v, out);
                    // bits_of counts bits, whereas an octet string is measured in whole octets:
                    // `'101'B` gives one octet, 0xA0.
                    out.nbits = 0;
                    return add(out);
                }
                break;
            case Kind::char_string:
                if (v.k == VK::cstring) {
                    out.form = F::chars;
                    if (!decode_utf8(v.text, out.chars)) throw Error(loc(ctx, v.pos), "the string is not valid UTF-8");
                    check_chars(t, out.chars, v, ctx);
                    return add(out);
                }
                if (v.k == VK::braces) {
                    out.form = F::chars;
                    for (const auto &g : v.groups) {
                        // Each entry of the list is one item: a string, a character code, a
                        // quadruple or tuple, or a reference.
                        if (g.size() != 1) bad_value(v, ctx, t);
                        char_list_item(*g[0], ctx, out.chars, t);
                    }
                    check_chars(t, out.chars, v, ctx);
                    return add(out);
                }
                break;
            case Kind::sequence:
            case Kind::set:
                if (v.k == VK::braces) {
                    out.form = F::sequence;
                    std::map<std::string, std::uint32_t> given;
                    for (const auto &g : v.groups) {
                        // Each entry is a component name followed by its value.
                        if (g.size() != 2 || g[0]->k != VK::ref || !g[0]->module.empty()) bad_value(v, ctx, t);
                        const Component *c = find_component(t, g[0]->name);
                        if (!c) throw Error(loc(ctx, g[0]->pos), t.name + " has no component " + g[0]->name);
                        if (given.count(c->name)) throw Error(loc(ctx, g[0]->pos), g[0]->name + " is given twice");
                        // Read as the type of the component, so the nested value gets that type's
                        // range and size checks.
                        given[c->name] = value(*g[1], ctx, c->type, depth + 1);
                    }
                    // Appends the members in the order of the type, whatever order the value was
                    // written in. A component left out is an error only when it is in the root and
                    // neither optional nor provided with a default.
                    auto take = [&](const Component &c, bool required) {
                        auto it = given.find(c.name);
                        if (it != given.end())
                            out.members.emplace_back(c.name, it->second);
                        else if (required && !c.optional && !c.default_value)
                            throw Error(loc(ctx, v.pos), "the value of " + t.name + " lacks " + c.name);
                    };
                    for (const Component &c : t.root) take(c, true);
                    // Additions may be missing without an error, as the value may come from before
                    // they were added.
                    for (const Addition &a : t.additions)
                        for (const Component &c : a.components) take(c, false);
                    return add(out);
                }
                break;
            case Kind::sequence_of:
            case Kind::set_of:
                if (v.k == VK::braces) {
                    out.form = F::list;
                    for (const auto &g : v.groups) {
                        if (g.size() != 1) bad_value(v, ctx, t);
                        out.items.push_back(value(*g[0], ctx, t.element, depth + 1));
                    }
                    return add(out);
                }
                break;
            case Kind::choice:
                if (v.k == VK::choice) {
                    const Component *c = find_component(t, v.name);
                    if (!c) throw Error(loc(ctx, v.pos), t.name + " has no alternative " + v.name);
                    out.form = F::choice;
                    out.identifier = c->name;
                    // The chosen alternative is stored as the only member, under its name.
                    out.members.emplace_back(c->name, value(*v.inner, ctx, c->type, depth + 1));
                    return add(out);
                }
                break;
            case Kind::open_type:
                if (v.k == VK::typed) {
                    // the type is looked up where the value is written, then where the open type is
                    TypeId inner = kNoType;
                    // The first attempt uses the names visible where the value stands. Only an
                    // Error leads to the second; Silent passes through, as its cause is already
                    // reported.
                    try {
                        inner = build(*v.type, ctx, t.name + "_content", false);
                    } catch (const Error &) {
                        const ModuleNode *home = nullptr;
                        for (const ModuleNode *mod : modules_in_order_)
                            if (mod->name == t.module) home = mod;
                        // A second attempt makes sense only for a bare type name and only in a
                        // different module; otherwise the first error goes out unchanged.
                        if (!home || home == ctx.mod || v.type->k != TypeNode::K::reference || !v.type->module.empty())
                            throw;
                        inner = build(*v.type, Ctx{home, nullptr}, t.name + "_content", false);
                    }
                    out.form = F::open_type;
                    out.identifier = m_.types[inner].name;
                    // The content is the only member and has an empty name, since an open type has
                    // no component names.
                    out.members.emplace_back("", value(*v.inner, ctx, inner, depth + 1));
                    return add(out);
                }
                break;
        }
        // Tried last, after the identifiers of the type itself.
        if (value_ref(v, ctx, tid, depth, ref)) return ref;
        bad_value(v, ctx, t);
    }

    // Every character of a string value is one of its type's characters.
    static void check_chars(const Type &t, const std::vector<std::uint32_t> &chars, const ValueNode &n,
                            const Ctx &ctx) {
        const CharRanges set = charset(t.chars);
        for (const std::uint32_t c : chars) {
            bool ok = false;
            // The ranges include both ends.
            for (const auto &r : set) ok = ok || (c >= r.first && c <= r.second);
            if (!ok)
                throw Error(loc(ctx, n.pos), "the character " + std::to_string(c) + " is not one of " + t.name + "'s");
        }
    }

    // A value outside a range without extension marker is no value of the type.
    static void check_range(const Type &t, Int v, const ValueNode &n, const Ctx &ctx) {
        // An extensible range admits values outside its root.
        if (t.range.extensible) return;
        if ((t.range.lb && v < *t.range.lb) || (t.range.ub && v > *t.range.ub))
            throw Error(loc(ctx, n.pos), "the value is outside the range of " + t.name);
    }

    // The same for the size of a string or a list.
    static std::uint32_t check_size(const Type &t, std::uint32_t index, Model &m, const Ctx &ctx, Pos pos) {
        // Hands the index back unchanged so that value() can return the call directly.
        const Value &v = m.values[index];
        // a UTF8String's SIZE is not PER-visible and open types have none
        if (t.size.extensible || t.kind == Kind::open_type ||
            (t.kind == Kind::char_string && t.chars == CharKind::utf8))
            return index;
        const std::optional<std::uint64_t> n = value_size(v);
        // Kinds of value without a size pass.
        if (!n) return index;
        if (*n < t.size.lb || (t.size.ub && *n > *t.size.ub))
            throw Error(loc(ctx, pos), "the value's size is outside the size of " + t.name);
        return index;
    }

    // Searches the root before the additions. The pointer leads into `t` and is good only while
    // that object stays in place.
    static const Component *find_component(const Type &t, const std::string &name) {
        for (const Component &c : t.root)
            if (c.name == name) return &c;
        for (const Addition &a : t.additions)
            for (const Component &c : a.components)
                if (c.name == name) return &c;
        return nullptr;
    }

    // Appends the characters of one entry of a braced string value to `out`; check_chars is run by
    // the caller once the whole list is read.
    void char_list_item(const ValueNode &v, const Ctx &ctx, std::vector<std::uint32_t> &out, const Type &t) {
        if (v.k == ValueNode::K::cstring) {
            if (!decode_utf8(v.text, out)) throw Error(loc(ctx, v.pos), "the string is not valid UTF-8");
            return;
        }
        if (v.k == ValueNode::K::number) {
            if (v.num < 0 || v.num > 0x7FFFFFFF) throw Error(loc(ctx, v.pos), "a character code must be 0..2147483647");
            out.push_back(static_cast<std::uint32_t>(v.num));
            return;
        }
        if (v.k == ValueNode::K::braces && (v.groups.size() == 4 || v.groups.size() == 2)) {
            // {group, plane, row, cell} or {column, row}
            std::vector<Int> n;
            for (const auto &g : v.groups) {
                if (g.size() != 1 || g[0]->k != ValueNode::K::number) bad_value(v, ctx, t);
                n.push_back(g[0]->num);
            }
            if (n.size() == 4) {
                for (const Int x : n)
                    if (x < 0 || x > 255) throw Error(loc(ctx, v.pos), "a quadruple holds numbers 0..255");
                // The four numbers are the octets of the code, highest first: {0, 0, 32, 172} is
                // 32 * 256 + 172 = 8364.
                out.push_back(static_cast<std::uint32_t>((n[0] << 24) | (n[1] << 16) | (n[2] << 8) | n[3]));
            } else {
                if (n[0] < 0 || n[0] > 7 || n[1] < 0 || n[1] > 15)
                    throw Error(loc(ctx, v.pos), "a tuple holds a column 0..7 and a row 0..15");
                // A column holds 16 codes, so {4, 1} is 4 * 16 + 1 = 65, the letter A.
                out.push_back(static_cast<std::uint32_t>(n[0] * 16 + n[1]));
            }
            return;
        }
        std::uint32_t idx = 0;
        // The reference is read as the string type itself, so its characters pass that type's
        // checks before they are joined to the others.
        if (value_ref(v, ctx, t.id, 1, idx)) {
            const Value &r = m_.values[idx];
            out.insert(out.end(), r.chars.begin(), r.chars.end());
            return;
        }
        bad_value(v, ctx, t);
    }

    // Packs the digits of a binary or hexadecimal string into octets, first digit in the highest
    // bits. Unused bits of the last octet stay 0.
    static void bits_of(const ValueNode &v, Value &out) {
        if (v.k == ValueNode::K::bstring) {
            out.nbits = v.text.size();
            out.octets.assign((v.text.size() + 7) / 8, 0);
            for (std::size_t i = 0; i < v.text.size(); ++i)
                if (v.text[i] == '1') out.octets[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        } else {
            out.nbits = v.text.size() * 4;
            // Two digits to an octet, rounded up: `'ABC'H` gives 12 bits in the octets 0xAB and
            // 0xC0.
            out.octets.assign((v.text.size() + 1) / 2, 0);
            for (std::size_t i = 0; i < v.text.size(); ++i) {
                const char c = v.text[i];
                // Expects the digits 0-9 and capital A-F; C becomes 12.
                const unsigned d = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
                out.octets[i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? d << 4 : d);
            }
        }
    }

    // Must outlive the resolver and stay unchanged, as the maps below and each Ctx hold addresses
    // of its modules and assignments.
    const std::vector<ModuleNode> &mods_;
    Model &m_;
    std::vector<const ModuleNode *> modules_in_order_;
    // Only what a module defines itself; imported names are followed through find_in_module.
    std::map<const ModuleNode *, std::map<std::string, const Assignment *>> symbols_;
    // Filled when a build begins, so it also holds types that are unfinished or failed.
    std::map<const Assignment *, TypeId> assigned_;
    // Holds finished values only, unlike assigned_.
    std::map<const Assignment *, std::uint32_t> value_of_;
    // Values being resolved at the moment; meeting one of them again is a circular definition.
    std::set<const Assignment *> in_value_;
    // By definition, then by the text of the actual parameters; an entry is made before its type
    // is built.
    std::map<const Assignment *, std::map<std::string, TypeId>> instance_memo_;
    // The same ids in the order they were made, which is the order of the output.
    std::map<const Assignment *, std::vector<TypeId>> instances_;
    // Over all modules, so that no two instances share a name.
    std::set<std::string> taken_instance_names_;
    // The written form of each finished built-in type and where to read it, for COMPONENTS OF. The
    // pointers rely on the parsed modules, value_set_nodes_ and keep_ to keep the nodes alive.
    std::map<TypeId, std::pair<const TypeNode *, Ctx>> ast_;
    // Indexed by TypeId like the model's types; false from new_type until the type has its final
    // content.
    std::vector<char> complete_;
    std::set<const Assignment *> failed_;  // faults reported: what uses them is skipped
    std::set<std::pair<const Assignment *, std::string>> failed_instances_;
    std::vector<Error> errors_;
    std::vector<char> tag_known_;  // kind and tag already set (before complete_)
    // A deque because each Ctx points at its Env, and adding one must not move the others.
    std::deque<Env> envs_;
    // Owns the type nodes made here rather than by the parser.
    std::vector<std::shared_ptr<TypeNode>> value_set_nodes_;
    // Owns values parsed from kept bodies, for the types that may stand inside them.
    std::vector<ValuePtr> keep_;
    // Current nesting of types and values together.
    int depth_ = 0;
    int class_depth_ = 0;
    std::vector<TypeId> pending_;                      // renamed types filled at the end (finish_alias)
    const std::vector<NamedNumber> *named_ = nullptr;  // of the INTEGER whose constraint is read
};

}  // namespace

// Fills `model` from the parsed modules. An empty result means that the module lists are complete;
// otherwise the model holds only what was built on the way and lists no modules. Duplicate names,
// bad imports and circular renames are not in the result but thrown as Error, so a caller must be
// ready for both.
std::vector<Error> resolve(const std::vector<ModuleNode> &modules, Model &model) {
    Resolver r(modules, model);
    r.run();
    return r.errors();
}

}  // namespace asn1gen::front
