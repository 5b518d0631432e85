// asn1tool check: decodes each message and reports every problem of it, not only the first:
// a refusal of the decoder, each constraint the value breaks (Interp::check_all), octets
// after the value, padding bits that are not zero and an encoding that is not the one the
// encoder gives for the value.
#include <iostream>

#include "cli.hpp"

namespace asn1tool {

namespace {

// Decodes each message, gathers everything wrong with it in a list and prints that list, or "ok",
// on standard output. A message the decoder accepts goes on through constraint, length and padding
// checks and is then encoded again for comparison. The callback's result feeds Input's failure
// count, from which the exit status comes.
const char kHelp[] =
    "usage: asn1tool check --schema FILE.asn... --type TYPE [--from uper|oer] [--in FILE [--binary]]\n"
    "                      [HEX...]\n"
    "\n"
    "Decodes each message of type TYPE and reports every problem found in it, one line each\n"
    "on standard output ('where: problem at path'), or 'where: ok':\n"
    "  - the decoder's refusal (the message is not read further);\n"
    "  - each constraint the decoded value breaks (also the ones the decoder does not see);\n"
    "  - octets after the value; padding bits that are not zero;\n"
    "  - octets that differ from the encoding of the value read (a form that is not canonical).\n"
    "\n"
    "  --schema FILE...  the ASN.1 module files (the option may be repeated)\n"
    "  --type TYPE       the type of the messages\n"
    "  --from CODEC      uper (the default) or oer\n"
    "  --in FILE         read the messages from FILE, one hex line each ('-': standard input)\n"
    "  --binary          FILE holds one message as its octets\n"
    "  HEX...            the messages as hex arguments (else the standard input is read)\n"
    "\n"
    "Exit status: 0 no problem, 1 a problem found in a message, 2 a usage or schema error.\n";

}  // namespace

int run_check(const std::vector<std::string> &args) {
    Options o;
    if (const int r = o.parse(args, kType | kFrom | kMessages, kHelp); r >= 0) return r;
    // Stands when --from is absent; codec_named is asked only about a word that was given.
    asn1interp::Codec codec = asn1interp::Codec::uper;
    if (!o.from.empty() && !codec_named(o.from, codec)) return usage_error("--from takes uper or oer", kHelp);
    Schema s;
    if (const int r = load_schema(o, true, s); r != kOk) return r;
    Input input;
    if (!input.open(o)) return kUsage;
    const asn1interp::Interp &in = *s.interp;
    input.run([&](const Message &m) {
        std::vector<std::string> problems;
        asn1interp::Value v;
        asn1interp::Layout l;
        ASN1_Error err;
        std::size_t used = 0;
        // After a refusal neither the value nor the layout is examined, so the refusal is the
        // message's single problem.
        if (in.decode(codec, s.type, m.octets.data(), m.octets.size(), v, &used, &err, &l) != ASN1_ACCEPTED) {
            problems.push_back(describe(err));
        } else {
            std::vector<ASN1_Error> all;
            in.check_all(s.type, v, all);
            for (const ASN1_Error &e : all) problems.push_back(describe(e));
            // `used` counts octets: a message of 10 with 8 used reports "2 octets after the
            // value".
            if (used != m.octets.size()) problems.push_back(octets(m.octets.size() - used) + " after the value");
            for (const asn1interp::Field &f : l.fields) {
                if (f.role != asn1interp::Field::Role::padding) continue;
                bool zero = true;
                // Bits are numbered from the most significant bit of the first octet. A field at
                // bit 13 of 3 bits reads octet 1 with shifts 2, 1 and 0; if that octet is 0x05,
                // the report is "padding bits 13+3 not zero".
                for (std::uint64_t b = f.bit; b < f.bit + f.bits; ++b)
                    zero = zero && ((m.octets[b / 8] >> (7 - b % 8)) & 1u) == 0;
                if (!zero)
                    problems.push_back("padding bits " + std::to_string(f.bit) + "+" + std::to_string(f.bits) +
                                       " not zero" + (f.path.empty() ? "" : " at " + f.path));
            }
            std::vector<std::uint8_t> again;
            // Tried even when problems were found, so an encoder refusal is added to them.
            if (in.encode(codec, s.type, v, again, &err) != ASN1_ACCEPTED) {
                problems.push_back("the value read does not encode: " + describe(err));
            } else if (problems.empty() && again != m.octets) {
                // Compared only when nothing else was found: extra octets or set padding bits
                // would make the encodings differ anyway and only repeat the problem.
                problems.push_back("not the canonical encoding of the value read: " + hex(again));
            }
        }
        if (problems.empty()) std::cout << m.where << ": ok\n";
        for (const std::string &p : problems) std::cout << m.where << ": " << p << "\n";
        // A message with several problems prints several lines but counts as one failure.
        return problems.empty();
    });
    return input.finish();
}

}  // namespace asn1tool
