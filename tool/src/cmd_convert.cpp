// asn1tool convert: messages from one encoding to another, one output line each.
#include <iostream>

#include "cli.hpp"

namespace asn1tool {

namespace {

// Reads each message into a value with the --from encoding and writes that value in the --to form.
// Both codec names are settled before the schema is loaded, so a wrong word ends the run early.
// Results go to standard output and refusals to standard error, and a refused message does not
// stop the ones after it.
const char kHelp[] =
    "usage: asn1tool convert --schema FILE.asn... --type TYPE --from uper|oer|jer\n"
    "                        --to uper|oer|jer|asn1 [--in FILE [--binary]] [HEX...]\n"
    "\n"
    "Converts each message of type TYPE (Module.TYPE when names repeat) from one encoding to\n"
    "another, one output line a message (hex text, the X.697 JSON text for jer, ASN.1 value\n"
    "notation for asn1).\n"
    "\n"
    "  --schema FILE...  the ASN.1 module files (the option may be repeated)\n"
    "  --type TYPE       the type of the messages\n"
    "  --from CODEC      uper, oer or jer (then each message is a line of JSON text)\n"
    "  --to CODEC        uper, oer, jer (X.697 JSON) or asn1 (ASN.1 value notation)\n"
    "  --in FILE         read the messages from FILE, one hex line each ('-': standard input)\n"
    "  --binary          FILE holds one message as its octets\n"
    "  HEX...            the messages as hex arguments; with neither HEX nor --in, the standard\n"
    "                    input is read\n"
    "\n"
    "Exit status: 0 every message converted, 1 a message refused (reason and component path on\n"
    "standard error, the other messages still converted), 2 a usage error or a schema error.\n";

// Separate from asn1interp::Codec because jer and asn1 are written by calls of their own, not by
// encode.
enum class Out : std::uint8_t { uper, oer, jer, asn1 };

}  // namespace

int run_convert(const std::vector<std::string> &args) {
    Options o;
    if (const int r = o.parse(args, kType | kFrom | kTo | kMessages, kHelp); r >= 0) return r;
    asn1interp::Codec from{};
    const bool from_jer = o.from == "jer";  // each message a line of JSON text
    // codec_named knows only uper and oer, so jer is tested first; `from` then keeps its initial
    // value and is not used.
    if (!from_jer && !codec_named(o.from, from))
        return usage_error(o.from.empty() ? "--from and --to are needed" : "--from takes uper, oer or jer", kHelp);
    Out to{};
    if (o.to == "uper")
        to = Out::uper;
    else if (o.to == "oer")
        to = Out::oer;
    else if (o.to == "jer")
        to = Out::jer;
    else if (o.to == "asn1")
        to = Out::asn1;
    else
        return usage_error(o.to.empty() ? "--from and --to are needed" : "--to takes uper, oer, jer or asn1", kHelp);

    Schema s;
    if (const int r = load_schema(o, true, s); r != kOk) return r;
    Input input;
    // For jer the lines are kept as text instead of being read as hex.
    if (!input.open(o, from_jer)) return kUsage;
    const asn1interp::Interp &in = *s.interp;
    asn1interp::Value v;  // (one for every message: the decoder reuses its storage)
    input.run([&](const Message &m) {
        ASN1_Error err;
        // from_jer is not given `used`, so starting at the full octet count keeps the check for
        // leftover octets quiet for JSON. A decode that takes 3 of 5 octets leaves a difference of
        // 2.
        std::size_t used = m.octets.size();
        const ASN1_Refusal r = from_jer ? in.from_jer(s.type, m.text, v, &err)
                                        : in.decode(from, s.type, m.octets.data(), m.octets.size(), v, &used, &err);
        if (r != ASN1_ACCEPTED) {
            std::cerr << m.where << ": " << describe(err) << "\n";
            return false;
        }
        // Only a notice: the message is still converted and does not count as failed.
        if (used != m.octets.size())
            std::cerr << m.where << ": " << octets(m.octets.size() - used) << " after the value left alone\n";
        if (to == Out::jer) {
            std::cout << in.jer(s.type, v) << "\n";
            return true;
        }
        if (to == Out::asn1) {
            std::cout << in.value_notation(s.type, v) << "\n";
            return true;
        }
        std::vector<std::uint8_t> out;
        // The text forms have returned by now, so anything but uper here is oer.
        if (in.encode(to == Out::uper ? asn1interp::Codec::uper : asn1interp::Codec::oer, s.type, v, out, &err) !=
            ASN1_ACCEPTED) {
            // A value that was read can still be refused by the encoder. Nothing is printed for it
            // on standard output, so output lines need not match input lines one for one.
            std::cerr << m.where << ": " << describe(err) << "\n";
            return false;
        }
        std::cout << hex(out) << "\n";
        return true;
    });
    return input.finish();
}

}  // namespace asn1tool
