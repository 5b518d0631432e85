// Fuzz target: a script of OER reads on a stream bound to exactly the input bytes,
// every step checked against the model in harness_oer.h.
#include "harness_oer.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    asn1_fuzz::quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return asn1_fuzz::fuzz_script("fuzz_oer_decode", asn1_fuzz::run_oer_script, data, size);
}
