// The page itself: the picture's scale and shape, a bad query, a browser
// without WebAssembly.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Chromium, server, shaShown, statusText, withPage } from './support.mjs';

const twoFrames = `new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))`;

test('the picture is a whole multiple of the screen, 4:3 when asked', async () => {
  await withPage('?ticks=12345&frames=1', async (page) => {
    // The run over, so that no text on the page changes the room for the picture.
    await page.until(shaShown, 60000);
    // The canvas's size in device pixels, and the room for it, once the page
    // has laid it out for the size it has now (sizes are kept in 1/64 of a
    // CSS pixel: rounded here).
    const layout = async (ratio) => {
      await page.evaluate(twoFrames);
      return JSON.parse(await page.evaluate(`JSON.stringify((() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        const stage = document.getElementById('stage');
        return {
          width: Math.round(box.width * ${ratio}), height: Math.round(box.height * ${ratio}),
          room: [stage.clientWidth * ${ratio}, stage.clientHeight * ${ratio}],
        };
      })())`));
    };
    // Window sizes and device pixel ratios.
    for (const [width, height, ratio] of [[1000, 900, 1], [1280, 1000, 2], [700, 500, 1.5]]) {
      await page.send('Emulation.setDeviceMetricsOverride',
        { width, height, deviceScaleFactor: ratio, mobile: false });
      await page.until(`document.getElementById('stage').clientWidth === ${width} &&
        devicePixelRatio === ${ratio}`);
      const plain = await layout(ratio);
      const [roomWidth, roomHeight] = plain.room;
      // The largest whole number of device pixels a pixel of the PC that fits.
      const scale = Math.max(1, Math.floor(Math.min(roomWidth / 320, roomHeight / 200)));
      const at = `${width} x ${height} at ${ratio}: ${JSON.stringify(plain)}`;
      assert.deepEqual([plain.width, plain.height], [320 * scale, 200 * scale], at);
      await page.evaluate(`document.getElementById('aspect').click()`);
      const tall = await layout(ratio);
      const tallScale = Math.max(1, Math.floor(Math.min(roomWidth / 320, roomHeight / 240)));
      assert.deepEqual([tall.width, tall.height], [320 * tallScale, 240 * tallScale], at);
      await page.evaluate(`document.getElementById('aspect').click()`);
    }
    assert.equal(await page.evaluate(
      `getComputedStyle(document.getElementById('screen')).imageRendering`), 'pixelated');
  });
});

test('a query outside the ranges is refused', async () => {
  for (const query of ['?frames=0', '?ticks=4294967296&frames=1', '?ticks=12345&frames=ten',
    '?ticks=12345&frames=1&frames=100', '?ticks=1&ticks=2&frames=1',
    '?ticks=1&frames=1&fps=max&fps=70']) {
    const said = await withPage(query, (page) => page.until(statusText));
    assert.match(said, /takes \?ticks=T/, query);
  }
});

test('without WebAssembly the page says so', async () => {
  const bare = await Chromium.launch();
  try {
    const page = await bare.newPage('about:blank', 'delete globalThis.WebAssembly;');
    await page.navigate(`${server.url}index.html`);
    assert.match(await page.until(`${statusText}.includes('WebAssembly') && ${statusText}`),
      /does not offer/);
  } finally {
    await bare.close();
  }
});

test('without ?ticks= the run starts from the BIOS count of the local time, as the core counts', async () => {
  await withPage('', async (page) => {
    await page.until(`window.mode13 !== undefined && document.getElementById('ticks').value !== ''`);
    // The core's count: 1193182 / 65536 ticks a second, the fraction dropped; a
    // whole day is 0x1800B0 ticks, as a BIOS counts it.
    const at = JSON.parse(await page.evaluate(`JSON.stringify(
      [0, 1, 3600, 43200, 86399, 86400, -1].map((s) => window.mode13._web_ticks_at(s)))`));
    assert.deepEqual(at, [0, 18, 65543, 786521, 1573024, 0, 0]);
    assert.ok(at[4] < 0x1800b0);
    // The field holds the count of the second the page started in (or the next).
    const [field, before, after] = JSON.parse(await page.evaluate(`JSON.stringify((() => {
      const field = Number(document.getElementById('ticks').value);
      const now = new Date();
      const seconds = now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
      return [field, window.mode13._web_ticks_at(Math.max(seconds - 2, 0)),
        window.mode13._web_ticks_at(seconds)];
    })())`));
    if (before <= after) { // (not across midnight)
      assert.ok(field >= before && field <= after, `${field} in ${before}..${after}`);
    }
  });
});
