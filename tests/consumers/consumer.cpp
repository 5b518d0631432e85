// A C++20 program built against an installed libasn1 through find_package: a small
// preamble and octet string through each codec with the C++ layer.
#include <libasn1/asn1.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

namespace {

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

template <class Writer, class Reader>
bool round_trip(const char *name) {
    const std::array<std::uint8_t, 3> text{0x0a, 0x0b, 0x0c};
    std::array<std::uint8_t, 32> buf{};

    ASN1_Extension ext{};
    uper_set_ext_optional(&ext, 1, 1, 2);  // the record setters are plain C
    Writer w{buf};
    w.put_extension(ext);
    w.put_octet_stream(text, 1, 8);  // the compact octet string
    if (!w.ok()) return false;

    Reader r{buf};
    ASN1_Extension got{};
    r.get_extension(got, 2, false);
    std::array<std::uint8_t, 8> out{};
    const std::uint32_t n = r.get_octet_stream(out, 1, 8);
    const bool good = r.ok() && got.value == ext.value && n == text.size() && same(std::span(out).first(n), text);
    std::printf("%s: %zu octets written, %s\n", name, w.size(), good ? "ok" : "FAILED");
    return good;
}

}  // namespace

int main() {
    const bool good = round_trip<asn1::uper::Writer, asn1::uper::Reader>("uper") &&
                      round_trip<asn1::oer::Writer, asn1::oer::Reader>("oer");
    std::printf("libasn1 %s: C++ consumer %s\n", LIBASN1_VERSION_STRING, good ? "ok" : "FAILED");
    return good ? 0 : 1;
}
