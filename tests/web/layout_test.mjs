// The page itself: the picture's scale and shape, a bad query, a browser
// without WebAssembly.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Chromium, server, statusText, withPage } from './support.mjs';

const twoFrames = `new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))`;

test('the picture is a whole multiple of the screen, 4:3 when asked', async () => {
  await withPage('?ticks=12345&frames=1', async (page) => {
    const size = async () => JSON.parse(await page.evaluate(`JSON.stringify((({ width, height }) =>
      ({ width, height }))(document.getElementById('screen').getBoundingClientRect()))`));
    const stage = async () => JSON.parse(await page.evaluate(`JSON.stringify((({ clientWidth,
      clientHeight }) => [clientWidth, clientHeight])(document.getElementById('stage')))`));
    // Window sizes and device pixel ratios.
    for (const [width, height, ratio] of [[1000, 900, 1], [1280, 1000, 2], [700, 500, 1.5]]) {
      await page.send('Emulation.setDeviceMetricsOverride',
        { width, height, deviceScaleFactor: ratio, mobile: false });
      // The page has its new size, and the frame after it has laid out the picture.
      await page.until(`document.getElementById('stage').clientWidth === ${width} &&
        devicePixelRatio === ${ratio}`);
      await page.evaluate(twoFrames);
      const plain = await size();
      const [room, roomHeight] = await stage();
      // A whole number of device pixels a pixel of the PC, the largest that
      // fits (layout keeps sizes in 1/64 of a CSS pixel).
      const exact = (plain.width * ratio) / 320;
      const scale = Math.round(exact);
      assert.ok(Math.abs(exact - scale) < 0.01 && scale >= 1, `scale ${exact} at ${width} x ${height}`);
      assert.ok(Math.abs(plain.height * ratio - 200 * scale) < 0.1);
      assert.ok(plain.width <= room && plain.height <= roomHeight);
      assert.ok((scale + 1) * 320 > room * ratio || (scale + 1) * 200 > roomHeight * ratio);
      await page.evaluate(`document.getElementById('aspect').click()`);
      await page.evaluate(twoFrames);
      const tall = await size();
      assert.ok(Math.abs(tall.height / tall.width - 240 / 320) < 0.001);
      await page.evaluate(`document.getElementById('aspect').click()`);
    }
    assert.equal(await page.evaluate(
      `getComputedStyle(document.getElementById('screen')).imageRendering`), 'pixelated');
  });
});

test('a query outside the ranges is refused', async () => {
  for (const query of ['?frames=0', '?ticks=4294967296&frames=1', '?ticks=12345&frames=ten']) {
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
