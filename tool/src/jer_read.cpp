// jer_read.cpp - the interpreter's JER (JSON) reader: the text parsed and read through the
// library's JER reading rules (asn1_jer_read.hpp), walking the model's type; then every
// constraint checked. Built without those rules (no JSON library), it refuses every text.
#include <string>

#include "interp.hpp"

#ifdef ASN1INTERP_JER_READ
#  include <libasn1/asn1_jer_read.hpp>
#endif

namespace asn1interp {

#ifdef ASN1INTERP_JER_READ

using asn1::jer::Node;
using asn1gen::CharKind;
using asn1gen::Component;
using asn1gen::Kind;
using asn1gen::Type;

namespace {

// A whole number of any size the model's ranges can name (their bounds fit 65 bits): the
// number the parser kept, or the digits of one it could not.
ASN1_Refusal read_whole(const Node &n, Int &out, ASN1_Error *err) {
    // The parser keeps negative numbers in `i` and the others in `u`, so values above the signed
    // 64-bit range survive; both are widened before use.
    if (n.kind == Node::Kind::integer) {
        out = n.negative ? static_cast<Int>(n.i) : static_cast<Int>(n.u);
        return ASN1_ACCEPTED;
    }
    if (n.kind != Node::Kind::number)
        return asn1_error_set(err, ASN1_MALFORMED, "%s where a whole number is expected", asn1::jer::kind_name(n.kind));
    const std::string &t = n.text;
    const bool neg = !t.empty() && t[0] == '-';
    Int v = 0;
    for (std::size_t k = neg ? 1 : 0; k < t.size(); ++k) {
        // Fractions and exponents are refused by their form, even when the number is whole: 1e3
        // fails at the e.
        if (t[k] < '0' || t[k] > '9')
            return asn1_error_set(err, ASN1_MALFORMED, "%.40s is not written as a whole number", t.c_str());
        // Tested before the multiplication, so v * 10 + 9 stays below 2^104 and cannot overflow
        // Int. This guards only the arithmetic; the type's own range is checked later in from_jer.
        if (v > (static_cast<Int>(1) << 100))
            return asn1_error_set(err, ASN1_CONSTRAINT, "%.40s out of range", t.c_str());
        v = v * 10 + (t[k] - '0');
    }
    out = neg ? -v : v;
    return ASN1_ACCEPTED;
}

// Octets a hex string of `n` (or of its "value" member) needs.
std::size_t hex_room(const Node &n) {
    // Two hex digits make one octet, so "0aff" needs 2. Without a hex string the answer is 0.
    if (n.kind == Node::Kind::string) return n.text.size() / 2;
    if (n.kind == Node::Kind::object)
        for (std::size_t k = 0; k < n.names.size(); ++k)
            if (n.names[k] == "value" && n.items[k].kind == Node::Kind::string) return n.items[k].text.size() / 2;
    return 0;
}

// Turns parsed JSON nodes into a Value by following the model's type. It keeps only a reference to
// the Interp, which has to outlive it. An ASN1_Refusal is used directly as a condition here:
// accepted is zero, anything else returns at once.
class Reader {
public:
    explicit Reader(const Interp &in) : in_(in) {}

