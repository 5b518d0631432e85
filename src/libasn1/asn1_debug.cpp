// asn1_debug.cpp - the process-wide trace level and asn1_set_debug (core library).
// The trace lines themselves are printed by each codec, in its own files.
#include "asn1common.h"

extern "C" {

uint8_t _asn1_debug_on_ = 0;

void asn1_set_debug(uint8_t flag) { _asn1_debug_on_ = flag; }

}  // extern "C"
