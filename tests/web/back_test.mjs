// Going back on the page from kept points: the demonstration run unpaced
// past frame 10,000 with keys typed into it, then Back, the Frame field and
// the slider, each landing on the frame the desktop program's replay of the
// page's own input log ends on (`--replay LOG --frames N`), byte for byte,
// each gone on from the last point kept at or before it (one every 1024
// frames) rather than from boot. How long each took is in the test's log.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { shaShown, statusText, withPage } from './support.mjs';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const folder = mkdtempSync(join(tmpdir(), 'mode13-back-'));
after(() => rmSync(folder, { recursive: true, force: true }));

// The SHA-256 of the dump `mode13 --headless --replay LOG --frames N` writes.
function nativeSum(log, frames) {
  const dump = join(folder, `dump-${frames}.bin`);
  execFileSync(process.env.MODE13_NATIVE,
    ['--headless', '--replay', log, '--frames', String(frames), '--dump', dump],
    { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
  return sha256(readFileSync(dump));
}

const framesNow = (page) => page.evaluate('mode13._web_frames()');
const click = (page, id) => page.evaluate(`document.getElementById('${id}').click()`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The point a frame goes on from: the last multiple of 1024 before it (the
// page's inspector cannot show a kept frame itself, so never that one).
const pointBefore = (frame) => Math.floor((frame - 1) / 1024) * 1024;

test('Back, the Frame field and the slider go on from kept points to the replay\'s frames',
  async (t) => {
    let back = 0;
    await withPage('?ticks=777&fps=max', async (page) => {
      await page.until(`${statusText}.startsWith('Running')`);
      // Keys at a few places in the run: the replays must give them back.
      for (const at of [300, 2500, 6000]) {
        await page.until(`mode13._web_frames() >= ${at}`, 60000);
        await page.key('keyDown', 'KeyA', 'a');
        await page.until(`mode13._web_frames() >= ${at + 3}`);
        await page.key('keyUp', 'KeyA', 'a');
      }
      await page.until('mode13._web_frames() >= 10300', 60000);
      await click(page, 'pause');
      let paused = -1;
      for (let last = -2; paused !== last;) {
        last = paused;
        await sleep(150);
        paused = await framesNow(page);
      }
      assert.ok(await page.evaluate('mode13._web_kept_points()') >= 10);
      // Back is there while the run stands paused, as Shift+F10 is in the window.
      await page.until(`!document.getElementById('back').disabled`);
      // The run's input so far, as the page's "Record input" writes it.
      const log = join(folder, 'mode13-input.log');
      writeFileSync(log, await page.evaluate('mode13.UTF8ToString(mode13._web_input_log())'));
      assert.match(readFileSync(log, 'latin1'), new RegExp(`^frames ${paused}$`, 'm'));

      // Each way of going to a frame, how long it took, and where from.
      const go = async (what, frame, action) => {
        await page.evaluate(`document.getElementById('dump-sha256').hidden = true`);
        const started = Date.now();
        await action();
        const sum = await page.until(shaShown, 60000);
        const took = Date.now() - started;
        const from = await page.evaluate('mode13._web_resumed_from()');
        t.diagnostic(`${what} to frame ${frame}: ${took} ms, from the point at ${from}`);
        assert.equal(await framesNow(page), frame, what);
        assert.equal(sum, nativeSum(log, frame), `${what} to frame ${frame}`);
        assert.equal(from, pointBefore(frame), `${what}: the point it went on from`);
      };
      await go('Back', paused - 1, () => click(page, 'back'));
      await go('Back', paused - 2, () => click(page, 'back'));
      await go('the Frame field', 2049, () => page.evaluate(
        `document.getElementById('frame').value = '2049'; document.getElementById('go').click()`));
      await go('Back', 2048, () => click(page, 'back'));
      await go('the slider', 6001, () => page.evaluate(`(() => {
        const slider = document.getElementById('frames-seen');
        slider.value = '6001';
        slider.dispatchEvent(new Event('change'));
      })()`));
      // Before the first point: from boot, as ever.
      await go('the Frame field', 700, () => page.evaluate(
        `document.getElementById('frame').value = '700'; document.getElementById('go').click()`));
      back = paused - 1;
    });
    // For the log: the same frame from boot, as every Back was made before
    // points (a fresh page's test run; no input, so not the same pictures).
    await withPage(`?ticks=777&frames=${back}`, async (page) => {
      const started = Date.now();
      await page.until(shaShown, 60000);
      t.diagnostic(`a test run of ${back} frames from boot: ${Date.now() - started} ms`
        + ' (with the module\'s start)');
    });
  });
