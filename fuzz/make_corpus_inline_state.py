# make_corpus_inline_state.py - writes the seed corpus of fuzz_inline_state
# (fuzz/corpus/fuzz_inline_state/). Mirrors the target's input layout: a class and span
# octet, the span size (2 octets), the op count, 16 octets per op, the span's contents.
# Run from the top of the tree: python3 fuzz/make_corpus_inline_state.py
import os
import random

CODES = 36  # inline_state::Code::codes
CLASSES = {'uper-writer': 0, 'uper-reader': 1, 'oer-writer': 2, 'oer-reader': 3}
PREZEROED, TRACE, TRACE2, WIDE = 0x04, 0x08, 0x10, 0x80


def op(rng, code, via=0):
    q = bytearray(rng.getrandbits(8) for _ in range(16))
    q[0] = code
    q[1] = (q[1] & ~3) | via
    return bytes(q)


def seed(kind, size, ops, content, flags=0):
    return bytes([kind | flags]) + size.to_bytes(2, 'big') + bytes([len(ops)]) + b''.join(ops) + content


def seeds():
    out = []
    for name, kind in CLASSES.items():
        rng = random.Random(kind)
        every = [op(rng, c) for c in range(2, CODES)]  # each operation once, through the member
        out.append((name + '-every-op', seed(kind, 39, every, bytes(rng.getrandbits(8) for _ in range(40)))))
        # The same through native() and a kept native() record, between members, with a mark
        # and a rewind.
        mixed = [op(rng, c, via=(i % 4)) for i, c in enumerate([2, 4, 12, 2, 0, 13, 4, 1, 2, 9, 35, 2])]
        out.append((name + '-native-mix', seed(kind, 16, mixed, bytes(rng.getrandbits(8) for _ in range(17)))))
        # Fields only, in a short span: the last partial word and the refusal at its end.
        fields = [op(rng, 2) for _ in range(12)]
        out.append((name + '-fields-short', seed(kind, 8, fields, bytes(rng.getrandbits(8) for _ in range(9)))))
        # The widest bound: a span of 8192 octets.
        out.append((name + '-wide', seed(kind, 8191, fields, bytes(64), WIDE)))
    # The every-op seeds with tracing on (level 1; level 2 for the UPER writer).
    for name, data in list(out):
        if name.endswith('-every-op'):
            level = TRACE | (TRACE2 if name.startswith('uper-writer') else 0)
            out.append((name + '-traced', bytes([data[0] | level]) + data[1:]))
    rng = random.Random(9)
    pre = [op(rng, c) for c in [2, 2, 4, 9, 2, 6, 10, 2]]
    out.append(('uper-writer-prezeroed', seed(0, 17, pre, bytes(rng.getrandbits(8) for _ in range(18)), PREZEROED)))
    return out


def main():
    d = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'fuzz_inline_state')
    os.makedirs(d, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(d, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
