// asn1tool explain: a message laid out piece by piece as the decoder read it (the pieces of
// Interp::decode's Layout): path, bit offset and width, the raw bits and the value, as text
// columns and, with --html, as one self-contained page with a bit map of each message.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli.hpp"

namespace asn1tool {

namespace {

// One text serves both the help option and the usage errors: it goes to Options::parse and to
// usage_error alike, so a change to an option or an exit status has to be made here too.
const char kHelp[] =
    "usage: asn1tool explain --schema FILE.asn... --type TYPE [--from uper|oer] [--html FILE]\n"
    "                        [--in FILE [--binary]] [HEX...]\n"
    "\n"
    "Lays each message of type TYPE out piece by piece as the decoder reads it: the component\n"
    "path, the bit offset and width, the raw bits and the decoded value of every piece; the\n"
    "preamble (presence bitmap, extension bit), lengths, CHOICE indexes, extension bitmaps, open\n"
    "type lengths and padding are pieces of their own. A refused message is laid out up to the\n"
    "refusal, the rest of it marked with the reason.\n"
    "\n"
    "  --schema FILE...  the ASN.1 module files (the option may be repeated)\n"
    "  --type TYPE       the type of the messages\n"
    "  --from CODEC      uper (the default) or oer\n"
    "  --html FILE       also write FILE: one HTML page (no external resource) with a bit map\n"
    "                    of each message (hover a piece for its path, value and bits) and the\n"
    "                    table of its pieces\n"
    "  --in FILE         read the messages from FILE, one hex line each ('-': standard input)\n"
    "  --binary          FILE holds one message as its octets\n"
    "  HEX...            the messages as hex arguments (else the standard input is read)\n"
    "\n"
    "Exit status: 0 every message decoded, 1 a message refused, 2 a usage or schema error.\n";

// The bits [bit, bit + n) of the message: as 0/1 up to 32 of them, else as hex (the run
// taken from its first bit, the last digit padded with zeros), long runs cut short.
std::string raw_bits(const std::vector<std::uint8_t> &m, std::uint64_t bit, std::uint64_t n) {
    // Bits are numbered from the most significant bit of the first octet: bit 10 is in octet 1,
    // shifted down by 7 - 2 = 5. A bit past the end of the message reads as 0, so a piece that
    // reaches past the message cannot read outside the vector.
    auto at = [&](std::uint64_t i) { return i / 8 < m.size() && ((m[i / 8] >> (7 - i % 8)) & 1u) != 0; };
    std::string s;
    if (n <= 32) {
        for (std::uint64_t i = 0; i < n; ++i) s += at(bit + i) ? '1' : '0';
        return s;
    }
    static const char *d = "0123456789ABCDEF";
    // At most 160 bits, which is 40 hex digits, are shown. A run of 33 bits gives nine digits, the
    // last made of bit 32 and three zero bits, so it is 0 or 8.
    const std::uint64_t shown = std::min<std::uint64_t>(n, 4 * 40);
    for (std::uint64_t i = 0; i < shown; i += 4) {
        unsigned x = 0;
        for (std::uint64_t j = 0; j < 4; ++j) x = x << 1 | (i + j < n && at(bit + i + j) ? 1u : 0u);
        s += d[x];
    }
    if (shown < n) s += "..";
    return "0x" + s;
}

// The result, dots included, is at most n characters long; n has to be at least 2, or n - 2 wraps
// round. With n = 72, a text of 100 characters keeps its first 70 and gets the two dots.
std::string cut(const std::string &s, std::size_t n) { return s.size() <= n ? s : s.substr(0, n - 2) + ".."; }

// A piece that belongs to the message as a whole has an empty path, so the name of the type stands
// in for it.
std::string shown_path(const asn1interp::Field &f, const std::string &type) { return f.path.empty() ? type : f.path; }

struct Row {
    std::string cells[6];
};

std::vector<Row> rows_of(const asn1interp::Layout &l, const std::vector<std::uint8_t> &m, const std::string &type) {
    // The order of the cells is a contract with text(), which pairs them with its headings by
    // index, aligns the first two as numbers and cuts the sixth.
    std::vector<Row> rows;
    for (const asn1interp::Field &f : l.fields)
        rows.push_back({{std::to_string(f.bit), std::to_string(f.bits), asn1interp::role_name(f.role),
                         shown_path(f, type), raw_bits(m, f.bit, f.bits), f.text}});
    return rows;
}

void text(std::ostream &out, const std::vector<Row> &rows) {
    static const char *heads[6] = {"bit", "width", "piece", "path", "bits", "value"};
    // Two passes are needed: the widths are the maximum over the headings and all rows, so no line
    // can be written before every row has been measured.
    std::size_t w[6];
    for (int c = 0; c < 6; ++c) w[c] = std::string(heads[c]).size();
    // The sixth column is not measured. It is the last one, so nothing has to line up after it,
    // and a long value would otherwise count for nothing but padding.
    for (const Row &r : rows)
        for (int c = 0; c < 5; ++c) w[c] = std::max(w[c], r.cells[c].size());
    auto line = [&](const std::string *cells) {
        std::string s = "  ";
        for (int c = 0; c < 6; ++c) {
            // Just the value is cut. The other cells stay whole, which keeps w[c] - cell.size()
            // below from going under zero, since w[c] was measured on those same uncut cells.
            const std::string cell = c == 5 ? cut(cells[c], 72) : cells[c];
            if (c < 2)  // numbers to the right
                s += std::string(w[c] - cell.size(), ' ') + cell;
            else if (c < 5)
                s += cell + std::string(w[c] - cell.size(), ' ');
            else
                s += cell;
            if (c < 5) s += "  ";
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out << s << "\n";
    };
    const std::string h[6] = {heads[0], heads[1], heads[2], heads[3], heads[4], heads[5]};
    line(h);
    for (const Row &r : rows) line(r.cells);
}

std::string esc(const std::string &s) {
    std::string o;
    // The text is taken octet by octet. The octets of a multi-octet UTF-8 character match none of
    // the four cases and pass through unchanged, which fits the utf-8 charset the page declares.
    for (const char ch : s) {
        switch (ch) {
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '&':
                o += "&amp;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += ch;
        }
    }
    return o;
}

const char *colour(asn1interp::Field::Role r, std::size_t i) {
    using R = asn1interp::Field::Role;
    // The index i matters for values alone: an even one gets the darker blue and an odd one the
    // lighter, so two values in a row can be told apart. Refused pieces take the default branch.
    switch (r) {
        case R::value:
            return i % 2 == 0 ? "#9ecae1" : "#c6dbef";
        case R::preamble:
        case R::bitmap:
            return "#fdd49e";
        case R::choice:
            return "#c7e9c0";
        case R::count:
        case R::length:
        case R::open:
            return "#dadaeb";
        case R::padding:
        case R::trailing:
            return "#eeeeee";
        case R::unknown:
            return "#fcbba1";
        default:
            return "#fb6a4a";
    }
}

// One message's section of the page: the bit map (rows of 64 bits; a piece that goes on past
// the end of a row goes on in the next) and the table.
void html_section(std::ostream &out, const std::string &title, const asn1interp::Layout &l,
                  const std::vector<std::uint8_t> &m, const std::string &type) {
    // Sizes in pixels but for kRow, which is in bits. A full row is 64 * 14 = 896 wide; the 60
    // added to the drawing's width hold the 40 left of the bits for the row's offset and a margin
    // on the right.
    constexpr std::uint64_t kRow = 64, kBit = 14, kHigh = 22;
    // An empty message counts as 8 bits, so that there is still one row on which the refused piece
    // can be drawn.
    const std::uint64_t nbits = std::max<std::uint64_t>(8 * m.size(), 8);
    const std::uint64_t nrows = (nbits + kRow - 1) / kRow;
    out << "<section><h2>" << esc(title) << "</h2>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kRow * kBit + 60 << "\" height=\""
        << nrows * (kHigh + 4) + 4 << "\">\n";
    for (std::uint64_t r = 0; r < nrows; ++r)
        out << "<text x=\"0\" y=\"" << r * (kHigh + 4) + 16 << "\" font-size=\"11\">" << r * kRow << "</text>\n";
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
        const asn1interp::Field &f = l.fields[i];
        const std::string path = shown_path(f, type);
        out << "<g class=\"piece\"><title>" << esc(path) << " (" << asn1interp::role_name(f.role) << ")\n"
            << esc(f.text) << "\nbits " << f.bit << "+" << f.bits << ": " << raw_bits(m, f.bit, f.bits) << "</title>";
        // the last name of the path in a piece wide enough for it
        const std::size_t dot = path.find_last_of('.');
        // A value or a CHOICE index is labelled by the last name of its path, so a.b[3] becomes
        // b[3] and a path without a dot is used whole. Other pieces are labelled by their role,
        // since their path names the value around them.
        const std::string label = f.role == asn1interp::Field::Role::value || f.role == asn1interp::Field::Role::choice
                                      ? (dot == std::string::npos ? path : path.substr(dot + 1))
                                      : asn1interp::role_name(f.role);
        // a refused piece of no width still shows where the decoder stopped
        const std::uint64_t width = std::max<std::uint64_t>(f.bits, 1);
        // Each turn draws the part of the piece that lies in one row. A piece at bit 60 of width
        // 10 gives 4 bits at x = 40 + 60 * 14 = 880 in row 0, then 6 bits at x = 40 in row 1.
        for (std::uint64_t b = f.bit; b < f.bit + width;) {
            const std::uint64_t row = b / kRow, in_row = std::min(f.bit + width - b, kRow - b % kRow);
            const std::uint64_t x = 40 + (b % kRow) * kBit, y = row * (kHigh + 4) + 2;
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << in_row * kBit << "\" height=\"" << kHigh
                << "\" fill=\"" << colour(f.role, i) << "\" stroke=\"#333\" stroke-width=\"0.5\"/>";
            // A character is reckoned as 7 pixels with 6 to spare. One bit is 14 wide and takes
            // one character (13); two bits are 28 wide and take three (27). A longer label is left
            // out, and the title still gives the path.
            if (label.size() * 7 + 6 <= in_row * kBit)
                out << "<text x=\"" << x + 3 << "\" y=\"" << y + 15 << "\" font-size=\"11\">" << esc(label)
                    << "</text>";
            b += in_row;
        }
        out << "</g>\n";
    }
    out << "</svg>\n<table>\n<tr><th>bit</th><th>width</th><th>piece</th><th>path</th><th>bits</th><th>value</th></"
           "tr>\n";
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
        const asn1interp::Field &f = l.fields[i];
        out << "<tr" << (f.role == asn1interp::Field::Role::refused ? " class=\"refused\"" : "") << "><td>" << f.bit
            << "</td><td>" << f.bits << "</td><td>" << asn1interp::role_name(f.role) << "</td><td>"
            << esc(shown_path(f, type)) << "</td><td class=\"bits\">" << esc(raw_bits(m, f.bit, f.bits)) << "</td><td>"
            << esc(f.text) << "</td></tr>\n";
    }
    out << "</table></section>\n";
}

}  // namespace

