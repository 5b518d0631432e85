#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

    fuzz/make_corpus.py [BITWISE_CHECK OCTETWISE_CHECK]

With the paths of the two round-trip programs, the encodings they print are taken from
their output (and must match the ones listed here); without them the listed ones are
used. The output is deterministic: rerunning rewrites the same files.

Input layouts (see tests/harness.h, tests/message.h, fuzz/fuzz_diff_direct.cpp):
  decode targets: header (number of operations << 3 | bits trimmed off the bound),
                  5 octets per operation (code, a big-endian, b big-endian), the bytes;
  fuzz_roundtrip: the numbers make_message draws, in order;
  fuzz_diff_direct: script length (2 octets), script, bytes to read.
"""
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STICKY = 0x80

# Operation codes of harness_uper.h and harness_oer.h (codes 3..9 shared, harness_script.h).
U_BITS, U_REV, U_BYTES, U_EXT, U_EXTLEN, U_SKIP, U_OCTETS, U_BITSTR, U_TRACE, U_NULL = range(10)
O_LEN, O_VALUE, O_DATA, O_EXT, O_EXTLEN, O_SKIP, O_OCTETS, O_BITSTR, O_TRACE, O_NULL = range(10)


def script(ops, data, trim=0):
    out = bytearray([(len(ops) & 31) << 3 | (trim & 7)])
    for code, a, b in ops:
        out += bytes([code, a >> 8, a & 0xff, b >> 8, b & 0xff])
    return bytes(out) + bytes(data)


def program_buffers(path):
    """The octets of every BUFFER line an encoding side printed, in order."""
    text = subprocess.run([path], check=True, capture_output=True).stdout.decode("latin-1")
    return [bytes.fromhex(m.group(2)) for m in re.finditer(r"^\t(ENCODED\t)?BUFFER\[\d+\] = \(([0-9a-f]*)\)$", text, re.M)]


UPER_PROGRAM = [  # (encoding, reads) of bitwise_check's cases
    ("20", [(U_EXT, 5, 0)]),
    ("c08080", [(U_EXT, 0, 1), (U_SKIP, 0, 1)]),
    ("920404", [(U_EXT, 5, 1), (U_SKIP, 0, 1)]),
    ("3d69696969696969696969696969696968", [(U_OCTETS, 32, 16)]),
    ("005a5a", [(U_BITSTR, 24, 0)]),
]
OER_PROGRAM = [  # octetwise_check's cases
    ("20", [(O_EXT, 5, 0)]),
    ("80820101", [(O_EXT, 0, 1), (O_SKIP, 0, 1)]),
    ("90820101", [(O_EXT, 5, 1), (O_SKIP, 0, 1)]),
    ("1030313233343536373839414243444546", [(O_OCTETS, 32, 16)]),
    ("005a5a", [(O_BITSTR, 24, 0)]),
    ("8202ed", [(O_LEN, 0, 0)]),
]


def check_program(path, cases):
    got = program_buffers(path)
    want = [bytes.fromhex(h) for h, _ in cases]
    if got[: len(want)] != want:
        sys.exit(f"{path}: printed {[g.hex() for g in got]}, expected {[w.hex() for w in want]}")


def program_seeds(cases):
    """Each round-trip program's encoding read as its program reads it, whole and cut short."""
    s = {}
    for i, (h, ops) in enumerate(cases):
        s[f"program-{i}"] = script(ops, bytes.fromhex(h))
        s[f"program-{i}-truncated"] = script(ops, bytes.fromhex(h)[:-1] or b"\x00")
    return s


def random_seeds(seed):
    """Six random scripts over random bytes, the same for a given seed."""
    s = {}
    rnd = random.Random(seed)
    for i in range(6):
        ops = [(rnd.randrange(10) | (STICKY if rnd.random() < 0.5 else 0), rnd.randrange(80), rnd.randrange(4)) for _ in range(rnd.randrange(4, 16))]
        s[f"random-{i}"] = script(ops, bytes(rnd.randrange(256) for _ in range(rnd.randrange(4, 64))), rnd.randrange(8))
    return s


