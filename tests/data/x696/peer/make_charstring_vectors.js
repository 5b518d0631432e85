#!/usr/bin/env node
// Makes ../charstring_peer.vec: OER encodings (X.696 27) of the character string types
// of ../../x691/types.asn that the alphabet vectors add (PrintableString, BMPString,
// UniversalString, FROM constraints), for every value of ../../x691/alphabet.vec and
// alphabet_single.vec (same ids, prefixed `oer.`), plus long-form lengths and refusals.
//
// Each encoding is derived here from 27.2 / 27.3 (fixed size: the characters alone; otherwise
// a length determinant in octets, then the characters, 1, 2 or 4 octets each, big-endian) and
// also written by the npm package oer-utils 5.1.2, an independent OER implementation of the
// length-prefixed octet string (writeVarOctetString; fixed size has no length, so the peer
// only reads the content back there); the two must agree octet for octet, and the peer must
// read the characters back. FROM is only checked by OER, never packed.
//
// The build and CI do not run it. To regenerate:
//   npm install --prefix /tmp/oerpeer oer-utils@5.1.2
//   NODE_PATH=/tmp/oerpeer/node_modules node tests/data/x696/peer/make_charstring_vectors.js
'use strict';
const fs = require('fs');
const path = require('path');
const Writer = require('oer-utils/writer');
const Reader = require('oer-utils/reader');

const here = __dirname;
const x691 = path.join(here, '..', '..', 'x691');

// The alphabets of the types, as code ranges.
const R = (lo, hi) => [lo, hi === undefined ? lo : hi];
const PRINTABLE = [R(0x20), R(0x27, 0x29), R(0x2b, 0x3a), R(0x3d), R(0x3f), R(0x41, 0x5a), R(0x61, 0x7a)];
const BASE = {
  ia5_string: { width: 1, ranges: [R(0, 0x7f)], name: 'IA5String' },
  visible_string: { width: 1, ranges: [R(0x20, 0x7e)], name: 'VisibleString' },
  numeric_string: { width: 1, ranges: [R(0x20), R(0x30, 0x39)], name: 'NumericString' },
  printable_string: { width: 1, ranges: PRINTABLE, name: 'PrintableString' },
  bmp_string: { width: 2, ranges: [R(0, 0xffff)], name: 'BMPString' },
  universal_string: { width: 4, ranges: [R(0, 0xffffffff)], name: 'UniversalString' },
};