    // Expects a fresh `v`, as only the fields of the type's kind are set. After a refusal `v` may
    // be half filled, and from_jer throws it away. Constraints are mostly left to the check that
    // follows the reading.
    ASN1_Refusal value(TypeId id, const Node &n, Value &v, ASN1_Error *err) const {
        const Type &t = in_.model().type(id);
        switch (t.kind) {
            case Kind::boolean:
                return asn1::jer::read_bool(n, v.boolean, err);
            case Kind::null:
                return asn1::jer::read_null(n, err);
            case Kind::integer:
                return read_whole(n, v.integer, err);
            case Kind::enumerated: {
                // The two lists run in parallel, root items first and then additions, so the
                // position found by name is at once the Value::index and the way to the item's
                // number.
                std::vector<const asn1gen::Enumerator *> items;
                std::vector<const char *> names;
                for (const auto *list : {&t.root_items, &t.addition_items})
                    for (const auto &e : *list) {
                        items.push_back(&e);
                        names.push_back(e.name.c_str());
                    }
                std::size_t i = 0;
                if (const ASN1_Refusal r = asn1::jer::read_identifier(n, names.data(), names.size(), i, err)) return r;
                v.index = static_cast<std::uint32_t>(i);
                v.integer = items[i]->value;
                return ASN1_ACCEPTED;
            }
            case Kind::bit_string: {
                // A fixed size gives the room from the type: 12 bits need (12 + 7) / 8 = 2 octets.
                // Otherwise the length of the hex text decides.
                const std::size_t room = t.size.fixed() ? (t.size.lb + 7) / 8 : hex_room(n);
                // kMaxRoom counts bits here, so the limit is 2097152 octets. It also keeps 8 *
                // room within the 32 bits it is cast to below.
                if (room > Interp::kMaxRoom / 8)
                    return asn1_error_set(err, ASN1_CONSTRAINT, "%zu octets of bits, more than the tool keeps", room);
                // The extra octet keeps data() pointing at real storage when room is 0; the reader
                // is told only of `room`.
                std::vector<std::uint8_t> bits(room + 1);
                std::uint32_t nbits = 0;
                if (const ASN1_Refusal r = asn1::jer::read_bits(n, t.size.fixed(), t.size.lb, bits.data(),
                                                                static_cast<std::uint32_t>(8 * room), nbits, err))
                    return r;
                // Cuts the spare octets, so that `octets` holds just what nbits needs: 12 bits
                // keep 2 octets.
                bits.resize((nbits + 7) / 8);
                v.octets = std::move(bits);
                v.nbits = nbits;
                return ASN1_ACCEPTED;
            }
            case Kind::octet_string:
            case Kind::open_type: {
                // an open type is read as the hex of its value's encoding (as it is printed)
                const std::size_t room = hex_room(n);
                // One octet more than needed, so that an empty string still has a buffer to pass;
                // the resize below cuts it to the octets read.
                std::vector<std::uint8_t> octets(room + 1);
                std::uint32_t count = 0;
                if (const ASN1_Refusal r =
                        asn1::jer::read_hex(n, octets.data(), static_cast<std::uint32_t>(room), count, err))
                    return r;
                octets.resize(count);
                // For an open type, `open_type` stays kNoType, so the constraint check later
                // accepts these octets without looking into them.
                v.octets = std::move(octets);
                return ASN1_ACCEPTED;
            }
            case Kind::char_string:
                if (t.chars == CharKind::utf8) {
                    if (n.kind != Node::Kind::string)
                        return asn1_error_set(err, ASN1_MALFORMED, "%s where a string is expected",
                                              asn1::jer::kind_name(n.kind));
                    // The node's text is taken over octet by octet, while the other string kinds
                    // are split into code points. Size and permitted characters are judged
                    // afterwards by the constraint check.
                    v.octets.assign(n.text.begin(), n.text.end());
                    return ASN1_ACCEPTED;
                }
                return asn1::jer::read_code_points(n, v.chars, err);
            case Kind::sequence_of:
            case Kind::set_of: {
                // The element count is limited before the list is allocated, so an oversized array
                // costs no storage for values.
                if (const ASN1_Refusal r = asn1::jer::read_array(n, Interp::kMaxItems, err)) return r;
                v.items.assign(n.items.size(), Value{});
                for (std::size_t i = 0; i < n.items.size(); ++i)
                    if (const ASN1_Refusal r = value(t.element, n.items[i], v.items[i], err)) {
                        // The index is added on the way back, after the inner levels have added
                        // theirs, so the path reads from the outside in.
                        asn1_error_enter_index(err, static_cast<std::uint32_t>(i));
                        return r;
                    }
                return ASN1_ACCEPTED;
            }
            case Kind::choice: {
                const auto &slots = in_.slots(id);
                std::vector<const char *> names;
                // Names are listed in slot order, so the position that read_choice finds is the
                // Value::index, and `alt` is the node of that alternative's value.
                for (const Slot &s : slots) names.push_back(s.c->name.c_str());
                std::size_t i = 0;
                const Node *alt = nullptr;
                if (const ASN1_Refusal r = asn1::jer::read_choice(n, names.data(), names.size(), i, alt, err)) return r;
                v.index = static_cast<std::uint32_t>(i);
                v.items.assign(1, Value{});
                if (const ASN1_Refusal r = value(slots[i].c->type, *alt, v.items[0], err)) {
                    asn1_error_enter(err, names[i]);
                    return r;
                }
                return ASN1_ACCEPTED;
            }
            case Kind::sequence:
            case Kind::set:
                return sequence(t, n, v, err);
        }
        return ASN1_ACCEPTED;
    }

private:
    // Matches the object's members to the components by name and then fills the value in slot
    // order, whatever order the text had. `items` and `present` get one entry per component, also
    // for absent ones, as has() and the printer rely on equal positions.
    ASN1_Refusal sequence(const Type &t, const Node &n, Value &v, ASN1_Error *err) const {
        const auto &slots = in_.slots(t.id);
        std::vector<const char *> names;
        for (const Slot &s : slots) names.push_back(s.c->name.c_str());
        // One entry more than there are components, so that data() is valid for a SEQUENCE without
        // any.
        std::vector<const Node *> found(slots.size() + 1, nullptr);
        if (const ASN1_Refusal r =
                asn1::jer::read_object(n, names.data(), names.size(), t.extensible, found.data(), err))
            return r;
        v.items.assign(slots.size(), Value{});
        v.present.assign(slots.size(), false);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Component &c = *slots[i].c;
            if (found[i] == nullptr) {
                // The same rule as in the constraint check, but applied while reading, so a
                // missing member is refused before any later one is read.
                bool needed = slots[i].addition < 0 && !c.optional && !c.default_value;
                // a mandatory member of a group whose other members are given
                if (slots[i].group && !c.optional && !c.default_value)
                    for (std::size_t j = 0; j < slots.size(); ++j)
                        if (slots[j].addition == slots[i].addition && found[j] != nullptr) needed = true;
                if (needed) return asn1::jer::missing(names[i], err);
                // Only root components take their default when left out. An absent addition stays
                // absent even if it has a default, so that it is not taken as sent.
                if (c.default_value && slots[i].addition < 0) {
                    v.items[i] = in_.from_model(*c.default_value);
                    v.present[i] = true;
                }
                continue;
            }
            if (const ASN1_Refusal r = value(c.type, *found[i], v.items[i], err)) {
                asn1_error_enter(err, names[i]);
                return r;
            }
            // Set only after the component was read in full; until then it counts as absent.
            v.present[i] = true;
        }
        return ASN1_ACCEPTED;
    }

