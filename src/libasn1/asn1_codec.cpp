// asn1_codec.cpp - the refusal records of the generated codecs (asn1_codec.h).
#include "asn1_codec.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Puts `head` (n octets) in front of e->path, cutting the end of the path to keep it
// NUL-terminated inside its array.
void prepend(ASN1_Error *e, const char *head, std::size_t n) {
    // One octet stays reserved for the terminator; the two cuts below keep n + len <= cap, and the
    // head wins over the tail.
    const std::size_t cap = sizeof e->path - 1;
    std::size_t len = std::strlen(e->path);
    if (n > cap) n = cap;
    if (len + n > cap) len = cap - n;
    // The tail moves first, since copying the head would overwrite it; the ranges may overlap,
    // hence memmove.
    std::memmove(e->path + n, e->path, len);
    std::memcpy(e->path, head, n);
    e->path[n + len] = '\0';
}

}  // namespace

extern "C" {

void asn1_error_clear(ASN1_Error *e) {
    if (e == nullptr) return;
    e->reason = ASN1_ACCEPTED;
    e->bit = 0;
    e->path[0] = '\0';
    e->text[0] = '\0';
}

// Starts a new path, so callers add names afterwards, innermost first. Returns `r` even for a null
// `e`; `bit` keeps its value.
ASN1_Refusal asn1_error_set(ASN1_Error *e, ASN1_Refusal r, const char *fmt, ...) {
    if (e == nullptr) return r;
    e->reason = r;
    e->path[0] = '\0';
    std::va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(e->text, sizeof e->text, fmt, ap);
    va_end(ap);
    return r;
}

void asn1_error_enter(ASN1_Error *e, const char *name) {
    if (e == nullptr || name == nullptr) return;
    char head[sizeof e->path];
    // No dot before an index or an empty path: entering "c", index 2, then "items" gives "c",
    // "[2].c", "items[2].c".
    const bool dot = e->path[0] != '\0' && e->path[0] != '[';
    const int n = std::snprintf(head, sizeof head, "%s%s", name, dot ? "." : "");
    // snprintf returns the untruncated length, so a long name must be clamped to what `head`
    // holds.
    if (n > 0)
        prepend(e, head, static_cast<std::size_t>(n) < sizeof head ? static_cast<std::size_t>(n) : sizeof head - 1);
}

void asn1_error_enter_index(ASN1_Error *e, uint32_t index) {
    if (e == nullptr) return;
    // The longest head, "[4294967295].", takes 13 characters plus the terminator, so no clamp is
    // needed.
    char head[24];
    const bool dot = e->path[0] != '\0' && e->path[0] != '[';
    const int n = std::snprintf(head, sizeof head, "[%u]%s", static_cast<unsigned>(index), dot ? "." : "");
    if (n > 0) prepend(e, head, static_cast<std::size_t>(n));
}

const char *asn1_error_format(const ASN1_Error *e, char *out, uint32_t size) {
    if (out == nullptr || size == 0) return out;
    if (e == nullptr) {
        out[0] = '\0';
        return out;
    }
    // Without a path the "path: " prefix is dropped; snprintf cuts at `size`, terminator included.
    if (e->path[0] != '\0')
        std::snprintf(out, size, "%s: %s (%s)", e->path, e->text, asn1_refusal_text(e->reason));
    else
        std::snprintf(out, size, "%s (%s)", e->text, asn1_refusal_text(e->reason));
    return out;
}

}  // extern "C"
