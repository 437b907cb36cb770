// The page as a keyboard alone and a phone use it: Tab through the picture
// and the controls (with a ring where the focus is), the heading that says
// what the page shows, and on a 360-pixel-wide touch screen a picture as
// wide as the page and a touch control for Escape.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browser, server, statusText, withRunningPage } from './support.mjs';

const tab = (page, type, shift) => page.send('Input.dispatchKeyEvent', {
  type, code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9, nativeVirtualKeyCode: 9,
  modifiers: shift ? 8 : 0,
});

// What has the focus: its id (a summary has none), and whether a ring of
// two pixels or more shows it.
const focused = `JSON.stringify((() => {
  const element = document.activeElement;
  const style = getComputedStyle(element);
  return {
    id: element.id || element.tagName.toLowerCase(),
    ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
  };
})())`;

test('Tab and Shift+Tab go through the picture and the controls in order, with a ring', async () => {
  await withRunningPage(async (page) => {
    // The run gives the picture the focus.
    assert.equal(await page.evaluate('document.activeElement.id'), 'screen');
    const port = 'mode13._web_port_0x60()';
    const portBefore = await page.evaluate(port);
    // The controls a keyboard can reach now, in the order they stand on the page.
    const reachable = JSON.parse(await page.evaluate(`JSON.stringify(Array.from(
      document.querySelectorAll('#screen, #controls button, #controls input, #controls select, #inspector summary'))
      .filter((element) => !element.disabled && element.getClientRects().length > 0)
      .map((element) => element.id || element.tagName.toLowerCase()))`));
    const forward = [];
    for (let i = 1; i < reachable.length; i += 1) {
      await tab(page, 'keyDown', false);
      await tab(page, 'keyUp', false);
      const { id, ring } = JSON.parse(await page.evaluate(focused));
      forward.push(id);
      assert.ok(ring, `a focus ring on ${id}`);
    }
    assert.deepEqual(forward, reachable.slice(1));
    // The run's controls, the frame's and the view's, as they stand.
    const order = ['speed', 'aspect', 'fullscreen', 'screenshot', 'pause', 'run', 'frame', 'go'];
    assert.deepEqual(forward.filter((id) => order.includes(id)), order);
    const back = [];
    for (let i = 1; i < reachable.length; i += 1) {
      await tab(page, 'keyDown', true);
      await tab(page, 'keyUp', true);
      back.push(JSON.parse(await page.evaluate(focused)).id);
    }
    assert.deepEqual(back, reachable.slice(0, -1).reverse());
    const { id, ring } = JSON.parse(await page.evaluate(focused));
    assert.equal(id, 'screen');
    assert.ok(ring, 'a focus ring on the picture');
    // Tab never reached the PC; with the picture in focus every other key does.
    assert.equal(await page.evaluate(port), portBefore);
    assert.equal(await page.evaluate('mode13._web_read_key()'), -1);
    await page.key('keyDown', 'KeyA', 'a', 65);
    assert.equal(await page.evaluate(port), 0x1e);
    await page.key('keyUp', 'KeyA', 'a', 65);
    assert.equal(await page.evaluate('mode13._web_read_key()'), 0x1e61);
  });
});

test("the heading names the page's program and says what it shows", async () => {
  const header = `JSON.stringify({
    title: document.title,
    heading: document.getElementById('heading').textContent,
    lines: Array.from(document.querySelectorAll('#about p'), (line) => line.textContent.replace(/\\s+/g, ' ')),
  })`;
  const cases = [
    // The demonstration's page, and an example's: its name and its own summary.
    ['index.html', 'mode13', /^A classic self-running PC demonstration/],
    ['examples/fade.html', 'fade', /^fade: rings in a rainbow palette fade to black and back\.$/],
    ['examples/shapes.html', 'shapes', /^shapes: /],
  ];
  for (const [path, name, first] of cases) {
    const page = await browser.newPage(`${server.url}${path}?ticks=1`);
    try {
      await page.until(`${statusText}.startsWith('Running')`);
      const shown = JSON.parse(await page.evaluate(header));
      assert.equal(shown.title, name, path);
      assert.equal(shown.heading, name, path);
      assert.equal(shown.lines.length, 2, path);
      assert.match(shown.lines[0], first, path);
      assert.match(shown.lines[1], /virtual PC/, path);
      // A program that is not the demonstration is not called one, in the
      // heading nor in what the page says of the run.
      assert.equal(shown.lines.join(' ').includes('demonstration'), name === 'mode13', path);
      await page.evaluate(`document.getElementById('run').click()`);
      const ended = name === 'mode13' ? 'The demonstration' : name;
      assert.match(await page.until(`${statusText}.includes('has ended') && ${statusText}`),
        new RegExp(`^${ended} has ended after \\d+ frames?\\. Run it again\\?$`), path);
    } finally {
      await page.close();
    }
  }
});

