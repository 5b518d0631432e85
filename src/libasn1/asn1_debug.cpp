// asn1_debug.cpp - the process-wide trace level and lenient switch, and the texts of the
// refusal reasons (core library). The trace lines themselves are rendered by each codec's
// tracer, in its own files.
#include "asn1common.h"

extern "C" {

uint8_t _asn1_debug_on_ = 0;
uint8_t _asn1_lenient_ = 0;

void asn1_set_debug(uint8_t flag) { _asn1_debug_on_ = flag; }

void asn1_set_lenient(uint8_t on) { _asn1_lenient_ = on; }

const char *asn1_refusal_text(ASN1_Refusal r) {
    switch (r) {
        case ASN1_ACCEPTED:
            return "none";
        case ASN1_OUT_OF_ROOM:
            return "out of room";
        case ASN1_CONSTRAINT:
            return "value outside its constraint";
        case ASN1_MALFORMED:
            return "malformed encoding";
        case ASN1_ARGUMENT:
            return "invalid argument";
    }
    return "unknown";
}

}  // extern "C"