def uper_decode_seeds():
    s = program_seeds(UPER_PROGRAM)
    k = STICKY
    s["run-past-end-at-offset-3"] = script([(U_BITS, 3, 0), (k | U_BYTES, 1, 0)], b"\xff")
    s["field-reaching-bound"] = script([(U_BITS, 3, 0), (k | U_BITS, 5, 0)], b"\xff")
    s["nine-octet-field-at-end"] = script([(U_BITS, 7, 0), (k | U_BITS, 64, 0), (k | U_REV, 1, 0)], bytes(range(1, 10)))
    s["ext-length-cut"] = script([(U_EXT, 0, 1)], b"\xc0\x80")
    s["ext-length-two-octet-short-value"] = script([(U_EXT, 0, 1), (k | U_SKIP, 0, 1), (k | U_BITS, 8, 0)], b"\xc0\x02\x80\xff\xff")
    s["octet-string-length-above-max"] = script([(U_OCTETS, 5, 0)], b"\xe0" + bytes(6))
    s["octet-string-past-buffer"] = script([(U_OCTETS, 5, 0)], b"\x80\xaa")
    s["octet-string-max-1500"] = script([(U_BITS, 2, 0), (k | U_OCTETS, 1500, 1)], b"\xff" * 40)
    s["skip-wrapping-consumed"] = script([(U_BITS, 16, 0), (k | U_SKIP, 65530, 0), (k | U_BITS, 4, 0)], b"\x01\x02\x03")
    s["skip-past-bound"] = script([(U_SKIP, 100, 0), (k | U_BITS, 0, 0), (k | U_BYTES, 0, 0)], b"\x01\x02")
    s["bitmap-70-options"] = script([(U_EXT, 70, 0), (k | U_BITSTR, 65, 0)], b"\xff\xff")
    s["bound-inside-last-octet"] = script([(U_BITS, 12, 0), (k | U_BITS, 1, 0), (k | U_BITS, 1, 0)], b"\xab\xcd", trim=2)
    s["traced-reads"] = script([(U_TRACE, 2, 0), (U_BITS, 13, 0), (U_BYTES, 3, 0), (U_EXT, 5, 1), (U_OCTETS, 32, 16), (U_TRACE, 0, 0)],
                               bytes(range(0x30, 0x50)))
    s["null-arguments"] = script([(U_NULL, 0, 3), (U_NULL, 1, 9), (U_NULL, 2, 64)], b"\x55\x55")
    s.update(random_seeds(2026))
    return s


def oer_decode_seeds():
    s = program_seeds(OER_PROGRAM)
    k = STICKY
    s["long-form-count-127-at-end"] = script([(O_LEN, 0, 0), (k | O_LEN, 0, 0)], b"\x05\xff")
    s["long-form-count-127-full"] = script([(O_LEN, 0, 0)], b"\xff" + bytes(range(127)))
    s["length-one-octet-too-long"] = script([(O_LEN, 0, 0)], b"\x82\x01")
    s["length-five-octets"] = script([(O_LEN, 0, 1), (O_LEN, 0, 0)], b"\x85\x01\x02\x03\x04\x05\x80")
    s["octet-string-length-above-max"] = script([(O_OCTETS, 4, 0)], b"\x05\x01\x02\x03\x04\x05")
    s["octet-string-past-buffer"] = script([(O_OCTETS, 8, 0)], b"\x04\x01\x02")
    s["octet-string-long-form"] = script([(O_OCTETS, 300, 0)], b"\x84\x00\x00\x01\x2d\x09")
    s["data-past-end"] = script([(O_DATA, 4, 0)], b"\x01\x02\x03")
    s["narrow-values-past-bound"] = script([(O_VALUE, 5, 0), (k | O_VALUE, 5, 0), (k | O_VALUE, 5, 0)], b"\xa0\xb0")
    s["bitmap-64-and-marker"] = script([(O_EXT, 64, 1), (k | O_VALUE, 65, 0)], b"\x01\xff")
    s["preamble-length-cut"] = script([(O_EXT, 5, 1)], b"\x90\x82\x01")
    s["skip-wrapping-consumed"] = script([(O_VALUE, 16, 0), (k | O_SKIP, 65530, 0), (k | O_LEN, 0, 0)], b"\x01\x02\x03")
    s["skip-past-buffer"] = script([(O_SKIP, 100, 0), (k | O_LEN, 0, 0), (k | O_DATA, 1, 0), (k | O_OCTETS, 4, 4)], b"\x01\x02")
    s["skip-odd-bits"] = script([(O_SKIP, 3, 0), (O_VALUE, 8, 0), (O_SKIP, 13, 0), (O_LEN, 0, 0)], b"\x11\x22\x33\x44\x05")
    s["traced-reads"] = script([(O_TRACE, 2, 0), (O_EXT, 5, 1), (O_OCTETS, 32, 16), (O_TRACE, 1, 0), (O_BITSTR, 24, 0), (O_TRACE, 0, 0)],
                               bytes.fromhex("908201011030313233343536373839414243444546005a5a"))
    s["null-arguments"] = script([(O_NULL, 0, 3), (O_NULL, 1, 9), (O_NULL, 2, 64)], b"\x55\x55")
    s.update(random_seeds(4242))
    return s