int run_explain(const std::vector<std::string> &args) {
    Options o;
    // A result of 0 or more ends the command with that status; a negative one means that the
    // options were read and the command goes on.
    if (const int r = o.parse(args, kType | kFrom | kMessages | kHtml, kHelp); r >= 0) return r;
    asn1interp::Codec codec = asn1interp::Codec::uper;
    if (!o.from.empty() && !codec_named(o.from, codec)) return usage_error("--from takes uper or oer", kHelp);
    Schema s;
    if (const int r = load_schema(o, true, s); r != kOk) return r;
    Input input;
    if (!input.open(o)) return kUsage;
    const std::string type = type_name(s.model, s.type);
    const char *codec_text = codec == asn1interp::Codec::uper ? "UPER" : "OER";
    // The sections gather here while the messages are read. The page file is opened after the last
    // message, so until then nothing is written to it.
    std::ostringstream page;
    input.run([&](const Message &m) {
        asn1interp::Layout l;
        asn1interp::Value v;
        ASN1_Error err;
        std::size_t used = 0;
        // The layout is filled for a refused message too, up to the refusal, so the table below is
        // printed whether or not ok is set. The decoded value v is not used further, since the
        // pieces carry their own text.
        const bool ok =
            s.interp->decode(codec, s.type, m.octets.data(), m.octets.size(), v, &used, &err, &l) == ASN1_ACCEPTED;
        const std::string title =
            m.where + ": " + type + ", " + codec_text + ", " + octets(m.octets.size()) + (ok ? "" : ", refused");
        std::cout << title << "\n";
        const std::vector<Row> rows = rows_of(l, m.octets, type);
        text(std::cout, rows);
        // The reason goes to the error stream as well, so it is seen when the table on standard
        // output is redirected.
        if (!ok) std::cerr << m.where << ": " << describe(err) << "\n";
        if (!o.html_file.empty()) html_section(page, title, l, m.octets, type);
        // The callback's result tells the input whether this message was accepted; the exit status
        // comes from input.finish() at the end.
        return ok;
    });
    if (!o.html_file.empty()) {
        std::ofstream f(o.html_file);
        f << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>asn1tool explain " << esc(type)
          << "</title>\n<style>\nbody { font-family: sans-serif; font-size: 13px; }\n"
             "table { border-collapse: collapse; margin: 8px 0 24px; }\n"
             "td, th { border: 1px solid #bbb; padding: 2px 6px; text-align: left; }\n"
             "td.bits { font-family: monospace; }\ntr.refused td { background: #fcbba1; }\n"
             "g.piece:hover rect { stroke: #000; stroke-width: 2; }\n</style></head><body>\n"
          << "<h1>" << esc(type) << " (" << codec_text << ")</h1>\n<p>";
        using R = asn1interp::Field::Role;
        // The legend has one entry for each colour rather than for each role: count stands for
        // length and open too, preamble for the extension bitmap, and padding for trailing. A new
        // colour in colour() needs an entry here.
        for (const R r : {R::value, R::preamble, R::choice, R::count, R::padding, R::unknown, R::refused})
            f << "<span style=\"background:" << colour(r, 0) << ";padding:1px 6px;margin-right:4px\">"
              << (r == R::count      ? "count, length"
                  : r == R::preamble ? "preamble, ext bitmap"
                                     : asn1interp::role_name(r))
              << "</span>";
        f << "</p>\n" << page.str() << "</body></html>\n";
        // A file that could not be opened leaves the stream in a failed state, so this one test
        // after the writing covers the opening as well. Its status takes the place of the one for
        // the messages.
        if (!f) {
            std::cerr << "asn1tool: cannot write " << o.html_file << "\n";
            return kUsage;
        }
    }
    return input.finish();
}

}  // namespace asn1tool
