// The page's "Look inside" panel: for the test run ?ticks=T&frames=N each
// view's canvas holds the pixels of the desktop program's --stages PNG of
// the same frame; the panel opens and closes, and fits a phone's width.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { inflateSync } from 'node:zlib';

import { shaShown, withPage } from './support.mjs';

const views = ['palette', 'colour-index', 'shade-table', 'heat-field', 'frame-parameters',
  'gradient'];

// An 8-bit RGB PNG's pixels, as libpng writes them (one IDAT stream, any of
// the five row filters).
function decodeRgbPng(file) {
  let width = 0;
  let height = 0;
  const data = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.equal(body[9], 2, 'RGB');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const left = x >= 3 ? pixels[y * stride + x - 3] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= 3 && y > 0 ? pixels[(y - 1) * stride + x - 3] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + x] = (row[x] + predicted) & 0xff;
    }
  }
  return { width, height, pixels };
}

function nativeStages(ticks, frames) {
  const dir = mkdtempSync(join(tmpdir(), 'mode13-stages-'));
  try {
    execFileSync(process.env.MODE13_NATIVE, ['--headless', '--ticks', String(ticks), '--frames',
      String(frames), '--stages', join(dir, 'out')], { stdio: ['ignore', 'ignore', 'inherit'],
      timeout: 60000 });
    return Object.fromEntries(views.map((name) =>
      [name, decodeRgbPng(readFileSync(join(dir, 'out', `${name}.png`)))]));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A view's canvas as red, green, blue bytes, base64.
const canvasRgb = (name) => `(() => {
  const canvas = document.querySelector('#inspector-views canvas[data-view="${name}"]');
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let text = '';
  for (let i = 0; i < data.length; i += 4) {
    text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
  }
  return JSON.stringify({ width: canvas.width, height: canvas.height, rgb: btoa(text) });
})()`;

for (const [ticks, frames, more] of [[12345, 100, ''], [0, 37, '&plain']]) {
  test(`the views of ticks ${ticks}, frame ${frames}${more} are the desktop's --stages files`,
    async () => {
      const desktop = nativeStages(ticks, frames);
      await withPage(`?ticks=${ticks}&frames=${frames}${more}`, async (page) => {
        await page.until(shaShown, 60000);
        await page.evaluate(`document.querySelector('#inspector summary').click()`);
        await page.until(`document.getElementById('inspector').dataset.frame === '${frames}'`,
          10000);
        for (const name of views) {
          const shown = JSON.parse(await page.evaluate(canvasRgb(name)));
          assert.equal(shown.width, desktop[name].width, name);
          assert.equal(shown.height, desktop[name].height, name);
          assert.ok(Buffer.from(shown.rgb, 'base64').equals(desktop[name].pixels),
            `${name}: every pixel the --stages PNG's`);
        }
      });
    });
}

test('the panel fits a phone-width page, and names what the pointer is over', async () => {
  await withPage('?ticks=12345&frames=10', async (page) => {
    await page.send('Emulation.setDeviceMetricsOverride',
      { width: 360, height: 740, deviceScaleFactor: 2, mobile: true });
    await page.until(shaShown, 60000);
    await page.evaluate(`document.querySelector('#inspector summary').click()`);
    await page.until(`document.getElementById('inspector').dataset.frame === '10'`, 10000);
    const widest = JSON.parse(await page.evaluate(`JSON.stringify(Math.max(...Array.from(
      document.querySelectorAll('#inspector-views canvas'),
      (c) => c.getBoundingClientRect().right)))`));
    assert.ok(widest <= 360, `every view within the page's 360 px (right edge ${widest})`);
    assert.equal(await page.evaluate(`document.documentElement.scrollWidth <= 360`), true);
    // Colour 0 of the palette view, top left: one of the two blacks.
    await page.evaluate(`(() => {
      const canvas = document.querySelector('#inspector-views canvas[data-view="palette"]');
      const box = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new MouseEvent('mousemove',
        { clientX: box.left + 1, clientY: box.top + 1, bubbles: true }));
    })()`);
    assert.equal(await page.evaluate(`document.getElementById('inspector-point').textContent`),
      'palette: colour 0 (0, 0, 0)');
    await page.evaluate(`document.querySelector('#inspector summary').click()`);
    assert.equal(await page.evaluate(`document.getElementById('inspector').open`), false);
  });
});
