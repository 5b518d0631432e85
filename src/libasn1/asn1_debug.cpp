// The process-wide trace level and its setter.
#include "asn1common.h"

extern "C" {

uint8_t _asn1_debug_on_ = 0;

void asn1_set_debug(uint8_t flag) { _asn1_debug_on_ = flag; }

}  // extern "C"
