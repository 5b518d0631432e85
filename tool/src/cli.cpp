// cli.cpp - option parsing, schema loading, message input and the run's summary.
#include "cli.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace asn1tool {

// Turns the words after a subcommand's name into Options, loads the schema they name and feeds the
// messages to a callback one at a time. The subcommands call in a fixed order: Options::parse,
// load_schema, Input::open, Input::run, Input::finish. Input keeps a pointer to the Options, which
// therefore must outlive it, and its counters carry from run to finish, where they decide the exit
// status. Errors and progress go to standard error, so standard output holds results only.
int usage_error(const std::string &why, const char *usage) {
    std::cerr << "asn1tool: " << why << "\n" << usage;
    return kUsage;
}

// On false `out` keeps its value, so a caller can set a default first.
bool codec_named(const std::string &s, asn1interp::Codec &out) {
    if (s == "uper")
        out = asn1interp::Codec::uper;
    else if (s == "oer")
        out = asn1interp::Codec::oer;
    else
        return false;
    return true;
}

namespace {

// Tells a further schema file from a hex argument after --schema by its ending alone,
// case-sensitively; a word starting with "--" is left to the option parser.
bool schema_file(const std::string &a) {
    return a.rfind("--", 0) != 0 && (a.ends_with(".asn") || a.ends_with(".asn1"));
}

// A decimal number of 64 bits.
bool number(const std::string &s, std::uint64_t &out) {
    // The largest 64-bit value has 20 digits; leading zeros count towards that length too.
    if (s.empty() || s.size() > 20) return false;
    std::uint64_t v = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9') return false;
        const auto d = static_cast<std::uint64_t>(ch - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161 a next digit of 5 passes and gives the maximum, while 6 lowers the
        // limit to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    // Written only on success, so a refused number leaves the option's default in place.
    out = v;
    return true;
}

}  // namespace

// Words are handled left to right, so an error before --help wins over it. Help returns kOk at
// once, skipping the checks after the loop; callers stop on any result of 0 or more.
int Options::parse(const std::vector<std::string> &args, unsigned accept, const char *usage) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Takes the next word as it stands, so "--in -" works, and moves `i` past it so the loop
        // does not read it again.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // An option the subcommand does not accept fails its branch and falls through to "unknown
        // option".
        auto takes = [&](unsigned what) { return (accept & what) != 0; };
        std::string v;
        if (a == "--help" || a == "-h") {
            help = true;
            std::cout << usage;
            return kOk;
        } else if (a == "--schema") {
            // The first file may have any name; only the ones after it need a schema ending.
            // "--schema a.asn b.asn 0A1B" gives two schemas and leaves 0A1B as a message.
            if (!value(v)) return usage_error("--schema needs a file", usage);
            schemas.push_back(v);
            // more files up to the next option
            while (i + 1 < args.size() && schema_file(args[i + 1])) schemas.push_back(args[++i]);
        } else if (a == "--type" && takes(kType | kTypeOptional)) {
            if (!value(type)) return usage_error("--type needs a type name", usage);
        } else if (a == "--from" && takes(kFrom)) {
            if (!value(from)) return usage_error("--from needs a codec", usage);
        } else if (a == "--to" && takes(kTo)) {
            if (!value(to)) return usage_error("--to needs a codec", usage);
        } else if (a == "--in" && takes(kMessages)) {
            if (!value(in_file)) return usage_error("--in needs a file", usage);
        } else if (a == "--binary" && takes(kMessages)) {
            binary = true;
        } else if (a == "--html" && takes(kHtml)) {
            if (!value(html_file)) return usage_error("--html needs a file", usage);
        } else if (a == "--seed" && takes(kRandom)) {
            if (!value(v) || !number(v, seed)) return usage_error("--seed takes a number", usage);
        } else if (a == "--count" && takes(kRandom)) {
            if (!value(v) || !number(v, count)) return usage_error("--count takes a number", usage);
        } else if (a == "--max-length" && takes(kRandom)) {
            if (!value(v) || !number(v, max_length) || max_length > 1000000)
                return usage_error("--max-length takes a number up to 1000000", usage);
        } else if (a.rfind("--", 0) == 0) {
            // Must come before the message branch, or a misspelt option would be taken for a hex
            // argument.
            return usage_error("unknown option '" + a + "'", usage);
        } else if (takes(kMessages)) {
            messages.push_back(a);
        } else {
            return usage_error("unexpected argument '" + a + "'", usage);
        }
    }
    // These checks wait until all words are read, since options may come in any order.
    if (schemas.empty()) return usage_error("no --schema", usage);
    if ((accept & kType) != 0 && type.empty()) return usage_error("no --type", usage);
    if (binary && in_file.empty()) return usage_error("--binary reads the message of --in FILE", usage);
    if (binary && !messages.empty()) return usage_error("--binary takes no hex argument", usage);
    return -1;
}

int load_schema(const Options &o, bool type_needed, Schema &s) {
    std::vector<asn1gen::Diagnostic> diags;
    const bool loaded = asn1gen::load_files(o.schemas, s.model, diags);
    // Printed before the result is looked at, so diagnostics of a successful load show too.
    for (const auto &d : diags) std::cerr << asn1gen::format(d) << "\n";
    if (!loaded) return kUsage;
    s.interp = std::make_unique<asn1interp::Interp>(s.model);
    // A type that was given is looked up even when it is optional, so a wrong name is still an
    // error.
    if (!type_needed && o.type.empty()) return kOk;
    s.type = s.interp->find(o.type);
    if (s.type == asn1gen::kNoType) {
        std::cerr << "asn1tool: no type '" << o.type << "' in the schema\n";
        return kUsage;
    }
    return kOk;
}