test('on a 360-pixel-wide touch screen the picture fills the width and Esc ends the run', async () => {
  const page = await browser.newPage('about:blank');
  try {
    await page.send('Emulation.setDeviceMetricsOverride',
      { width: 360, height: 740, deviceScaleFactor: 2, mobile: true });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    await page.navigate(`${server.url}index.html?ticks=1`);
    await page.until(`${statusText}.startsWith('Running')`);
    const box = (id) => page.evaluate(`JSON.stringify(document.getElementById('${id}').getBoundingClientRect())`)
      .then(JSON.parse);
    const picture = await box('screen');
    // 360 of 320 pixels: a scale of 1.125, each pixel of the PC a sharp block.
    assert.equal(Math.round(picture.width), 360, JSON.stringify(picture));
    assert.equal(Math.round(picture.height), 225, JSON.stringify(picture));
    assert.equal(await page.evaluate(
      `getComputedStyle(document.getElementById('screen')).imageRendering`), 'pixelated');
    assert.equal(await page.evaluate('document.documentElement.scrollWidth <= 360'), true);
    // Esc, touched: the run ends as Escape ends it.
    const escape = await box('escape-key');
    assert.ok(escape.width > 0 && escape.height > 0, 'the Esc control is shown');
    const point = { x: escape.x + escape.width / 2, y: escape.y + escape.height / 2 };
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.until(`${statusText}.startsWith('The demonstration has ended')`);
  } finally {
    await page.close();
  }
});

// Paused, the program does not look at the keyboard; Escape ends the run
// all the same, as in the window: the key, or Esc touched on a phone.
test('Escape while paused ends the run: the key, and Esc on a touch screen', async () => {
  for (const way of ['key', 'touch']) {
    const page = await browser.newPage('about:blank');
    try {
      if (way === 'touch') {
        await page.send('Emulation.setDeviceMetricsOverride',
          { width: 360, height: 740, deviceScaleFactor: 2, mobile: true });
        await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
      }
      await page.navigate(`${server.url}index.html?ticks=1`);
      await page.until(`${statusText}.startsWith('Running')`);
      await page.until('mode13._web_frames() > 5');
      await page.evaluate(`document.getElementById('pause').click()`);
      const paused = await page.until(`new Promise((resolve) => {
        const before = mode13._web_frames();
        setTimeout(() => resolve(mode13._web_frames() === before && before), 300);
      })`);
      if (way === 'key') {
        await page.key('keyDown', 'Escape', 'Escape', 27);
        await page.key('keyUp', 'Escape', 'Escape', 27);
      } else {
        const escape = JSON.parse(await page.evaluate(
          `JSON.stringify(document.getElementById('escape-key').getBoundingClientRect())`));
        const point = { x: escape.x + escape.width / 2, y: escape.y + escape.height / 2 };
        await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
        await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      }
      await page.until(`${statusText}.startsWith('The demonstration has ended')`);
      // It ended where it stood: the frame it was paused at, or the one after.
      const drawn = await page.evaluate('mode13._web_frames()');
      assert.ok(drawn - paused <= 1, `${way}: paused at ${paused}, ended at ${drawn}`);
    } finally {
      await page.close();
    }
  }
});

test('on a desktop-sized page there is no Esc control', async () => {
  await withRunningPage(async (page) => {
    assert.equal(await page.evaluate(
      `document.getElementById('escape-key').getClientRects().length`), 0);
  });
});
