#!/usr/bin/env node
// Runs the X.696 vectors of ../*.vec through an independent OER implementation, the npm
// package oer-utils (5.1.2), where its primitives cover the vector's ops: fixed-size and
// variable-size integers, length-prefixed octet strings (and so character strings and
// open types given as octets), and the SEQUENCE OF quantity (a length-prefixed unsigned
// integer). BIT STRING, the preamble, ENUMERATED, BOOLEAN and tags are not among its
// primitives. The fixed width of a constrained INTEGER is taken from X.696 10.2 / 10.3
// here; the peer checks the octets of the value in that width.
//
// Not part of the build or of CI. To regenerate oer_utils.txt beside this script:
//   npm install --prefix /tmp/oerpeer oer-utils@5.1.2
//   NODE_PATH=/tmp/oerpeer/node_modules node tests/data/x696/peer/oer_utils_check.js \
//     > tests/data/x696/peer/oer_utils.txt
'use strict';
const fs = require('fs');
const path = require('path');
const Writer = require('oer-utils/writer');
const Reader = require('oer-utils/reader');

function octets(text) {
  const out = [];
  for (const tok of text.trim().split(/\s+/)) {
    if (tok === '-' || tok === '') continue;
    const [run, times] = tok.split('*');
    const one = Buffer.from(run, 'hex');
    for (let i = 0; i < (times ? Number(times) : 1); i++) out.push(one);
  }
  return Buffer.concat(out);
}

function chars(text) {
  if (!text.startsWith('"')) return octets(text);
  const body = text.slice(1, text.lastIndexOf('"'));
  return Buffer.from(body.replace(/\\x([0-9A-Fa-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)))
                         .replace(/\\(.)/g, '$1'), 'latin1');
}

function load(file) {
  const vectors = [];
  let v = null;
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) continue;
    const sp = line.search(/\s/);
    const key = sp < 0 ? line : line.slice(0, sp);
    const rest = sp < 0 ? '' : line.slice(sp).trim();
    if (key === 'vector') v = { id: rest, ops: [] };
    else if (key === 'hex') v.hex = octets(rest);
    else if (key === 'flag') v.flag = rest;
    else if (key === 'op') {
      const eq = rest.indexOf(' = ');
      const head = (eq < 0 ? rest : rest.slice(0, eq)).split(/\s+/);
      let name = head[0], repeat = 1;
      if (name.includes('*')) [repeat, name] = [Number(name.split('*')[0]), name.split('*')[1]];
      for (let i = 0; i < repeat; i++)
        v.ops.push({ name, params: head.slice(1).filter((p) => !p.startsWith('room=')),
                     value: eq < 0 ? null : rest.slice(eq + 3).trim() });
    } else if (key === 'end') vectors.push(v);
  }
  return vectors;
}

// X.696 10.2 / 10.3: octets of a constrained INTEGER.
function width(lb, ub) {
  const L = BigInt(lb), U = BigInt(ub);
  const rows = L >= 0n ? [[1, 255n], [2, 65535n], [4, 4294967295n], [8, 18446744073709551615n]]
                       : [[1, 127n], [2, 32767n], [4, 2147483647n], [8, 9223372036854775807n]];
  for (const [n, top] of rows) if (U <= top && (L >= 0n || L >= -top - 1n)) return n;
  return 0;
}

const covered = new Set(['length', 'uint', 'int', 'semi_uint', 'semi_int', 'unconstrained_int', 'int_ext',
  'octet_string', 'ia5_string', 'visible_string', 'numeric_string', 'utf8_string', 'open_octets',
  'skip_open', 'count']);
const fixedSize = (op) => op.params[0] === op.params[1] && op.params[2] === '0';
const signedSemi = (op) => op.name === 'semi_int' && BigInt(op.params[0]) < 0n;

