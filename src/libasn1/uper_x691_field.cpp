// The direct paths of the standard UPER C functions (declared in uper_rules.hpp): one field,
// or a constrained length and its octets, on a cursor taken up here and handed back, with
// the transfers inline. A record in the common state (plain()) takes its cursor up with no
// call; any other goes through the general take-up and the library's one copy of the
// transfers, out of line.
#include "uper_rules.hpp"

namespace asn1::uper_rules {

namespace lib {  // the library's one copy of the transfers (uper_rules.cpp)
Why out_field(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept;
Why in_field(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept;
Why out_run(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept;
}  // namespace lib

namespace {

using kernel::c_reason;

[[gnu::noinline]] ASN1_Refusal put_field_any(ASN1_Stream *s, std::uint64_t v, std::uint32_t n) noexcept {
    return c_put(s, [&](UperOut &c) { return lib::out_field(c, v, n); });
}

[[gnu::noinline]] std::uint64_t get_number_any(ASN1_Stream *s, std::uint32_t n, std::uint64_t span, std::uint64_t lb,
                                               ASN1_Refusal *why) noexcept {
    ASN1_Refusal r = ASN1_ACCEPTED;
    const std::uint64_t off = c_call<UperIn, std::uint64_t>(s, &r, [&](UperIn &c, std::uint64_t &v) {
        const Why w = lib::in_field(c, n, v);
        return w == Why::none && v > span ? Why::constraint : w;
    });
    c_tell(why, r);
    return r == ASN1_ACCEPTED ? lb + off : 0;
}

[[gnu::noinline]] ASN1_Refusal put_counted_any(ASN1_Stream *s, std::uint32_t field, std::uint32_t width,
                                               const std::uint8_t *src, std::uint32_t len) noexcept {
    return c_put(s, [&](UperOut &c) {
        if (!c.fits(width + 8 * static_cast<std::uint64_t>(len))) return Why::room;
        if (width != 0) (void)lib::out_field(c, field, width);  // (it fits)
        if (len != 0) (void)lib::out_run(c, src, len);
        return Why::none;
    });
}

// The common case inline: a record in the common state, tracing off (a traced transfer, and
// any other record, take the general path). `n` folds where it is known.
LIBASN1_INLINE ASN1_Refusal put_field_on(ASN1_Stream *s, std::uint64_t v, std::uint32_t n) noexcept {
    if (!UperOut::plain(*s) || kernel::trace_on()) [[unlikely]]
        return put_field_any(s, v, n);
    UperOut c = UperOut::of_plain(*s, nullptr);
    if (!c.fits(n)) [[unlikely]]
        return c_refuse(s, Why::room);
    c.put(v, n);
    c.commit(*s);
    return ASN1_ACCEPTED;
}

LIBASN1_INLINE std::uint64_t get_number_on(ASN1_Stream *s, std::uint32_t n, std::uint64_t span, std::uint64_t lb,
                                           ASN1_Refusal *why) noexcept {
    if (!UperIn::plain(*s) || kernel::trace_on()) [[unlikely]]
        return get_number_any(s, n, span, lb, why);
    UperIn c = UperIn::of_plain(*s, nullptr, false);
    if (!c.fits(n)) [[unlikely]] {
        c_tell(why, c_refuse(s, Why::room));
        return 0;
    }
    const std::uint64_t v = c.get(n);
    if (v > span) [[unlikely]] {
        c_tell(why, c_refuse(s, Why::constraint));
        return 0;
    }
    c.commit(*s);
    c_tell(why, ASN1_ACCEPTED);
    return lb + v;
}

}  // namespace

ASN1_Refusal c_put_field(ASN1_Stream *s, std::uint64_t v, std::uint32_t n) noexcept { return put_field_on(s, v, n); }
ASN1_Refusal c_put_bit(ASN1_Stream *s, std::uint32_t v) noexcept { return put_field_on(s, v, 1); }

std::uint64_t c_get_number(ASN1_Stream *s, std::uint32_t n, std::uint64_t span, std::uint64_t lb,
                           ASN1_Refusal *why) noexcept {
    return get_number_on(s, n, span, lb, why);
}
std::uint32_t c_get_bit(ASN1_Stream *s, ASN1_Refusal *why) noexcept {
    return static_cast<std::uint32_t>(get_number_on(s, 1, 1, 0, why));
}

ASN1_Refusal c_put_counted(ASN1_Stream *s, std::uint32_t field, std::uint32_t width, const std::uint8_t *src,
                           std::uint32_t len) noexcept {
    if (!UperOut::plain(*s) || kernel::trace_on()) [[unlikely]]
        return put_counted_any(s, field, width, src, len);
    UperOut c = UperOut::of_plain(*s, nullptr);
    if (!c.fits(width + 8 * static_cast<std::uint64_t>(len))) [[unlikely]]
        return c_refuse(s, Why::room);
    if (width != 0) c.put(field, width);
    if (len != 0) c.put_run(src, len);
    c.commit(*s);
    return ASN1_ACCEPTED;
}

std::uint32_t c_get_counted(ASN1_Stream *s, std::uint8_t *dst, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
                            ASN1_Refusal *why) noexcept {
    // A traced reader goes through the rule, which prints what its two walks read.
    if (!UperIn::plain(*s) || kernel::trace_on()) [[unlikely]]
        return c_call<UperIn, std::uint32_t>(
            s, why, [&](UperIn &c, std::uint32_t &n) { return get_octet_string(c, dst, room, lb, ub, false, n); });
    UperIn c = UperIn::of_plain(*s, nullptr, false);
    std::uint32_t n = lb;
    Why w = Why::none;
    if (lb != ub) {
        const std::uint32_t width = range_bits(ub - lb);
        if (!c.fits(width)) {
            w = Why::room;
        } else {
            const std::uint64_t off = c.get(width);
            if (off > ub - lb) w = Why::constraint;
            n = lb + static_cast<std::uint32_t>(off);
        }
    }
    if (w == Why::none && n > room) w = Why::constraint;
    if (w == Why::none && n != 0) {
        std::uint32_t got = 0;
        w = kernel::get_bytes(c, dst, n, got);
    }
    if (w != Why::none) [[unlikely]] {
        c_tell(why, c_refuse(s, w));
        return 0;
    }
    c.commit(*s);
    c_tell(why, ASN1_ACCEPTED);
    return n;
}

}  // namespace asn1::uper_rules
