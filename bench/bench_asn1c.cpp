// The peer rows of asn1_bench_schema: the three messages through asn1c's generated code
// (built from messages.asn1 into the build directory), the usual way of that code: an
// encoder into a caller's buffer, a decoder into a zeroed record whose contents are
// released afterwards.
#include "Batch.h"
#include "Record.h"
#include "Sample.h"
#include "bench_schema.h"

namespace bench {

namespace {

// Shared by the Sample encoder and, once per element, by the Batch encoder. The bool becomes
// exactly 1 or 0, and take turns it back with a test against 0.
void fill(const Sample &m, Sample_t &t) {
    t.a = m.a;
    t.b = m.b;
    t.c = m.c;
    t.d = m.d;
    t.e = m.e;
    t.f = m.f;
    t.g = m.g ? 1 : 0;
}

// The values go in by position, so their order must follow the fields of Sample. Nothing in m
// points into t afterwards, which lets the callers release t at once.
void take(const Sample_t &t, Sample &m) { m = Sample{t.a, t.b, t.c, t.d, t.e, t.f, t.g != 0}; }

// asn1c reports the encoded size in bits, or a negative number on failure. Bits are rounded up to
// whole octets, so 17 bits give (17 + 7) / 8 = 3, and 0 tells the caller that encoding failed.
size_t encode(asn_TYPE_descriptor_t *td, void *rec, uint8_t *buf, size_t room) {
    const asn_enc_rval_t r = uper_encode_to_buffer(td, rec, buf, room);
    return r.encoded < 0 ? 0 : static_cast<size_t>((r.encoded + 7) / 8);
}

bool decode(asn_TYPE_descriptor_t *td, void *rec, const uint8_t *buf, size_t len) {
    // The decoder takes a pointer to the record pointer and would allocate a record if that were
    // null. Pointing it at rec makes it fill the caller's record in place.
    void *p = rec;
    const asn_dec_rval_t r = uper_decode_complete(nullptr, td, &p, buf, len);
    return r.code == RC_OK;
}

}  // namespace

size_t peer_encode(const Sample &m, uint8_t *buf, size_t room) {
    Sample_t t{};
    fill(m, t);
    return encode(&asn_DEF_Sample, &t, buf, room);
}

// The record borrows only stack storage, so it must not be passed to the asn1c release macro,
// which would free these arrays. The caller keeps payload_len at 64 or less.
size_t peer_encode(const Record &m, uint8_t *buf, size_t room) {
    Record_t t{};
    uint8_t flags[2] = {m.flags[0], m.flags[1]};
    uint8_t payload[64];
    std::memcpy(payload, m.payload, m.payload_len);
    uint8_t label[4];
    std::memcpy(label, m.label, 4);
    // Optional integers are pointers in the generated record, so their values need variables that
    // live until encode returns. A pointer left null by the zeroed record means the field is
    // absent.
    long seqno = m.seqno, level = m.level;
    OCTET_STRING_t label_os{};
    t.id = m.id;
    t.kind = m.kind;
    t.flags.buf = flags;
    t.flags.size = 2;
    t.payload.buf = payload;
    t.payload.size = static_cast<int>(m.payload_len);
    if (m.has_seqno) t.seqno = &seqno;
    if (m.has_level) t.level = &level;
    if (m.has_label) {
        label_os.buf = label;
        label_os.size = 4;
        t.label = &label_os;
    }
    return encode(&asn_DEF_Record, &t, buf, room);
}

size_t peer_encode(const Batch &m, uint8_t *buf, size_t room) {
    Batch_t t{};
    Sample_t items[kBatch] = {};
    // The generated list is an array of pointers to elements, not of elements, hence the second
    // array beside the items.
    Sample_t *ptrs[kBatch];
    for (uint32_t i = 0; i < kBatch; ++i) {
        fill(m.items[i], items[i]);
        ptrs[i] = &items[i];
    }
    t.list.array = ptrs;
    t.list.count = t.list.size = static_cast<int>(kBatch);
    return encode(&asn_DEF_Batch, &t, buf, room);
}

bool peer_decode(const uint8_t *buf, size_t len, Sample &m) {
    Sample_t t{};
    const bool ok = decode(&asn_DEF_Sample, &t, buf, len);
    if (ok) take(t, m);
    // Released on failure as well, because a decode that stops halfway may already have allocated
    // members.
    ASN_STRUCT_FREE_CONTENTS_ONLY(asn_DEF_Sample, &t);
    return ok;
}

bool peer_decode(const uint8_t *buf, size_t len, Record &m) {
    Record_t t{};
    // The sizes are checked before any copy, since the copies below rely on 2 flag octets and at
    // most 64 payload octets. On failure m is left as it was.
    bool ok = decode(&asn_DEF_Record, &t, buf, len) && t.flags.size == 2 && t.payload.size <= 64;
    if (ok) {
        m.id = static_cast<uint32_t>(t.id);
        m.kind = static_cast<uint32_t>(t.kind);
        std::memcpy(m.flags, t.flags.buf, 2);
        m.payload_len = static_cast<uint32_t>(t.payload.size);
        std::memcpy(m.payload, t.payload.buf, m.payload_len);
        m.has_seqno = t.seqno != nullptr;
        m.has_level = t.level != nullptr;
        // A label of any other size than 4 is treated as absent and does not fail the decode.
        // Values of absent fields keep what m held before.
        m.has_label = t.label != nullptr && t.label->size == 4;
        if (m.has_seqno) m.seqno = static_cast<uint32_t>(*t.seqno);
        if (m.has_level) m.level = static_cast<int32_t>(*t.level);
        if (m.has_label) std::memcpy(m.label, t.label->buf, 4);
    }
    ASN_STRUCT_FREE_CONTENTS_ONLY(asn_DEF_Record, &t);
    return ok;
}

bool peer_decode(const uint8_t *buf, size_t len, Batch &m) {
    Batch_t t{};
    // The count must be exactly kBatch before the loop indexes the list, as the decoder allocates
    // only the elements it finds.
    bool ok = decode(&asn_DEF_Batch, &t, buf, len) && t.list.count == static_cast<int>(kBatch);
    if (ok)
        for (uint32_t i = 0; i < kBatch; ++i) take(*t.list.array[i], m.items[i]);
    ASN_STRUCT_FREE_CONTENTS_ONLY(asn_DEF_Batch, &t);
    return ok;
}

}  // namespace bench