class Draws:
    """The numbers make_message (message.h) draws from a ByteSource, as octets."""

    def __init__(self):
        self.out = bytearray()

    def below(self, n, v):
        assert 0 <= v < n
        k = 0
        r = n - 1
        while r:
            k += 1
            r >>= 8
        self.out += v.to_bytes(k, "big") if k else b""

    def bits64(self, v):
        self.out += (v & (2**64 - 1)).to_bytes(8, "big")

    def value(self, v):  # pick_value: 0 -> 0, 1 -> all ones, else 64 bits
        if v == 0:
            self.below(4, 0)
        elif v == 2**64 - 1:
            self.below(4, 1)
        else:
            self.below(4, 2)
            self.bits64(v)


BITS, REVERSED, RUN, LENGTH, PREAMBLE, OCTETSTRING, BITSTRING = range(7)


def message(fields, uslack=0, oslack=0, fill=0):
    d = Draws()
    d.below(24, len(fields) - 1)
    for f in fields:
        kind = f[0]
        d.below(7, kind)
        if kind in (BITS, REVERSED):
            d.below(65, f[1])
            d.value(f[2])
        elif kind == RUN:
            data = f[1]
            if len(data) >= 40:
                d.below(8, 0)
                d.below(600, len(data))
            else:
                d.below(8, 1)
                d.below(40, len(data))
            for o in data:
                d.below(256, o)
        elif kind == LENGTH:
            if f[1] < 128:
                d.below(2, 0)
                d.below(128, f[1])
            else:
                d.below(2, 1)
                d.below(0x20000, f[1])
        elif kind == PREAMBLE:
            _, nopt, ell, bitmap, length = f
            d.below(65, nopt)
            d.below(2, 1 if ell else 0)
            d.value(bitmap)
            if ell:
                if length == 0:
                    d.below(5, 0)
                elif length < 128:
                    d.below(5, 3)
                    d.below(127, length - 1)
                elif length < 4128:
                    d.below(5, 1)
                    d.below(4000, length - 128)
                else:
                    d.below(5, 2)
                    d.below(32767, length - 1)
            d.bits64(0x0123456789abcdef)
        elif kind == OCTETSTRING:
            _, mn, mx, data = f
            if mx > 64:
                d.below(4, 0)
                d.below(2000, mx - 1)
            else:
                d.below(4, 1)
                d.below(64, mx - 1)
            if mn >= mx:
                d.below(4, 0)
                d.below(3, mn - mx)
            else:
                d.below(4, 1)
                d.below(mx, mn)
                if not data:
                    d.below(16, 0)
                else:
                    d.below(16, 1)
                    d.below(mx, len(data) - 1)
            for o in data:
                d.below(256, o)
        elif kind == BITSTRING:
            _, width, v, by_bit = f
            d.below(64, width - 1)
            d.value(v)
            d.below(2, 1 if by_bit else 0)
    d.below(3, 1 if uslack else 0)
    if uslack:
        d.below(200, uslack)
    d.below(3, 1 if oslack else 0)
    if oslack:
        d.below(200, oslack)
    d.bits64(fill)
    return bytes(d.out)


