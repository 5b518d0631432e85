// A JER decoder generated against the installed package: JSON text in any member order read
// into the struct, and a refusal with its path.
#include <cstdio>
#include <string_view>

#include "V2xMessages_jer.h"

int main() {
    V2xMessages_Position p;
    ASN1_Error err;
    if (V2xMessages::decode_jer(p, std::string_view("{\"elevation\":12,\"longitude\":-7,\"latitude\":5}"), &err) !=
            ASN1_ACCEPTED ||
        p.latitude != 5 || p.longitude != -7 || !p.has_elevation || p.elevation != 12) {
        std::fprintf(stderr, "jer_consumer: %s: %s\n", err.path, err.text);
        return 1;
    }
    if (V2xMessages::decode_jer(p, std::string_view("{\"latitude\":5}"), &err) != ASN1_MALFORMED ||
        std::string_view(err.path) != "longitude") {
        std::fprintf(stderr, "jer_consumer: a missing member was not refused\n");
        return 1;
    }
    std::puts("jer_consumer: ok");
    return 0;
}