function put(w, op) {
  switch (op.name) {
    case 'length': w.writeVarOctetString(Buffer.alloc(Number(op.value))); break;
    case 'uint': w.writeUInt(op.value, width(op.params[0], op.params[1])); break;
    case 'int': if (BigInt(op.params[0]) >= 0n) w.writeUInt(op.value, width(op.params[0], op.params[1]));
                else w.writeInt(op.value, width(op.params[0], op.params[1])); break;
    case 'semi_uint': case 'count': w.writeVarUInt(op.value); break;
    case 'semi_int': if (signedSemi(op)) w.writeVarInt(op.value); else w.writeVarUInt(op.value); break;
    case 'unconstrained_int': case 'int_ext': w.writeVarInt(op.value); break;
    case 'octet_string': case 'open_octets': case 'skip_open': {
      const b = octets(op.value);
      if (op.name === 'octet_string' && fixedSize(op)) w.writeOctetString(b, b.length); else w.writeVarOctetString(b);
      break;
    }
    default: {  // character strings
      const b = chars(op.value);
      if (op.name !== 'utf8_string' && fixedSize(op)) w.writeOctetString(b, b.length); else w.writeVarOctetString(b);
    }
  }
}

// Reads one op; returns the value as text, to compare with the vector's.
function get(r, op) {
  switch (op.name) {
    case 'length': return String(r.readLengthPrefix());
    case 'uint': return r.readUInt(width(op.params[0], op.params[1]));
    case 'int': return BigInt(op.params[0]) >= 0n ? r.readUInt(width(op.params[0], op.params[1]))
                                                  : r.readInt(width(op.params[0], op.params[1]));
    case 'semi_uint': case 'count': return r.readVarUInt();
    case 'semi_int': return signedSemi(op) ? r.readVarInt() : r.readVarUInt();
    case 'unconstrained_int': case 'int_ext': return r.readVarInt();
    case 'octet_string': case 'open_octets': case 'skip_open':
      return (op.name === 'octet_string' && fixedSize(op) ? r.readOctetString(Number(op.params[0]))
                                                           : r.readVarOctetString()).toString('hex').toUpperCase();
    default:
      return (op.name !== 'utf8_string' && fixedSize(op) ? r.readOctetString(Number(op.params[0]))
                                                          : r.readVarOctetString()).toString('hex').toUpperCase();
  }
}

function want(op) {
  if (op.value === null) return null;
  if (['octet_string', 'open_octets', 'skip_open'].includes(op.name)) return octets(op.value).toString('hex').toUpperCase();
  if (op.name.endsWith('_string')) return chars(op.value).toString('hex').toUpperCase();
  return op.value;
}

const dir = path.join(__dirname, '..');
const lines = ['# oer-utils 5.1.2 on the X.696 vectors (generated by oer_utils_check.js; do not edit).',
  '# id  flag  encode: same | differs <hex> | -  decode: same | differs <values> | refused <reason> | -'];
let same = 0, differ = 0;
for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.vec')).sort()) {
  for (const v of load(path.join(dir, file))) {
    if (!v.ops.every((op) => covered.has(op.name))) continue;
    if (v.ops.some((op) => op.name === 'length' && Number(op.value) > 16777216)) continue;  // too large a buffer
    let enc = '-';
    if (v.flag === 'canonical') {
      try {
        const w = new Writer();
        for (const op of v.ops) put(w, op);
        const got = w.getBuffer();
        const hex = v.ops[0].name === 'length' ? got.subarray(0, v.hex.length) : got;  // the prefix alone
        enc = hex.equals(v.hex) ? 'same' : 'differs ' + hex.toString('hex');
      } catch (e) { enc = 'refused ' + e.message; }
    }
    let dec = '-';
    if (v.flag !== 'unwritable') {
      try {
        const r = Reader.from(Buffer.from(v.hex));
        const got = v.ops.map((op) => get(r, op));
        const exp = v.ops.map(want);
        const lengthOnly = v.ops[0].name === 'length';
        if (!lengthOnly && r.cursor !== v.hex.length) dec = 'differs (ends at ' + r.cursor + ' of ' + v.hex.length + ')';
        else if (v.flag === 'refused') dec = 'accepted ' + got.join(',');
        else dec = got.every((g, i) => exp[i] === null || g === exp[i]) ? 'same' : 'differs ' + got.join(',');
      } catch (e) { dec = 'refused ' + e.message.split('\n')[0]; }
    }
    if (enc.startsWith('same') || enc === '-') same++; else differ++;
    lines.push(`${v.id}  ${v.flag}  encode: ${enc}  decode: ${dec}`);
  }
}
lines.push(`# ${same + differ} vectors run; encode differs on ${differ}`);
console.log(lines.join('\n'));
