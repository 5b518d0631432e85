// Generated decoders on hostile input. The first octet picks a type of the module's table and
// the codec, the rest is the message. Whatever the octets say:
// - a decoder reads nothing outside the message (AddressSanitizer), and a refusal leaves the
//   value as its initialiser does;
// - a value that decodes prints as JSON within any buffer size; when its check accepts it, it
//   encodes to the octets the decoder took, or (for a form only a decoder reads, such as a
//   DEFAULT value sent) to octets that decode to the same value and encode to themselves.
// FUZZ_TYPES / FUZZ_TYPE_COUNT name the table of the module under test, FUZZ_HEADER its header.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include FUZZ_HEADER
#include "common/vectors.hpp"

namespace {

using vectors::Slot;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_generated: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || FUZZ_TYPE_COUNT == 0) return 0;
    const ASN1_TypeEntry &t = FUZZ_TYPES[(data[0] >> 1) % FUZZ_TYPE_COUNT];
    const bool oer = (data[0] & 1u) != 0;
    const std::uint8_t *msg = data + 1;
    const std::size_t len = size - 1;
    // The message in a buffer of its own size, so that a read past it is seen.
    std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[len == 0 ? 1 : len]);
    if (len != 0) std::memcpy(in.get(), msg, len);

    Slot v(t.size), fresh(t.size);
    std::memset(v.get(), 0xA5, t.size);  // the decoder starts from garbage, as a caller's stack
    t.init(fresh.get());
    std::size_t used = 0;
    ASN1_Error err;
    const ASN1_Refusal r = (oer ? t.decode_oer : t.decode_uper)(v.get(), in.get(), len, &used, &err);
    if (r != ASN1_ACCEPTED) {
        if (!t.equal(v.get(), fresh.get())) fail("a refused decode left the value other than initialised");
        return 0;
    }
    if (used > len) fail("the decoder took more octets than it was given");
    char small[24];
    const std::size_t need = t.print_jer(v.get(), small, sizeof small);
    std::vector<char> text(need + 1);
    if (t.print_jer(v.get(), text.data(), text.size()) != need || text[need] != '\0')
        fail("the JSON printer gives two lengths");
    // A decoder takes values its encoder refuses: an extension item of an ENUMERATED the
    // schema does not know, and values outside a constraint the codec leaves out of the
    // encoding (a UTF8String's SIZE). The check refuses those too; the others must encode.
    if (t.check(v.get(), &err) != ASN1_ACCEPTED) return 0;
    std::vector<std::uint8_t> out(used + 16);
    std::size_t written = 0;
    if ((oer ? t.encode_oer : t.encode_uper)(v.get(), out.data(), out.size(), &written, &err) != ASN1_ACCEPTED) {
        std::fprintf(stderr, "fuzz_generated: %s as %s: %s: %s\n", t.name, oer ? "OER" : "UPER", err.path, err.text);
        fail("a decoded value does not encode");
    }
    if (written != used || std::memcmp(out.data(), msg, used) != 0) {
        // A decoder also reads forms the encoder does not write (a DEFAULT component sent with
        // its default value): the octets written then decode to the same value, and write
        // themselves again.
        Slot again(t.size);
        std::size_t used2 = 0, written2 = 0;
        std::vector<std::uint8_t> out2(written + 16);
        if ((oer ? t.decode_oer : t.decode_uper)(again.get(), out.data(), written, &used2, &err) != ASN1_ACCEPTED ||
            used2 != written || !t.equal(again.get(), v.get()))
            fail("a decoded value encodes to octets that do not decode to it");
        if ((oer ? t.encode_oer : t.encode_uper)(again.get(), out2.data(), out2.size(), &written2, &err) !=
                ASN1_ACCEPTED ||
            written2 != written || std::memcmp(out2.data(), out.data(), written) != 0)
            fail("a value's encoding does not write itself again");
    }
    return 0;
}
