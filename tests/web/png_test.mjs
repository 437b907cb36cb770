// The page's PNG encoder (web/page/png.js), in node: what it writes reads
// back as the picture it was given, compressed or stored.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { encodeIndexedPng, zlibStored } from '../../web/page/png.js';
import { decodeIndexedPng } from './png_decode.mjs';

// A picture of every colour number, and a palette with no two entries alike.
function picture(width, height) {
  const pixels = new Uint8Array(width * height);
  for (let i = 0; i < pixels.length; i++) {
    pixels[i] = (i * 7 + (i >> 9)) & 0xff;
  }
  const palette = new Uint8Array(768);
  for (let i = 0; i < 768; i++) {
    palette[i] = (i * 37) & 0xff;
  }
  return { pixels, palette };
}

test('an indexed PNG reads back as its pixels and palette', async () => {
  // The screen, and pictures whose stored data needs one block, two, and
  // just fills one (65535 bytes: 255 rows of 256 + 1).
  const sizes = [[320, 200], [1, 1], [400, 200], [256, 255]];
  const deflates = [['CompressionStream', undefined], ['stored', (data) => zlibStored(data)]];
  for (const [width, height] of sizes) {
    for (const [how, deflate] of deflates) {
      const { pixels, palette } = picture(width, height);
      const file = Buffer.from(await encodeIndexedPng(width, height, pixels, palette, deflate));
      const read = decodeIndexedPng(file);
      const at = `${width} x ${height}, ${how}`;
      assert.equal(read.width, width, at);
      assert.equal(read.height, height, at);
      assert.ok(read.pixels.equals(Buffer.from(pixels)), at);
      assert.ok(read.palette.equals(Buffer.from(palette)), at);
    }
  }
});

test('stored blocks are at most 65535 bytes, the last one marked', () => {
  const data = new Uint8Array(65536 + 10).fill(0xab);
  const stream = zlibStored(data);
  assert.deepEqual([...stream.subarray(0, 2)], [0x78, 0x01]);
  // Block headers: final bit, then the length and its complement, little-endian.
  assert.deepEqual([...stream.subarray(2, 7)], [0, 0xff, 0xff, 0x00, 0x00]);
  assert.deepEqual([...stream.subarray(2 + 5 + 65535, 2 + 5 + 65535 + 5)], [1, 11, 0, 0xf4, 0xff]);
  assert.equal(stream.length, 2 + 5 + 65535 + 5 + 11 + 4);
});