// The types of ../../x691/types.asn: op, size lb, ub ('MAX' for none), extensible, FROM ranges.
// VisUpperX's SIZE is followed by a FROM, so its effective constraint is not extensible (the
// UPER vectors take the same view); in OER a range of sizes has a length either way.
const TYPES = {
  Pr: ['printable_string', 0, 'MAX', 0, null, 'PrintableString'],
  PrF: ['printable_string', 3, 3, 0, null, 'PrintableString (SIZE (3))'],
  PrR: ['printable_string', 1, 8, 0, null, 'PrintableString (SIZE (1..8))'],
  PrX: ['printable_string', 1, 4, 1, null, 'PrintableString (SIZE (1..4, ...))'],
  Bmp: ['bmp_string', 0, 'MAX', 0, null, 'BMPString'],
  BmpF: ['bmp_string', 2, 2, 0, null, 'BMPString (SIZE (2))'],
  BmpR: ['bmp_string', 0, 6, 0, null, 'BMPString (SIZE (0..6))'],
  BmpX: ['bmp_string', 1, 4, 1, null, 'BMPString (SIZE (1..4, ...))'],
  Uni: ['universal_string', 0, 'MAX', 0, null, 'UniversalString'],
  UniF: ['universal_string', 2, 2, 0, null, 'UniversalString (SIZE (2))'],
  UniR: ['universal_string', 0, 6, 0, null, 'UniversalString (SIZE (0..6))'],
  UniX: ['universal_string', 1, 4, 1, null, 'UniversalString (SIZE (1..4, ...))'],
  Ia5Upper: ['ia5_string', 0, 'MAX', 0, [R(0x41, 0x5a)], 'IA5String (FROM ("A".."Z"))'],
  Ia5Octal: ['ia5_string', 0, 'MAX', 0, [R(0x30, 0x37)], 'IA5String (FROM ("0".."7"))'],
  Ia5Wide: ['ia5_string', 0, 'MAX', 0, [R(0x20, 0x7a)], 'IA5String (FROM (" ".."z"))'],
  Ia5One: ['ia5_string', 1, 4, 0, [R(0x78)], 'IA5String (SIZE (1..4)) (FROM ("x"))'],
  Ia5Hex: ['ia5_string', 0, 'MAX', 0, [R(0x30, 0x39), R(0x41, 0x46)], 'IA5String (FROM ("0".."9" | "A".."F"))'],
  VisUpper: ['visible_string', 0, 'MAX', 0, [R(0x41, 0x5a)], 'VisibleString (FROM ("A".."Z"))'],
  VisUpperR: ['visible_string', 1, 4, 0, [R(0x41, 0x5a)], 'VisibleString (SIZE (1..4)) (FROM ("A".."Z"))'],
  VisUpperF: ['visible_string', 3, 3, 0, [R(0x41, 0x5a)], 'VisibleString (SIZE (3)) (FROM ("A".."Z"))'],
  VisUpperX: ['visible_string', 1, 4, 0, [R(0x41, 0x5a)], 'VisibleString (SIZE (1..4, ...)) (FROM ("A".."Z"))'],
  NumQuad: ['numeric_string', 0, 'MAX', 0, [R(0x30, 0x33)], 'NumericString (FROM ("0".."3"))'],
  NumDigits: ['numeric_string', 0, 5, 0, [R(0x30, 0x39)], 'NumericString (SIZE (0..5)) (FROM ("0".."9"))'],
  PrHex: ['printable_string', 0, 'MAX', 0, [R(0x41, 0x46)], 'PrintableString (FROM ("A".."F"))'],
  PrWide: ['printable_string', 0, 'MAX', 0, [R(0x28, 0x7a)], 'PrintableString (FROM ("(".."z"))'],
  PrUpperR: ['printable_string', 2, 3, 0, [R(0x20), R(0x41, 0x5a)], 'PrintableString (SIZE (2..3)) (FROM ("A".."Z" | " "))'],
  BmpUpper: ['bmp_string', 0, 'MAX', 0, [R(0x41, 0x5a)], 'BMPString (FROM ("A".."Z"))'],
  BmpAscii: ['bmp_string', 0, 'MAX', 0, [R(0x20, 0x7e)], 'BMPString (FROM (" ".."~"))'],
  BmpAsciiR: ['bmp_string', 1, 8, 0, [R(0x20, 0x7e)], 'BMPString (SIZE (1..8)) (FROM (" ".."~"))'],
  UniDigits: ['universal_string', 0, 'MAX', 0, [R(0x30, 0x39)], 'UniversalString (FROM ("0".."9"))'],
  UniAscii: ['universal_string', 0, 'MAX', 0, [R(0x20, 0x7e)], 'UniversalString (FROM (" ".."~"))'],
  UniAsciiF: ['universal_string', 4, 4, 0, [R(0x20, 0x7e)], 'UniversalString (SIZE (4)) (FROM (" ".."~"))'],
};

const inRanges = (c, ranges) => ranges.some(([lo, hi]) => c >= lo && c <= hi);
function allowed(t, c) {
  const [op, , , , from] = TYPES[t];
  return inRanges(c, BASE[op].ranges) && (from === null || inRanges(c, from));
}
function sizeOk(t, n) {
  const [, lb, ub, ext] = TYPES[t];
  return ext === 1 || (n >= lb && (ub === 'MAX' || n <= ub));
}
const fixed = (t) => TYPES[t][1] === TYPES[t][2] && TYPES[t][3] === 0;