std::string describe(const ASN1_Error &e) {
    // Builds "text (reason) at path", with "refused" standing in for an empty text.
    std::string s = e.text[0] != '\0' ? e.text : "refused";
    s += " (";
    s += asn1_refusal_text(e.reason);
    s += ")";
    if (e.path[0] != '\0') {
        s += " at ";
        s += e.path;
    }
    return s;
}

std::string hex(const std::vector<std::uint8_t> &v) {
    static const char *d = "0123456789ABCDEF";
    std::string s;
    s.reserve(2 * v.size());
    for (const std::uint8_t o : v) {
        s += d[o >> 4];
        s += d[o & 15];
    }
    return s;
}

bool unhex(const std::string &text, std::vector<std::uint8_t> &out) {
    out.clear();
    // Holds the first digit of a pair, or -1 between pairs. For "4a" it becomes 4, then 4 << 4 |
    // 10 pushes 0x4A. Blanks are skipped even inside a pair, so "4 a" reads the same.
    int half = -1;
    for (const char ch : text) {
        int d = -1;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else if (ch == ' ' || ch == '\t' || ch == '\r')
            continue;
        else
            return false;
        if (half < 0) {
            half = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(half << 4 | d));
            half = -1;
        }
    }
    // An odd number of digits is refused; empty text is accepted as no octets. After a false,
    // `out` may hold the octets read so far.
    return half < 0;
}

std::string type_name(const asn1gen::Model &m, asn1gen::TypeId t) { return m.type(t).name; }

// ---- input -----------------------------------------------------------------------------

bool Input::open(const Options &o, bool text_lines) {
    o_ = &o;
    text_ = text_lines;
    // (a progress line between output lines on the same terminal would only get in the way)
    tty_ = ::isatty(2) != 0 && ::isatty(1) == 0;
    if (!o.in_file.empty() && o.in_file != "-") {
        // Binary mode keeps the platform from translating line ends inside the message.
        auto f = std::make_unique<std::ifstream>(o.in_file, o.binary ? std::ios::binary : std::ios::in);
        if (!*f) {
            std::cerr << "asn1tool: cannot read " << o.in_file << "\n";
            return false;
        }
        // file_ owns the stream and lines_ only borrows it, which lets the standard input be used
        // the same way.
        file_ = std::move(f);
        lines_ = file_.get();
    } else if (!o.in_file.empty() || o.messages.empty()) {
        // Reached for "-" or when there are no arguments. With arguments and no --in, lines_ stays
        // null and run ends after the arguments.
        lines_ = &std::cin;
    }
    return true;
}

void Input::one(const Message &m, const std::function<bool(const Message &)> &each) {
    ++total_;
    if (!each(m)) ++failed_;
    progress(false);
}

void Input::run(const std::function<bool(const Message &)> &each) {
    start_ = shown_ = std::chrono::steady_clock::now();
    std::size_t number = 0;
    for (const std::string &text : o_->messages) {
        Message m;
        m.where = "message " + std::to_string(++number);
        if (text_) {
            m.text = text;
        } else if (!unhex(text, m.octets)) {
            // Counted here because `each` is not called for it; the run goes on with the next
            // message.
            std::cerr << m.where << ": not hex text\n";
            ++total_;
            ++failed_;
            continue;
        }
        one(m, each);
    }
    if (lines_ == nullptr) return;
    if (o_->binary) {
        Message m;
        m.where = o_->in_file == "-" ? "standard input" : o_->in_file;
        // Stream buffer iterators skip no white space, so every octet up to the end of the stream
        // arrives unchanged.
        m.octets.assign(std::istreambuf_iterator<char>(*lines_), std::istreambuf_iterator<char>());
        one(m, each);
        return;
    }
    std::string line;
    std::size_t n = 0;
    while (std::getline(*lines_, line)) {
        // Blank lines are counted before they are skipped, so the number matches the line in the
        // file.
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Message m;
        m.where = "line " + std::to_string(n);
        if (text_) {
            m.text = line;
        } else if (!unhex(line, m.octets)) {
            std::cerr << m.where << ": not hex text\n";
            ++total_;
            ++failed_;
            continue;
        }
        one(m, each);
    }
}

// A progress line on a terminal, at most a few times a second.
void Input::progress(bool last) {
    if (!tty_ || total_ < 2) return;
    const auto now = std::chrono::steady_clock::now();
    // The last call passes the 200 ms limit, since it must clear the line whatever the time.
    if (!last && now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    std::fprintf(stderr, "\r%zu messages, %zu failed ...", total_, failed_);
    // Returns to the line's start and erases it, so the summary starts on an empty line.
    if (last) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

int Input::finish() {
    std::cout.flush();  // (the summary after the output it sums up)
    if (total_ > 1) {
        progress(true);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = s > 0 ? static_cast<double>(total_) / s : 0.0;
        std::fprintf(stderr, "%zu messages, %zu failed, %.0f msg/s\n", total_, failed_, rate);
    }
    // A run without messages has no failures either and gives kOk.
    return failed_ == 0 ? kOk : kProblem;
}

}  // namespace asn1tool
