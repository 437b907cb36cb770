// The machine's time on the page is the headless run's, for a program that
// waits for the display too: examples/fade waits for the retrace right
// after each look at the keyboard, so each frame is one refresh of 70 a
// second, 140 frames 2.00 s, however fast the page runs it. An interactive
// run, at 70 frames/s or as fast as it goes, paused at a frame, holds the
// screen and the DAC the desktop's `fade --headless --frames N --dump`
// writes, and the machine's clock reads N refreshes.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';

import { browser, nativeExampleSum, server, statusText } from './support.mjs';

const refreshMs = 1000 / 70;

for (const [speed, query, least] of [['70 frames/s', '', 140], ['as fast as it goes', '&fps=max', 700]]) {
  test(`fade at ${speed}: the frames and the machine's time of a headless run`, async () => {
    const page = await browser.newPage(`${server.url}examples/fade.html?ticks=5${query}`);
    try {
      await page.until(`${statusText}.startsWith('Running')`);
      await page.until(`mode13._web_frames() >= ${least}`, 60000);
      await page.evaluate(`document.getElementById('pause').click()`);
      // Paused: the program stands inside its look at the keyboard, the same
      // frame a moment later.
      const frames = await page.until(`new Promise((resolve) => {
        const before = mode13._web_frames();
        setTimeout(() => resolve(mode13._web_frames() === before && before), 300);
      })`);
      const [machineMs, dump] = JSON.parse(await page.evaluate(`JSON.stringify([
        mode13._web_machine_ms(),
        Array.from(mode13.HEAPU8.subarray(mode13._web_dump(), mode13._web_dump() + mode13._web_dump_length())),
      ])`));
      assert.equal(dump.length, 64768);
      const sum = createHash('sha256').update(Buffer.from(dump)).digest('hex');
      assert.equal(sum, nativeExampleSum('fade', 5, frames), `the dump at frame ${frames}`);
      // One refresh a frame (two would be the fault of a wait counted twice,
      // and a scan line more a frame would be 4.6 ms by frame 140), within
      // the nanoseconds a refresh is cut to.
      assert.ok(Math.abs(machineMs - frames * refreshMs) < 1,
        `${frames} frames in ${machineMs} ms of the machine's time, not ${frames * refreshMs}`);
    } finally {
      await page.close();
    }
  });
}
