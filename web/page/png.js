// The screenshot as the desktop edition writes it: PNG, 8-bit indexed, the
// palette the DAC widened to 8 bits. Each row is stored unfiltered.

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) {
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes, crc = 0xffffffff) {
  for (const byte of bytes) {
    crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  }
  return crc;
}

function adler32(bytes) {
  let a = 1;
  let b = 0;
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

function bigEndian32(value) {
  return [(value >>> 24) & 0xff, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff];
}

function chunk(type, data) {
  const typeBytes = new TextEncoder().encode(type);
  const out = new Uint8Array(12 + data.length);
  out.set(bigEndian32(data.length), 0);
  out.set(typeBytes, 4);
  out.set(data, 8);
  const crc = crc32(data, crc32(typeBytes)) ^ 0xffffffff;
  out.set(bigEndian32(crc >>> 0), 8 + data.length);
  return out;
}

// A zlib stream of stored (uncompressed) deflate blocks, for browsers
// without CompressionStream.
export function zlibStored(data) {
  const blocks = Math.max(1, Math.ceil(data.length / 65535));
  const out = new Uint8Array(2 + data.length + 5 * blocks + 4);
  out.set([0x78, 0x01], 0);
  let at = 2;
  for (let i = 0; i < blocks; i++) {
    const part = data.subarray(i * 65535, Math.min(data.length, (i + 1) * 65535));
    const n = part.length;
    out.set([i === blocks - 1 ? 1 : 0, n & 0xff, n >>> 8, ~n & 0xff, (~n >>> 8) & 0xff], at);
    out.set(part, at + 5);
    at += 5 + n;
  }
  out.set(bigEndian32(adler32(data)), at);
  return out;
}

async function zlibDeflate(data) {
  if (typeof CompressionStream !== 'function') {
    return zlibStored(data);
  }
  const stream = new Blob([data]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A tEXt chunk: the keyword, a zero byte, the text (both Latin-1; what is
// not becomes '?').
function textChunk(keyword, text) {
  const latin1 = (s) => Array.from(s, (c) => (c.charCodeAt(0) < 256 ? c.charCodeAt(0) : 0x3f));
  return chunk('tEXt', new Uint8Array([...latin1(keyword), 0, ...latin1(text)]));
}

// `pixels`: width * height colour numbers, row by row; `palette`: 256
// entries of 8-bit red, green, blue; `texts`: [keyword, text] pairs, as the
// desktop's screenshots carry them. Resolves to the PNG file's bytes.
export async function encodeIndexedPng(width, height, pixels, palette, deflate = zlibDeflate,
  texts = []) {
  const rows = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; y++) {
    rows[y * (width + 1)] = 0; // filter: none
    rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  }
  const header = new Uint8Array(13);
  header.set(bigEndian32(width), 0);
  header.set(bigEndian32(height), 4);
  header.set([8, 3, 0, 0, 0], 8); // 8 bits, indexed, deflate, adaptive filters, no interlace
  const parts = [
    new Uint8Array(signature),
    chunk('IHDR', header),
    chunk('PLTE', palette),
    ...texts.map(([keyword, text]) => textChunk(keyword, text)),
    chunk('IDAT', await deflate(rows)),
    chunk('IEND', new Uint8Array(0)),
  ];
  const file = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    file.set(part, at);
    at += part.length;
  }
  return file;
}