// "text" with \xHH \uHHHH \UHHHHHHHH \" \\, optionally *N: the codes.
function parseValue(text) {
  const m = /^"((?:[^"\\]|\\.)*)"(?:\*(\d+))?$/.exec(text.trim());
  if (!m) throw new Error(`value: ${text}`);
  const codes = [];
  const s = m[1];
  for (let i = 0; i < s.length;) {
    if (s[i] !== '\\') { codes.push(s.codePointAt(i)); i += 1; continue; }
    const k = { x: 2, u: 4, U: 8 }[s[i + 1]];
    if (k) { codes.push(parseInt(s.slice(i + 2, i + 2 + k), 16)); i += 2 + k; } else { codes.push(s.charCodeAt(i + 1)); i += 2; }
  }
  const out = [];
  for (let r = 0; r < (m[2] ? Number(m[2]) : 1); r++) out.push(...codes);
  return out;
}

// The value in the same notation; a run of one character as "c"*N.
function show(codes) {
  if (codes.length > 8 && codes.every((c) => c === codes[0])) return `${show([codes[0]])}*${codes.length}`;
  return '"' + codes.map((c) => {
    if (c === 0x22 || c === 0x5c) return '\\' + String.fromCharCode(c);
    if (c > 0xffff) return '\\U' + c.toString(16).padStart(8, '0');
    if (c > 0xff) return '\\u' + c.toString(16).padStart(4, '0');
    if (c < 0x20 || c > 0x7e) return '\\x' + c.toString(16).padStart(2, '0');
    return String.fromCharCode(c);
  }).join('') + '"';
}

function content(codes, width) {
  const b = Buffer.alloc(codes.length * width);
  codes.forEach((c, i) => b.writeUIntBE(c, i * width, width));
  return b;
}

// X.696 8.6: short form below 128, else 0x80 | octets, then the length in the fewest octets.
function lengthDeterminant(n) {
  if (n < 128) return Buffer.from([n]);
  const o = [];
  for (let v = n; v > 0; v = Math.floor(v / 256)) o.unshift(v % 256);
  return Buffer.from([0x80 | o.length, ...o]);
}

const hex = (b) => (b.length ? [...b].map((x) => x.toString(16).toUpperCase().padStart(2, '0')).join(' ') : '-');
// A length and a run of one character as `LEN CHAR*N`.
function hexRun(prefix, body, width) {
  const n = body.length / width;
  const unit = body.subarray(0, width);
  if (n > 8 && [...Array(n).keys()].every((i) => body.subarray(i * width, (i + 1) * width).equals(unit)))
    return (prefix.length ? hex(prefix) + ' ' : '') + hex(unit).replace(/ /g, '') + '*' + n;
  return hex(Buffer.concat([prefix, body]));
}
const fromParam = (from) => (from === null ? '' : ' from=' + from.map(([lo, hi]) =>
  lo === hi ? lo.toString(16).toUpperCase() : `${lo.toString(16).toUpperCase()}-${hi.toString(16).toUpperCase()}`).join(','));
function opLine(t) {
  const [op, lb, ub, ext, from] = TYPES[t];
  return `${op} ${lb} ${ub} ${ext}${fromParam(from)}`;
}

const out = [];
let agreed = 0;

