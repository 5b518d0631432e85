// Fuzz target: a script of OER reads on a stream bound to exactly the input bytes,
// every step checked against the model in harness_oer.h.
#include <cstdio>
#include <cstdlib>

#include "harness_oer.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Trace lines are exercised too; keep them out of the fuzzer's terminal.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const asn1_fuzz::Script sc = asn1_fuzz::parse_script(data, size);
    asn1_fuzz::Failure f;
    if (!asn1_fuzz::run_oer_script(sc.ops, sc.bytes, sc.max, f)) {
        std::fprintf(stderr, "fuzz_oer_decode: %s\n", f.message().c_str());
        std::abort();
    }
    return 0;
}