def roundtrip_seeds():
    z16 = bytes([0x5A] * 16)
    digits = b"0123456789ABCDEF"
    return {
        # The programs' cases as messages (a preamble's length is followed by that
        # many bits of extension additions here).
        "program-options": message([(PREAMBLE, 5, False, 4, 0)]),
        "program-extension": message([(PREAMBLE, 0, True, 0, 257)], 3, 9),
        "program-extension-options": message([(PREAMBLE, 5, True, 4, 257)]),
        "program-octet-string": message([(OCTETSTRING, 16, 32, z16)], 0, 0, 0xFFFFFFFFFFFFFFFF),
        "program-octet-string-digits": message([(OCTETSTRING, 16, 32, digits), (OCTETSTRING, 16, 16, digits)]),
        "program-bit-string": message([(BITSTRING, 24, 0xA5A500005A5A, False)]),
        "program-length": message([(LENGTH, 749)]),
        "widths-0-and-64": message([(BITS, 0, 5), (BITS, 64, 0xFEDCBA9876543210), (REVERSED, 64, 0x0102030405060708), (BITS, 3, 5)]),
        "unaligned-run": message([(BITS, 3, 5), (RUN, b"\xab\xcd"), (RUN, b""), (BITS, 5, 0x1F)]),
        "long-run": message([(BITS, 1, 1), (RUN, bytes(range(200)))], 0, 0),
        "lengths": message([(LENGTH, 0), (LENGTH, 127), (LENGTH, 128), (LENGTH, 65535), (LENGTH, 65536), (LENGTH, 70000)]),
        "preamble-64-options": message([(PREAMBLE, 64, False, 0x8000000000000001, 0)]),
        "preamble-63-options-marker": message([(PREAMBLE, 63, True, 0x7FFFFFFFFFFFFFFF, 5)]),
        "preamble-odd-additions": message([(PREAMBLE, 3, True, 5, 13), (BITS, 8, 0xAA), (PREAMBLE, 0, True, 0, 3), (LENGTH, 300)]),
        "preamble-long-additions": message([(PREAMBLE, 12, True, 0x801, 20000), (BITS, 7, 0x55)]),
        "octet-string-fixed-and-max": message([(OCTETSTRING, 6, 4, b"\x01\x02\x03\x04"), (OCTETSTRING, 0, 5, b"\xa5\x3c"), (OCTETSTRING, 0, 1500, bytes(130))]),
        "octet-string-empty": message([(OCTETSTRING, 0, 10, b""), (BITS, 4, 9)]),
        "bit-strings": message([(BITSTRING, 10, 0x281, True), (BITSTRING, 64, 2**64 - 1, False), (BITSTRING, 12, 0xFABC, False), (BITSTRING, 1, 1, True)]),
        "mixed-tight-bound": message([(BITS, 5, 4), (PREAMBLE, 5, True, 4, 257), (OCTETSTRING, 16, 32, z16), (BITSTRING, 24, 0xA5A500005A5A, False), (LENGTH, 749), (RUN, b"\x00")]),
    }


def diff_direct_seeds():
    rnd = random.Random(77)
    out = {}
    for i, (slen, dlen) in enumerate([(16, 9), (40, 17), (64, 64), (120, 200), (200, 9), (8, 1), (255, 1500), (30, 3)]):
        scr = bytes(rnd.randrange(256) for _ in range(slen))
        data = bytes(rnd.randrange(256) for _ in range(dlen))
        out[f"random-{i}"] = bytes([slen >> 8, slen & 0xff]) + scr + data
    out["ones"] = b"\x00\x20" + b"\x00\x40" * 16 + b"\xff" * 24
    out["alternating"] = b"\x00\x10" + bytes(range(16)) + b"\xaa\x55" * 12
    return out


def write(target, seeds):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name in os.listdir(d):
        os.remove(os.path.join(d, name))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    print(f"{target}: {len(seeds)} seeds")


def main():
    if len(sys.argv) == 3:
        check_program(sys.argv[1], UPER_PROGRAM)
        check_program(sys.argv[2], OER_PROGRAM)
    elif len(sys.argv) != 1:
        sys.exit(__doc__)
    write("fuzz_uper_decode", uper_decode_seeds())
    write("fuzz_oer_decode", oer_decode_seeds())
    write("fuzz_roundtrip", roundtrip_seeds())
    write("fuzz_diff_direct", diff_direct_seeds())


if __name__ == "__main__":
    main()