function canonical(id, t, codes, note) {
  const [op, , , , , asn] = TYPES[t];
  const { width } = BASE[op];
  if (!codes.every((c) => allowed(t, c)) || !sizeOk(t, codes.length)) throw new Error(`${id}: not a value of ${t}`);
  const body = content(codes, width);
  const mine = fixed(t) ? body : Buffer.concat([lengthDeterminant(body.length), body]);
  // The peer: the length-prefixed octet string, and reading it back.
  let peer;
  if (fixed(t)) {
    peer = body;
  } else {
    const w = new Writer();
    w.writeVarOctetString(body);
    peer = w.getBuffer();
    const back = new Reader(peer).readVarOctetString();
    if (!back.equals(body)) throw new Error(`${id}: oer-utils reads back other octets`);
  }
  if (!peer.equals(mine)) throw new Error(`${id}: oer-utils writes ${hex(peer)}, X.696 27 gives ${hex(mine)}`);
  agreed++;
  const how = fixed(t)
    ? `fixed size: ${codes.length} characters x ${width} octets, no length`
    : `length ${body.length} octets (${codes.length} x ${width})${body.length >= 128 ? ', long form' : ''}, then the characters${width > 1 ? ' big-endian' : ''}`;
  out.push(`vector ${id}`, `type   ${asn}`, `value  ${show(codes)}`, `hex    ${hexRun(fixed(t) ? Buffer.alloc(0) : lengthDeterminant(body.length), body, width)}`,
           `clause ${fixed(t) ? '27.2' : '8.6, 27.3'}`, `derive ${how}${note ? '; ' + note : ''}`,
           'flag   canonical', `op     ${opLine(t)} = ${show(codes)}`, 'end', '');
}

function refused(id, t, octets, why) {
  out.push(`vector ${id}`, `type   ${TYPES[t][5]}`, 'value  -', `hex    ${octets}`, 'clause 27',
           `derive ${why}`, 'flag   refused', `op     ${opLine(t)}`, 'end', '');
}

function unwritable(id, t, codes, why) {
  out.push(`vector ${id}`, `type   ${TYPES[t][5]}`, `value  ${show(codes)}`, 'hex    -', 'clause 27',
           `derive ${why}`, 'flag   unwritable', `op     ${opLine(t)} = ${show(codes)}`, 'end', '');
}

// The values of the UPER alphabet vectors, under their ids.
for (const file of ['alphabet.vec', 'alphabet_single.vec']) {
  let cur = null;
  for (const line of fs.readFileSync(path.join(x691, file), 'utf8').split('\n')) {
    if (line.startsWith('vector ')) { const [, id, t] = line.split(/\s+/); cur = { id, t }; }
    else if (line.startsWith('value ') && cur) {
      if (!TYPES[cur.t]) throw new Error(`no OER type for ${cur.t}`);
      canonical(`oer.${cur.id}`, cur.t, parseValue(line.slice(6)), 'value of ../x691/' + file);
      cur = null;
    }
  }
}

// Lengths of 128 octets and more, and the widest characters.
canonical('oer.bmp.long-form-128', 'Bmp', Array(64).fill(0x4e00));
canonical('oer.bmp.long-form-256', 'Bmp', Array(128).fill(0xffff));
canonical('oer.uni.long-form-128', 'Uni', Array(32).fill(0x1f600));
canonical('oer.uni.top-code', 'Uni', [0xffffffff, 0x80000000]);
canonical('oer.pr.long-form-128', 'Pr', Array(128).fill(0x3f));
canonical('oer.uniasciif.first-last', 'UniAsciiF', [0x20, 0x7e, 0x7e, 0x20]);
canonical('oer.ia5one.max', 'Ia5One', [0x78, 0x78, 0x78, 0x78]);

