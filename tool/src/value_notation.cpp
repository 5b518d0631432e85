// value_notation.cpp - the ASN.1 value notation of an interpreter value, as the right-hand side
// of a value assignment takes it: TRUE, 5, 'A0'H / '101'B, "text" (characters outside
// printable ASCII as {group, plane, row, cell} quadruples, or {column, row} of the IA5 table),
// { name value, ... }, alt : value, { v, ... }. An open type kept as octets (as a decoder
// gives it) has no type to name: its octets are written as a hex string.
#include <algorithm>
#include <string>

#include "interp.hpp"

namespace asn1interp {

using asn1gen::CharKind;
using asn1gen::Kind;
using asn1gen::Type;

namespace {

std::string hex_string(const std::vector<std::uint8_t> &octets) {
    static const char d[] = "0123456789ABCDEF";
    std::string s = "'";
    for (const std::uint8_t o : octets) {
        s += d[o >> 4];
        s += d[o & 15];
    }
    return s + "'H";
}

// The code points of UTF-8 octets (an ill-formed octet as itself).
std::vector<std::uint32_t> code_points(const std::vector<std::uint8_t> &u) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < u.size();) {
        const std::uint32_t b = u[i];
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (i + static_cast<std::size_t>(more) >= u.size()) more = 0;  // cut short: the octet as itself
        std::uint32_t c = more == 3 ? b & 7 : more == 2 ? b & 15 : more == 1 ? b & 31 : b;
        ++i;
        for (int k = 0; k < more; ++k, ++i) c = c << 6 | (u[i] & 0x3Fu);
        out.push_back(c);
    }
    return out;
}

// A character string: runs of printable ASCII quoted, other characters as tuples or
// quadruples, in a { ... } list when there is more than one piece.
std::string chars_notation(const std::vector<std::uint32_t> &codes, bool ia5_table) {
    std::vector<std::string> pieces;
    std::string run;
    bool in_run = false;
    for (const std::uint32_t c : codes) {
        if (c >= 0x20 && c < 0x7F) {
            if (!in_run) run = "\"";
            in_run = true;
            run += static_cast<char>(c);
            if (c == '"') run += '"';
            continue;
        }
        if (in_run) pieces.push_back(run + "\"");
        in_run = false;
        if (ia5_table && c < 128)
            pieces.push_back("{" + std::to_string(c / 16) + ", " + std::to_string(c % 16) + "}");
        else
            pieces.push_back("{" + std::to_string(c >> 24) + ", " + std::to_string((c >> 16) & 255) + ", " +
                             std::to_string((c >> 8) & 255) + ", " + std::to_string(c & 255) + "}");
    }
    if (in_run) pieces.push_back(run + "\"");
    if (pieces.empty()) return "\"\"";
    if (pieces.size() == 1 && pieces[0][0] == '"') return pieces[0];
    std::string s = "{ ";
    for (std::size_t i = 0; i < pieces.size(); ++i) s += (i ? ", " : "") + pieces[i];
    return s + " }";
}

void write(const Interp &in, TypeId id, const Value &v, std::string &out) {
    const Type &t = in.model().type(id);
    switch (t.kind) {
        case Kind::boolean:
            out += v.boolean ? "TRUE" : "FALSE";
            break;
        case Kind::null:
            out += "NULL";
            break;
        case Kind::integer:
            out += asn1gen::decimal(v.integer);
            break;
        case Kind::enumerated: {
            const std::size_t nroot = t.root_items.size();
            if (v.unknown || v.index >= nroot + t.addition_items.size())
                out += asn1gen::decimal(v.integer);  // an item the schema does not know: its number
            else
                out += v.index < nroot ? t.root_items[v.index].name : t.addition_items[v.index - nroot].name;
            break;
        }
        case Kind::bit_string:
            if (v.nbits % 8 == 0) {
                out += hex_string(std::vector<std::uint8_t>(
                    v.octets.begin(), v.octets.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min<std::size_t>(v.nbits / 8, v.octets.size()))));
            } else {
                out += "'";
                for (std::uint64_t i = 0; i < v.nbits && i / 8 < v.octets.size(); ++i)
                    out += (v.octets[i / 8] & (0x80u >> (i % 8))) != 0 ? '1' : '0';
                out += "'B";
            }
            break;
        case Kind::octet_string:
            out += hex_string(v.octets);
            break;
        case Kind::open_type:
            if (v.open_type != asn1gen::kNoType && !v.items.empty()) {
                out += in.model().type(v.open_type).name + " : ";
                write(in, v.open_type, v.items[0], out);
            } else {
                out += hex_string(v.octets);
            }
            break;
        case Kind::char_string:
            out +=
                chars_notation(t.chars == CharKind::utf8 ? code_points(v.octets) : v.chars,
                               t.chars != CharKind::utf8 && t.chars != CharKind::bmp && t.chars != CharKind::universal);
            break;
        case Kind::sequence_of:
        case Kind::set_of:
            if (v.items.empty()) {
                out += "{}";
                break;
            }
            out += "{ ";
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                if (i != 0) out += ", ";
                write(in, t.element, v.items[i], out);
            }
            out += " }";
            break;
        case Kind::choice: {
            const auto &slots = in.slots(id);
            if (v.unknown || v.index >= slots.size() || v.items.empty()) {
                out += "-- an alternative the schema does not know\n";
                break;
            }
            out += slots[v.index].c->name + " : ";
            write(in, slots[v.index].c->type, v.items[0], out);
            break;
        }
        case Kind::sequence:
        case Kind::set: {
            const auto &slots = in.slots(id);
            bool first = true;
            out += "{";
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (!has(v, i)) continue;
                out += first ? " " : ", ";
                first = false;
                out += slots[i].c->name + " ";
                write(in, slots[i].c->type, v.items[i], out);
            }
            out += first ? "}" : " }";
            break;
        }
    }
}

}  // namespace

std::string Interp::value_notation(TypeId t, const Value &v) const {
    std::string out;
    write(*this, t, v, out);
    return out;
}

}  // namespace asn1interp
