// What the page shows and saves: the canvas, and the PNG of its screenshot
// button, both with the desktop screenshot's colours.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { colours, decodeIndexedPng, pngTexts } from './png_decode.mjs';
import { browser, nativeRun, shaShown, withPage } from './support.mjs';

test('the canvas and the screenshot have the desktop screenshot colours', async () => {
  const ticks = 12345;
  const frames = 100;
  const dir = mkdtempSync(join(tmpdir(), 'mode13-download-'));
  try {
    await browser.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    let canvas;
    const name = await withPage(`?ticks=${ticks}&frames=${frames}`, async (page) => {
      await page.until(shaShown, 60000);
      // The canvas's own pixels, once the last frame is drawn, as red, green, blue.
      canvas = Buffer.from(await page.evaluate(`new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(() => {
          const { data } = document.getElementById('screen').getContext('2d')
            .getImageData(0, 0, 320, 200);
          let text = '';
          for (let i = 0; i < data.length; i += 4) {
            text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
          }
          resolve(btoa(text));
        })))`), 'base64');
      const started = browser.waitFor('Browser.downloadWillBegin');
      const done = browser.waitFor('Browser.downloadProgress', (p) => p.state !== 'inProgress');
      await page.evaluate(`document.getElementById('screenshot').click()`);
      const { suggestedFilename } = await started;
      assert.equal((await done).state, 'completed');
      return suggestedFilename;
    });
    assert.equal(name, `mode13-ticks${ticks}-frame${frames}.png`);
    const shot = decodeIndexedPng(readFileSync(join(dir, name)));
    const desktop = decodeIndexedPng(nativeRun(ticks, frames, true).png);
    assert.equal(shot.width, 320);
    assert.equal(shot.height, 200);
    assert.ok(colours(shot).equals(colours(desktop)), 'every pixel of the PNG the same colour');
    assert.ok(canvas.equals(colours(desktop)), 'every pixel of the canvas the same colour');
    // Indexed as the desktop's: the same colour numbers and palette.
    assert.ok(shot.palette.equals(desktop.palette) && shot.pixels.equals(desktop.pixels));
    // And the desktop's text: the run, and the command that draws it again.
    const texts = pngTexts(readFileSync(join(dir, name)));
    assert.equal(texts.Ticks, String(ticks));
    assert.equal(texts.Frames, String(frames));
    assert.equal(texts.Comment,
      `mode13 --headless --ticks ${ticks} --frames ${frames} --screenshot FILE.png draws this picture again`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
