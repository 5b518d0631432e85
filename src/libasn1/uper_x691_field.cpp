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

std::uint32_t c_get_bitmap(ASN1_Stream *s, std::uint8_t *present, std::uint32_t room, ASN1_Refusal *why) noexcept {
    // The general form (more than 64 bits), a traced reader and any other record: the rule.
    const auto rule = [&]() {
        return c_call<UperIn, std::uint32_t>(
            s, why, [&](UperIn &c, std::uint32_t &n) { return get_extension_bitmap(c, present, room, n); });
    };
    if (!UperIn::plain(*s) || kernel::trace_on()) [[unlikely]]
        return rule();
    UperIn c = UperIn::of_plain(*s, nullptr, false);
    Why w = Why::room;  // (the flag and the short length are 7 bits: without them, any form runs out)
    if (c.fits(7)) {
        const std::uint64_t head = c.get(7);
        if ((head & 0x40u) != 0) return rule();
        const std::uint32_t count = static_cast<std::uint32_t>(head) + 1;
        if (count > (present != nullptr ? room : 0u)) {
            w = Why::constraint;
        } else if (c.fits(count)) {
            const std::uint64_t v = c.get(count);  // (read before it is stored: a destination in the stream is safe)
            c.commit(*s);
            store_top_bits(present, v, count);
            c_tell(why, ASN1_ACCEPTED);
            return count;
        }
    }
    c_tell(why, c_refuse(s, w));
    return 0;
}

std::uint32_t c_get_open(ASN1_Stream *s, const std::uint8_t *&start, std::uint32_t &start_bit,
                         ASN1_Refusal *why) noexcept {
    // A fragment header, a malformed one, a traced reader and any other record: the rule.
    const auto rule = [&]() {
        return c_call<UperIn, std::uint32_t>(
            s, why, [&](UperIn &c, std::uint32_t &n) { return get_open_type(c, n, start, start_bit); });
    };
    if (!UperIn::plain(*s) || kernel::trace_on()) [[unlikely]]
        return rule();
    UperIn c = UperIn::of_plain(*s, nullptr, kernel::lenient_on());
    Why w = Why::room;
    std::uint32_t n = 0;
    if (c.fits(8)) {
        n = static_cast<std::uint32_t>(c.get(8));
        if ((n & 0xc0u) == 0xc0u) return rule();
        w = Why::none;
        if ((n & 0x80u) != 0) {  // the two-octet form: its length below 128 only when lenient
            if (c.fits(8)) {
                n = ((n & 0x3fu) << 8) | static_cast<std::uint32_t>(c.get(8));
                if (n < 128 && !c.lenient()) w = Why::malformed;
            } else {
                w = Why::room;
            }
        }
        if (w == Why::none && n == 0) w = Why::malformed;  // a complete encoding is never empty
    }
    if (w == Why::none) {
        const std::uint8_t *const at = c.cursor();
        const std::uint32_t bit = c.bit();
        if (c.fits(8 * static_cast<std::uint64_t>(n))) {
            c.skip(8 * n);
            c.commit(*s);
            start = at;
            start_bit = bit;
            c_tell(why, ASN1_ACCEPTED);
            return n;
        }
        w = Why::room;
    }
    c_tell(why, c_refuse(s, w));
    return 0;
}

}  // namespace asn1::uper_rules
