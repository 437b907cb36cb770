// Text mode on the page: the BIOS's characters on the canvas, as the desktop
// edition's screenshot shows them, and a text screen's dump.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './chromium.mjs';
import { colours, decodeIndexedPng } from './png_decode.mjs';
import { browser, shaShown } from './support.mjs';

const nativeTour = process.env.MODE13_NATIVE_TEXT_TOUR;

// The text tour is a page of the tests' own, outside the site.
let testPages;
before(async () => {
  const dir = process.env.MODE13_TEST_PAGES;
  assert.ok(dir && existsSync(join(dir, 'text_tour.html')), `MODE13_TEST_PAGES (${dir})`);
  testPages = await serve(dir);
});
after(() => testPages?.close());

function nativeTextTour(frames) {
  assert.ok(nativeTour && existsSync(nativeTour), `MODE13_NATIVE_TEXT_TOUR (${nativeTour})`);
  const dir = mkdtempSync(join(tmpdir(), 'mode13-text-'));
  try {
    execFileSync(nativeTour, ['--headless', '--ticks', '0', '--frames', String(frames),
      '--dump', join(dir, 'dump.bin'), '--screenshot', join(dir, 'shot.png')],
    { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
    const dump = readFileSync(join(dir, 'dump.bin'));
    return {
      size: dump.length,
      sha256: createHash('sha256').update(dump).digest('hex'),
      png: decodeIndexedPng(readFileSync(join(dir, 'shot.png'))),
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The canvas's pixels as red, green, blue, once the last frame is drawn.
const canvasPixels = (width, height) => `new Promise((resolve) =>
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const canvas = document.getElementById('screen');
    if (canvas.width !== ${width} || canvas.height !== ${height}) {
      resolve('size ' + canvas.width + ' x ' + canvas.height);
      return;
    }
    const { data } = canvas.getContext('2d').getImageData(0, 0, ${width}, ${height});
    let text = '';
    for (let i = 0; i < data.length; i += 4) {
      text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    }
    resolve(btoa(text));
  })))`;

test('text mode and the glyphs of mode 0x13 look as in the desktop screenshot', async () => {
  // Frame 1: mode 0x13 with the BIOS's glyphs; 2: 25 text rows; 3: 50.
  const sizes = { 1: [320, 200], 2: [640, 400], 3: [640, 400] };
  for (const frames of [1, 2, 3]) {
    const native = nativeTextTour(frames);
    const page = await browser.newPage(`${testPages.url}text_tour.html?ticks=0&frames=${frames}`);
    try {
      assert.equal(await page.until(shaShown, 60000), native.sha256, `frames ${frames}: the dump`);
      const [width, height] = sizes[frames];
      const shown = await page.evaluate(canvasPixels(width, height));
      assert.ok(!shown.startsWith('size'), `frames ${frames}: the canvas is ${shown}`);
      assert.ok(Buffer.from(shown, 'base64').equals(colours(native.png)),
        `frames ${frames}: every pixel of the canvas the desktop screenshot's colour`);
    } finally {
      await page.close();
    }
  }
});
