// Test runs on the page give the desktop edition's dumps: the reference
// runs' sums, and any other run's.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { nativeRun, shaShown, testRunSha, withPage } from './support.mjs';

test('reference runs give the reference dumps', async () => {
  const cases = [
    [12345, 1, '15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c'],
    [12345, 100, 'd356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83'],
    [0, 1000, 'edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b'],
  ];
  // On the fast path, and on the literal procedures.
  for (const path of ['', '&plain']) {
    for (const [ticks, frames, sha256] of cases) {
      assert.equal(await testRunSha(ticks, frames, path), sha256,
        `ticks ${ticks} frames ${frames}${path}`);
    }
  }
});

test('test runs give the desktop edition dumps', async () => {
  // The largest tick count, a day's last tick, a count past 2^31.
  const cases = [[4294967295, 3], [1573039, 71], [2147483648, 250]];
  for (const [ticks, frames] of cases) {
    assert.equal(await testRunSha(ticks, frames), nativeRun(ticks, frames).sha256,
      `ticks ${ticks} frames ${frames}`);
  }
});

test('a test run runs again with the same result', async () => {
  await withPage('?ticks=12345&frames=100', async (page) => {
    const first = await page.until(shaShown, 60000);
    // The second run's sum: the element is emptied when it starts, filled when it ends.
    const second = await page.evaluate(`new Promise((resolve) => {
      const element = document.getElementById('dump-sha256');
      let emptied = false;
      new MutationObserver(() => {
        emptied ||= element.textContent === '';
        if (emptied && element.textContent !== '') {
          resolve(element.textContent);
        }
      }).observe(element, { childList: true, characterData: true, subtree: true });
      document.getElementById('run').click();
    })`);
    assert.equal(second, first);
  });
});

// The frame field, Back and the slider go to a frame by making the run
// again from boot: the canvas's dump is the desktop's of that many frames,
// and the slider spans the frames seen so far.
test('the frame field, Back and the slider land on the desktop dump of that frame', async () => {
  await withPage('?ticks=12345&frames=100', async (page) => {
    await page.until(shaShown, 60000);
    // The next sum after `action`: the element is emptied when a run starts.
    const after = (action) => page.evaluate(`new Promise((resolve) => {
      const element = document.getElementById('dump-sha256');
      let emptied = false;
      new MutationObserver(() => {
        emptied ||= element.textContent === '';
        if (emptied && element.textContent !== '') {
          resolve(element.textContent);
        }
      }).observe(element, { childList: true, characterData: true, subtree: true });
      ${action}
    })`);
    const field = `document.getElementById('frame')`;
    assert.equal(await after(`${field}.value = '37'; document.getElementById('go').click();`),
      nativeRun(12345, 37).sha256);
    assert.equal(await after(`document.getElementById('back').click();`),
      nativeRun(12345, 36).sha256);
    assert.equal(await page.evaluate(`${field}.value`), '36');
    assert.equal(await page.evaluate(`document.getElementById('frames-seen').max`), '100');
    assert.equal(await after(`const slider = document.getElementById('frames-seen');
      slider.value = '80'; slider.dispatchEvent(new Event('change'));`),
      nativeRun(12345, 80).sha256);
  });
});
