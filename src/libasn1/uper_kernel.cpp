// uper_kernel.cpp - the out-of-line parts of the UPER cursors (asn1_kernel.hpp): the general
// take-up of a record, the octet-run stores, the read of a run into its own buffer and the
// traced field read, and the uncommon fields of uper_rules::put_field / get_field (put_at,
// get_at). Defined once here rather than in every file that uses a cursor.
#include "asn1_kernel.hpp"

namespace asn1::kernel {

void get_bytes_overlapping(const std::uint8_t *src, std::uint32_t sbit, std::uint8_t *dst, std::uint32_t n) noexcept {
    // In pieces of up to 8192 octets (a cursor over a raw buffer may hold more), taken in the
    // order memmove would take them: from the front when the destination lies before the run,
    // from the back otherwise, so that no piece is read after another has been stored over it.
    std::uint8_t copy[8192];
    const bool forward = reinterpret_cast<std::uintptr_t>(dst) <= reinterpret_cast<std::uintptr_t>(src);
    for (std::uint32_t done = 0; done < n;) {
        const std::uint32_t k = n - done < sizeof copy ? n - done : static_cast<std::uint32_t>(sizeof copy);
        const std::uint32_t at = forward ? done : n - done - k;
        if (sbit == 0)
            std::memcpy(copy, src + at, k);
        else
            shift_octets(copy, src + at, k, sbit);
        std::memmove(dst + at, copy, k);
        done += k;
    }
}

void UperOut::store_run(std::uint8_t *buf, std::uint32_t pos, std::uint32_t nb, const std::uint8_t *src,
                        std::uint32_t n) noexcept {
    const std::uint32_t o = pos >> 3, sbit = pos & 7u;
    std::uint8_t *p = buf + o;
    if (sbit == 0) {
        if (o + n < nb) p[n] = 0;
        p[0] = static_cast<std::uint8_t>(p[0] | src[0]);
        std::memcpy(p + 1, src + 1, n - 1);
    } else {
        const std::uint32_t rs = 8 - sbit;
        p[0] = static_cast<std::uint8_t>(p[0] | (src[0] >> sbit));
        shift_octets(p + 1, src, n - 1, rs);
        p[n] = static_cast<std::uint8_t>(src[n - 1] << rs);
    }
}

UperOut::Words UperOut::put_at(std::uint8_t *buf, std::uint32_t pos, std::uint32_t end, std::uint32_t words,
                               std::uint8_t tail, bool fresh, bool trace, std::uint64_t v, std::uint32_t n) noexcept {
    UperOut c;
    c.buf_ = buf;
    c.pos_ = pos;
    c.end_ = end;
    c.words_ = words;
    c.tail_ = tail;
    c.fresh_ = fresh;
    c.trace_ = trace;
    c.put(v, n);  // (no word copies to start with: put() loads the words, the buffer holds every bit)
    return Words{c.w0_, c.w1_};
}

std::uint64_t UperIn::get_at(const std::uint8_t *buf, std::uint32_t pos, std::uint32_t end, std::uint32_t nb,
                             bool trace, std::uint32_t n) noexcept {
    UperIn c;
    c.buf_ = buf;
    c.pos_ = pos;
    c.end_ = end;
    c.nb_ = nb;
    c.trace_ = trace;
    return c.get(n);
}

std::uint64_t UperIn::traced_get(const std::uint8_t *buf, std::uint32_t pos, std::uint32_t end, std::uint32_t nb,
                                 std::uint32_t n) noexcept {
    UperIn c;
    c.buf_ = buf;
    c.pos_ = pos;
    c.end_ = end;
    c.nb_ = nb;
    const std::uint64_t v = c.get(n);
    uper_tracer.get_bits(v, pos & 7u, n);
    return v;
}

namespace detail {

UperPlace uper_place_any(const ASN1_Stream &s) noexcept {
    UperPlace pl;
    const std::uintptr_t off = cursor_offset(s);
    const std::uint32_t max = s.max, consumed = s.consumed;
    pl.nb = bound_octets(max);
    const std::uint32_t last = 8 * pl.nb;
    pl.outside = !(off < pl.nb && 8 * static_cast<std::uint32_t>(off) + s.bit <= last);
    pl.pos = pl.outside ? last : 8 * static_cast<std::uint32_t>(off) + s.bit;
    const std::uint32_t by_octets = last - pl.pos;
    const std::uint32_t by_bits = max - 1u - consumed;  // wraps when consumed >= max: not used then
    pl.end = consumed < max ? pl.pos + 1u + (by_bits < by_octets ? by_bits : by_octets) : pl.pos;
    pl.delta = consumed - pl.pos;
    return pl;
}

}  // namespace detail

}  // namespace asn1::kernel
