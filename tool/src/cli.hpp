// cli.hpp - what the subcommands of asn1tool share: option parsing, schema loading, the
// messages read (hex arguments, --in FILE as hex lines or one binary message, the standard
// input) and the summary of a run.
#ifndef ASN1TOOL_CLI_HPP
#define ASN1TOOL_CLI_HPP

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "interp.hpp"

namespace asn1tool {

// Exit status of every subcommand.
enum Status : int { kOk = 0, kProblem = 1, kUsage = 2 };

// The options a subcommand takes (Options::parse refuses the others).
enum Accept : unsigned {
    kType = 1u << 0,      // --type T
    kFrom = 1u << 1,      // --from CODEC
    kTo = 1u << 2,        // --to CODEC
    kMessages = 1u << 3,  // HEX arguments, --in FILE, --binary
    kHtml = 1u << 4,      // --html FILE
    kTypeOptional = 1u << 5,
    kRandom = 1u << 6,  // --seed N, --count N, --max-length N
};

struct Options {
    std::vector<std::string> schemas;
    std::vector<std::string> messages;  // hex arguments
    std::string type, from, to, in_file, html_file;
    bool binary = false;
    bool help = false;
    std::uint64_t seed = 1, count = 1, max_length = 24;

    // Reads `args` (the words after the subcommand's name). On a usage error prints `why`
    // and the usage text on stderr and returns kUsage; -1 when the run goes on.
    int parse(const std::vector<std::string> &args, unsigned accept, const char *usage);
};

// Prints "asn1tool: why" and the usage text on stderr; returns kUsage.
int usage_error(const std::string &why, const char *usage);

// "uper" or "oer" as a codec; false for another word.
bool codec_named(const std::string &s, asn1interp::Codec &out);

// The modules of the schema files, their interpreter and the type named by --type.
struct Schema {
    asn1gen::Model model;
    std::unique_ptr<asn1interp::Interp> interp;
    asn1gen::TypeId type = asn1gen::kNoType;
};
// Loads the files (diagnostics on stderr); with `type_needed` also finds the type. Returns
// kOk, or kUsage for a schema that does not load or a type it does not have.
int load_schema(const Options &o, bool type_needed, Schema &s);

// One message of the input: where it came from ("message N" for the N-th argument, "line N"
// of --in or the standard input, the file name of a binary one) and its octets.
struct Message {
    std::string where;
    std::vector<std::uint8_t> octets;
    std::string text;  // the line itself, for an input of text lines (Input::open)
};

// The messages of a run, one at a time; counts them and the failed ones, and shows the
// progress on a terminal (standard error one, standard output not) and a summary at the end
// of a run of more than one.
class Input {
public:
    // Opens --in (or the standard input when there is neither --in nor a hex argument);
    // false (the reason on stderr) when the file does not open. With `text_lines`, each
    // argument and line is a message of text (Message::text, as JSON input would be), not hex.
    bool open(const Options &o, bool text_lines = false);
    // Calls `each` for every message; `each` returns false for a failed message. A line
    // that is not hex text is reported ("line N: not hex text") and counted as failed.
    void run(const std::function<bool(const Message &)> &each);
    std::size_t total() const { return total_; }
    std::size_t failed() const { return failed_; }
    // kOk when no message failed, else kProblem; prints the summary for a run of more than
    // one message.
    int finish();

private:
    void one(const Message &m, const std::function<bool(const Message &)> &each);
    void progress(bool last);

    const Options *o_ = nullptr;
    std::unique_ptr<std::istream> file_;
    std::istream *lines_ = nullptr;
    bool tty_ = false;
    bool text_ = false;
    std::size_t total_ = 0, failed_ = 0;
    std::chrono::steady_clock::time_point start_{}, shown_{};
};

// "reason at path" (the path left out when empty) of a refusal.
std::string describe(const ASN1_Error &e);

// Hex text of octets (upper case, no spaces); reads hex text (spaces allowed).
std::string hex(const std::vector<std::uint8_t> &v);
bool unhex(const std::string &text, std::vector<std::uint8_t> &out);

// "1 octet", "N octets".
inline std::string octets(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " octet" : " octets"); }

// The type's name as the model spells it.
std::string type_name(const asn1gen::Model &m, asn1gen::TypeId t);

}  // namespace asn1tool

#endif