    const Interp &in_;
};

}  // namespace

ASN1_Refusal Interp::from_jer(TypeId t, const std::string &text, Value &v, ASN1_Error *err) const {
    asn1_error_clear(err);
    Node root;
    ASN1_Refusal r = asn1::jer::parse(text.data(), text.size(), root, err);
    // The value is built aside, so `v` never shows a partly read one. Parsing, reading and
    // checking each run only if the step before was accepted, and the first refusal is the one
    // returned.
    Value got;
    if (r == ASN1_ACCEPTED) r = Reader(*this).value(t, root, got, err);
    if (r == ASN1_ACCEPTED) r = check(t, got, err);
    // `v` is replaced in both cases: by the new value, or by an empty one after a refusal, so
    // nothing of its earlier content remains.
    v = r == ASN1_ACCEPTED ? std::move(got) : Value{};
    return r;
}

#else

// Keeps the contract of the other build for the caller: `v` is emptied and `err` filled, with
// ASN1_ARGUMENT whatever the text is.
ASN1_Refusal Interp::from_jer(TypeId, const std::string &, Value &v, ASN1_Error *err) const {
    v = Value{};
    return asn1_error_set(err, ASN1_ARGUMENT, "built without a JSON reader");
}

#endif

}  // namespace asn1interp
