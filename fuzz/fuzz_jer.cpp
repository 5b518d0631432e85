// Generated JER decoders (asn1gen --jer-decode) on hostile text. The input is a type name, a
// newline and the JSON text; a name the module does not have picks a type by its hash. Whatever
// the text says:
// - the decoder reads nothing outside the text (AddressSanitizer), and a refusal leaves the
//   value as its initialiser does, with a NUL-terminated path and text;
// - an accepted value passes its check, prints as JSON, and that text reads back to an equal
//   value that prints the same text.
// FUZZ_JER_TYPES / FUZZ_JER_TYPE_COUNT name the module's table of JER decoders, FUZZ_HEADER
// its M_jer.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include FUZZ_HEADER

namespace {

struct Buffer {
    explicit Buffer(std::size_t n) : words(n / sizeof(std::max_align_t) + 1) {}
    void *data() { return words.data(); }
    std::vector<std::max_align_t> words;
};

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_jer: %s\n", what);
    std::abort();
}

std::string print(const ASN1_TypeEntry &t, const void *v) {
    std::string text(t.print_jer(v, nullptr, 0) + 1, '\0');
    t.print_jer(v, text.data(), text.size());
    text.pop_back();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (FUZZ_JER_TYPE_COUNT == 0) return 0;
    const char *text = reinterpret_cast<const char *>(data);
    const char *nl = static_cast<const char *>(std::memchr(text, '\n', size));
    const std::size_t name_len = nl == nullptr ? 0 : static_cast<std::size_t>(nl - text);
    const std::string name(text, name_len);
    const ASN1_JerDecodeEntry *e = nullptr;
    std::size_t hash = 0;
    for (const char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < FUZZ_JER_TYPE_COUNT && e == nullptr; ++i)
        if (name == FUZZ_JER_TYPES[i].type->name) e = &FUZZ_JER_TYPES[i];
    if (e == nullptr) e = &FUZZ_JER_TYPES[hash % FUZZ_JER_TYPE_COUNT];
    const ASN1_TypeEntry &t = *e->type;

    // the text in a buffer of its own size, so that a read past it is seen
    const std::size_t skip = nl == nullptr ? 0 : name_len + 1;
    const std::size_t len = size - skip;
    std::unique_ptr<char[]> in(new char[len == 0 ? 1 : len]);
    if (len != 0) std::memcpy(in.get(), text + skip, len);

    Buffer v(t.size), fresh(t.size);
    std::memset(v.data(), 0xA5, t.size);
    t.init(fresh.data());
    ASN1_Error err;
    if (e->decode_jer(v.data(), in.get(), len, &err) != ASN1_ACCEPTED) {
        if (!t.equal(v.data(), fresh.data())) fail("a refused text left the value other than initialised");
        if (std::memchr(err.path, '\0', sizeof err.path) == nullptr ||
            std::memchr(err.text, '\0', sizeof err.text) == nullptr)
            fail("a refusal's path or text is not NUL-terminated");
        return 0;
    }
    if (t.check(v.data(), nullptr) != ASN1_ACCEPTED) fail("an accepted value fails its check");
    const std::string printed = print(t, v.data());
    Buffer back(t.size);
    if (e->decode_jer(back.data(), printed.data(), printed.size(), &err) != ASN1_ACCEPTED) {
        std::fprintf(stderr, "%s\n%s: %s\n", printed.c_str(), err.path, err.text);
        fail("the printed text of an accepted value is refused");
    }
    if (!t.equal(back.data(), v.data())) fail("the printed text reads back to another value");
    if (print(t, back.data()) != printed) fail("the value read back prints another text");
    return 0;
}
