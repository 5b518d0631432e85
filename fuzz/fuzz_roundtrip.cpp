// Fuzz target: the input describes a message (typed fields, constraints, values); it is
// encoded with UPER and with OER into buffers of a random sufficient size and decoded
// again, and every value must come back (message.h). The decode of each valid encoding
// is also checked step by step against the reader models. The same input, read as a
// script, then drives the writers of both codecs on exact-size buffers (harness_writers.h).
#include <cstdio>
#include <cstdlib>

#include "harness_oer.h"
#include "harness_uper.h"
#include "harness_writers.h"
#include "message.h"

namespace {

[[noreturn]] void report(const char *what, const asn1_fuzz::Failure &f) {
    std::fprintf(stderr, "fuzz_roundtrip (%s): %s\n", what, f.message().c_str());
    std::abort();
}

uint32_t exact_bound(const std::vector<uint8_t> &bytes) { return asn1_fuzz::bound_for(bytes.size(), 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace asn1_fuzz;
    ByteSource src(data, size);
    const Message msg = make_message(src);
    Failure f;
    if (!uper_round_trip(msg, f)) report("UPER", f);
    if (!oer_round_trip(msg, f)) report("OER", f);

    const Encoding u = uper_encoding(msg);
    if (!u.bytes.empty() && u.bytes.size() <= kMaxStreamOctets &&
        !run_uper_script(uper_reads(msg), u.bytes, exact_bound(u.bytes), f))
        report("UPER reads", f);
    const Encoding o = oer_encoding(msg);
    if (!o.bytes.empty() && o.bytes.size() <= kMaxStreamOctets &&
        !run_oer_script(oer_reads(msg), o.bytes, exact_bound(o.bytes), f))
        report("OER reads", f);

    const Script writes = parse_script(data, size);
    if (!run_uper_writers(writes, f)) report("UPER writers", f);
    if (!run_oer_writers(writes, f)) report("OER writers", f);
    return 0;
}
