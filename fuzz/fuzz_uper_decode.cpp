// Fuzz target: a script of UPER reads on a stream bound to exactly the input bytes,
// every step checked against the model in harness_uper.h.
#include "harness_uper.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    asn1_fuzz::quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return asn1_fuzz::fuzz_script("fuzz_uper_decode", asn1_fuzz::run_uper_script, data, size);
}
