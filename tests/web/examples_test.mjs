// The examples' pages, made by mode13_add_program: their test runs against
// the desktop examples' dumps, and paint under a scripted mouse.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';

import { browser, nativeExampleSum, server, shaShown, statusText } from './support.mjs';

async function withExample(example, query, body) {
  const page = await browser.newPage(`${server.url}examples/${example}.html${query}`);
  try {
    return await body(page);
  } finally {
    await page.close();
  }
}

const runs = [
  ['fade', 5, 40], ['fade', 4000000000, 129], ['shapes', 5, 1], ['paint', 5, 3],
  ['score', 77, 30],
];
for (const [example, ticks, frames] of runs) {
  test(`${example}.html draws what ${example} does: ticks ${ticks}, ${frames} frames`, async () => {
    const sum = await withExample(example, `?ticks=${ticks}&frames=${frames}`,
      (page) => page.until(shaShown, 60000));
    assert.equal(sum, nativeExampleSum(example, ticks, frames));
  });
}

// The painting drawn in the desktop's window, replayed on paint's page from
// its input log beside the page: the native replay's dump, byte for byte.
test('paint.html?replay=paint-drawing.log draws what paint --replay does', async () => {
  const program = join(dirname(process.env.MODE13_NATIVE), 'examples', 'paint');
  const log = join(dirname(process.env.MODE13_NATIVE), '..', '..', 'examples', 'paint-drawing.log');
  const dir = mkdtempSync(join(tmpdir(), 'mode13-replay-'));
  let native;
  try {
    const dump = join(dir, 'dump.bin');
    execFileSync(program, ['--headless', '--replay', log, '--dump', dump],
      { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
    native = createHash('sha256').update(readFileSync(dump)).digest('hex');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const sum = await withExample('paint', '?replay=paint-drawing.log',
    (page) => page.until(shaShown, 60000));
  assert.equal(sum, native);
});

test('each page is titled after its program and loads its own module', async () => {
  for (const [example] of runs) {
    await withExample(example, '?ticks=1&frames=1', async (page) => {
      await page.until(shaShown, 60000);
      assert.equal(await page.evaluate('document.title'), example);
      assert.equal(await page.evaluate('document.body.dataset.module'), `./${example}.js`);
    });
  }
});

// A stroke with the left button along row 40, then the pointer moved away:
// the row is white (colour 15) where the stroke went, black beside it.
test('paint.html draws under a scripted mouse', async () => {
  // As fast as it goes, so that frames go by in a tab out of sight too.
  await withExample('paint', '?ticks=5&fps=max', async (page) => {
    await page.until(`${statusText}.startsWith('Running')`);
    const box = JSON.parse(await page.evaluate(
      `JSON.stringify(document.getElementById('screen').getBoundingClientRect())`));
    const at = (column, row) => ({
      x: box.x + ((column + 0.5) * box.width) / 320,
      y: box.y + ((row + 0.5) * box.height) / 200,
    });
    const framesNow = () => page.evaluate('mode13._web_frames()');
    // Each event is given frames to be seen: the program reads the mouse once a frame.
    const mouse = async (type, column, row, buttons) => {
      await page.send('Input.dispatchMouseEvent', {
        type, ...at(column, row), button: type === 'mouseMoved' && buttons === 0 ? 'none' : 'left',
        buttons, clickCount: 1,
      });
      const seen = (await framesNow()) + 3;
      await page.until(`mode13._web_frames() >= ${seen}`);
    };
    await mouse('mouseMoved', 40, 40, 0);
    await mouse('mousePressed', 40, 40, 1);
    for (let column = 50; column <= 120; column += 10) {
      await mouse('mouseMoved', column, 40, 1);
    }
    await mouse('mouseReleased', 120, 40, 0);
    await mouse('mouseMoved', 300, 150, 0);
    const row = await page.evaluate(
      'Array.from(mode13.HEAPU8.subarray(mode13._web_dump() + 40 * 320, mode13._web_dump() + 41 * 320))');
    for (let column = 40; column <= 120; column += 1) {
      assert.equal(row[column], 15, `column ${column} of the stroke`);
    }
    for (const column of [30, 39, 121, 200]) {
      assert.equal(row[column], 0, `column ${column}, beside the stroke`);
    }
  });
});