// The reader refuses characters outside the effective alphabet and contents that are not a
// whole number of characters; the writer refuses what the type does not hold.
refused('oer.pr.refused.asterisk', 'Pr', '01 2A', "'*' is not a PrintableString character");
refused('oer.pr.refused.at-sign', 'PrR', '02 41 40', "'@' is not a PrintableString character");
refused('oer.ia5upper.refused.lower', 'Ia5Upper', '02 41 61', "'a' is outside FROM (\"A\"..\"Z\")");
refused('oer.ia5one.refused.y', 'Ia5One', '01 79', "'y' is outside FROM (\"x\")");
refused('oer.ia5hex.refused.g', 'Ia5Hex', '01 47', "'G' is outside FROM (\"0\"..\"9\" | \"A\"..\"F\")");
refused('oer.visupperf.refused.digit', 'VisUpperF', '41 31 42', "'1' is outside FROM (\"A\"..\"Z\")");
refused('oer.numquad.refused.4', 'NumQuad', '01 34', "'4' is outside FROM (\"0\"..\"3\")");
refused('oer.prhex.refused.g', 'PrHex', '01 47', "'G' is outside FROM (\"A\"..\"F\")");
refused('oer.bmpascii.refused.e-acute', 'BmpAscii', '02 00 E9', 'U+00E9 is outside FROM (" ".."~")');
refused('oer.bmpupper.refused.high-octet', 'BmpUpper', '02 01 41', 'U+0141 is outside FROM ("A".."Z"): the high octet counts');
refused('oer.uniascii.refused.high-octets', 'UniAscii', '04 00 01 00 41', 'U+10041 is outside FROM (" ".."~")');
refused('oer.bmp.refused.odd-length', 'Bmp', '03 00 48 00', '3 octets are not a whole number of 2-octet characters');
refused('oer.uni.refused.length-6', 'Uni', '06 00 00 00 48 00 00', '6 octets are not a whole number of 4-octet characters');
refused('oer.bmpr.refused.7-characters', 'BmpR', '0E' + ' 00 41'.repeat(7), '7 characters > ub 6');
refused('oer.bmpf.refused.cut', 'BmpF', '03 B1 03', 'fixed size needs 4 octets, 3 given');
refused('oer.unif.refused.cut', 'UniF', '00 01 F6 00 00 01 F6', 'fixed size needs 8 octets, 7 given');
refused('oer.bmp.refused.cut', 'Bmp', '04 00 48 00', 'the length says 4 octets, 3 follow');
unwritable('oer.ia5upper.unwritable.lower', 'Ia5Upper', [0x61], "'a' is outside FROM (\"A\"..\"Z\")");
unwritable('oer.pr.unwritable.asterisk', 'Pr', [0x2a], "'*' is not a PrintableString character");
unwritable('oer.bmpascii.unwritable.e-acute', 'BmpAscii', [0xe9], 'U+00E9 is outside FROM (" ".."~")');
unwritable('oer.bmpr.unwritable.7-characters', 'BmpR', Array(7).fill(0x41), '7 characters > ub 6');
unwritable('oer.unif.unwritable.1-character', 'UniF', [0x41], 'the size must be 2');

const header = `# OER encodings (X.696 27) of the PrintableString, BMPString, UniversalString and FROM types
# of ../x691/types.asn, made by peer/make_charstring_vectors.js: derived from 27.2 / 27.3
# and written by oer-utils 5.1.2 (writeVarOctetString) to the same octets (${agreed} canonical
# vectors agree). \`oer.TYPE-N\` is the value of the UPER vector TYPE-N of ../x691/alphabet*.vec.
# Format: ../README.md, with the ops
#   printable_string|bmp_string|universal_string|ia5_string|visible_string|numeric_string
#     LB UB EXT [from=RANGES] [room=N] = VALUE
# LB/UB count characters; from=RANGES (hex codes, \`lo-hi\` or one code, comma-separated) keeps the
# characters of the type's alphabet within those codes (the FROM constraint: only checked, a
# character outside it is refused). VALUE is a quoted string: \\xHH, \\uHHHH and \\UHHHHHHHH are
# characters of that code, and "c"*N is N times c. In memory a character takes 1, 2 or 4
# octets (unsigned char, uint16_t, uint32_t, native order), on the wire the same width
# big-endian.

`;
fs.writeFileSync(path.join(here, '..', 'charstring_peer.vec'), header + out.join('\n'));
console.log(`${agreed} canonical vectors agree with oer-utils; ${out.filter((l) => l.startsWith('vector ')).length} vectors written`);
