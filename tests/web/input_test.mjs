// Keys and the mouse from the page reach the virtual PC; Escape (or the Stop
// button) ends a run and the page offers to run it again; the fullscreen keys
// are the page's own.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { statusText, withRunningPage } from './support.mjs';

const ended = `${statusText}.startsWith('The demonstration has ended')`;
const running = `${statusText}.startsWith('Running')`;

test('a key on the page reaches port 0x60 and the BIOS', async () => {
  await withRunningPage(async (page) => {
    const port = `mode13._web_port_0x60()`;
    await page.key('keyDown', 'KeyA', 'a', 65);
    assert.equal(await page.evaluate(port), 0x1e);
    await page.key('keyUp', 'KeyA', 'a', 65);
    assert.equal(await page.evaluate(port), 0x9e);
    await page.key('keyDown', 'ArrowUp', 'ArrowUp', 38);
    await page.key('keyUp', 'ArrowUp', 'ArrowUp', 38);
    assert.equal(await page.evaluate(port), 0xc8);
    // The BIOS made key words of them: scan code high, character low (0xE0
    // for a grey key).
    assert.equal(await page.evaluate(`mode13._web_read_key()`), 0x1e61);
    assert.equal(await page.evaluate(`mode13._web_read_key()`), 0x48e0);
    assert.equal(await page.evaluate(`mode13._web_read_key()`), -1);
  });
});

test('Escape ends the run, and the page runs it again', async () => {
  await withRunningPage(async (page) => {
    // The keyboard belongs to the PC with a control of the page in focus too.
    await page.evaluate(`document.getElementById('speed').focus()`);
    await page.key('keyDown', 'Escape', 'Escape', 27);
    await page.until(ended);
    await page.key('keyUp', 'Escape', 'Escape', 27);
    assert.ok(await page.evaluate(`mode13._web_frames()`) > 0);
    assert.equal(await page.evaluate(`document.getElementById('run').textContent`), 'Run it again');
    await page.evaluate(`document.getElementById('run').click()`);
    await page.until(running);
    // A new run counts its frames from the start.
    await page.until(`mode13._web_frames() > 0 && mode13._web_frames() < 10000`);
  });
});

test('the Stop button ends the run', async () => {
  await withRunningPage(async (page) => {
    assert.equal(await page.evaluate(`document.getElementById('run').textContent`), 'Stop');
    await page.evaluate(`document.getElementById('run').click()`);
    await page.until(ended);
  });
});

test('the mouse reaches the mouse driver', async () => {
  await withRunningPage(async (page) => {
    const box = await page.evaluate(
      `JSON.stringify(document.getElementById('screen').getBoundingClientRect())`);
    const { left, top, width, height } = JSON.parse(box);
    // The middle of the picture's pixel (100, 50).
    const x = left + (100.5 * width) / 320;
    const y = top + (50.5 * height) / 200;
    const mouse = (type, buttons) => page.send('Input.dispatchMouseEvent',
      { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', buttons, clickCount: 1 });
    const read = async () => {
      const word = await page.evaluate(`mode13._web_mouse_read()`);
      return { x: word & 0x3ff, y: (word >> 10) & 0xff, buttons: word >> 18 };
    };
    await mouse('mouseMoved', 0);
    assert.deepEqual(await read(), { x: 200, y: 50, buttons: 0 });
    await mouse('mousePressed', 1);
    assert.deepEqual(await read(), { x: 200, y: 50, buttons: 1 });
    await mouse('mouseReleased', 0);
    assert.deepEqual(await read(), { x: 200, y: 50, buttons: 0 });
  });
});

test('F11, Alt+Enter and the button turn fullscreen on and off, and never reach the PC', async () => {
  await withRunningPage(async (page) => {
    const state = `String(document.fullscreenElement?.id) + ' ' + mode13._web_port_0x60()`;
    const before = await page.evaluate(`mode13._web_port_0x60()`);
    const altEnter = (type) => page.send('Input.dispatchKeyEvent',
      { type, code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 13, modifiers: 1 });
    await page.key('keyDown', 'F11', 'F11', 122);
    await page.until(`document.fullscreenElement !== null`);
    await page.key('keyUp', 'F11', 'F11', 122);
    assert.equal(await page.evaluate(state), `stage ${before}`);
    await altEnter('keyDown');
    await page.until(`document.fullscreenElement === null`);
    await altEnter('keyUp');
    assert.equal(await page.evaluate(state), `undefined ${before}`);
    await page.evaluate(`document.getElementById('fullscreen').click()`);
    await page.until(`document.fullscreenElement?.id === 'stage'`);
  });
});

test('Pause stops the run between two frames, Step runs one more, and frames/s clears at the end',
  async () => {
    await withRunningPage(async (page) => {
      const frames = `mode13._web_frames()`;
      const button = (id) => `document.getElementById('${id}')`;
      await page.until(`${frames} > 5`);
      assert.equal(await page.evaluate(`${button('step')}.disabled`), true);
      await page.evaluate(`${button('pause')}.click()`);
      assert.equal(await page.evaluate(`${button('pause')}.textContent`), 'Resume');
      // Paused at a frame: a moment later it is still that frame.
      const first = await page.evaluate(frames);
      await new Promise((resolve) => { setTimeout(resolve, 300); });
      const paused = await page.evaluate(frames);
      assert.ok(paused - first <= 1, `${first} then ${paused}`);
      await new Promise((resolve) => { setTimeout(resolve, 300); });
      assert.equal(await page.evaluate(frames), paused);
      await page.evaluate(`${button('step')}.click()`);
      await page.until(`${frames} === ${paused + 1}`);
      await new Promise((resolve) => { setTimeout(resolve, 200); });
      assert.equal(await page.evaluate(frames), paused + 1);
      await page.evaluate(`${button('pause')}.click()`);
      assert.equal(await page.evaluate(`${button('pause')}.textContent`), 'Pause');
      await page.until(`${frames} > ${paused + 5}`);
      // Stopped while paused, it ends all the same; the rate is cleared.
      await page.evaluate(`${button('pause')}.click()`);
      await page.evaluate(`${button('run')}.click()`);
      await page.until(ended);
      await new Promise((resolve) => { setTimeout(resolve, 600); });
      assert.equal(await page.evaluate(`document.getElementById('fps').textContent`), '\u00a0');
      assert.equal(await page.evaluate(`${button('pause')}.disabled`), true);
    });
  });
