// The page's own input logs: a session recorded with "Record input" under
// scripted keys and mouse, downloaded, then replayed by the desktop program
// (--headless --replay) and by the page's "Replay a log..." to the dump the
// page showed, byte for byte; and a log that cannot be used, said in the
// desktop's one line, with nothing run.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';

import { pngTexts } from './png_decode.mjs';
import { browser, server, shaShown, statusText } from './support.mjs';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The desktop build of the page's program.
function nativeProgram(program) {
  const native = process.env.MODE13_NATIVE;
  return program === 'mode13' ? native : join(dirname(native), 'examples', program);
}

// The SHA-256 of the dump the desktop program writes with `args`.
function nativeSum(program, args) {
  const dir = mkdtempSync(join(tmpdir(), 'mode13-record-'));
  try {
    const dump = join(dir, 'dump.bin');
    execFileSync(nativeProgram(program), ['--headless', ...args, '--dump', dump],
      { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
    return sha256(readFileSync(dump));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const pageUrl = (program, query) =>
  `${server.url}${program === 'mode13' ? 'index' : `examples/${program}`}.html${query}`;

async function withProgramPage(program, query, body) {
  const page = await browser.newPage(pageUrl(program, query));
  try {
    return await body(page);
  } finally {
    await page.close();
  }
}

const downloads = mkdtempSync(join(tmpdir(), 'mode13-record-downloads-'));
after(() => rmSync(downloads, { recursive: true, force: true }));
const allowDownloads = () => browser.send('Browser.setDownloadBehavior',
  { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });

const framesNow = (page) => page.evaluate('mode13._web_frames()');
// Gives the program frames to see what was just done (it looks once a frame).
async function frames(page, count) {
  const seen = (await framesNow(page)) + count;
  await page.until(`mode13._web_frames() >= ${seen}`);
}

const click = (page, id) => page.evaluate(`document.getElementById('${id}').click()`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Pauses the run with the page's Pause; the frame it stands still at.
async function pause(page) {
  if (await page.evaluate(`document.getElementById('pause').textContent`) === 'Pause') {
    await click(page, 'pause');
  }
  for (let last = -1; ;) {
    await sleep(150);
    const now = await framesNow(page);
    if (now === last) {
      return now;
    }
    last = now;
  }
}

// Chooses `file` in the page's "Replay a log..." input, as a person would.
async function chooseLog(page, file) {
  const { result } = await page.send('Runtime.evaluate',
    { expression: `document.getElementById('replay-file')` });
  await page.send('DOM.setFileInputFiles', { files: [file], objectId: result.objectId });
}

async function mouse(page, type, column, row, buttons) {
  const box = JSON.parse(await page.evaluate(
    `JSON.stringify(document.getElementById('screen').getBoundingClientRect())`));
  await page.send('Input.dispatchMouseEvent', {
    type,
    x: box.x + ((column + 0.5) * box.width) / 320,
    y: box.y + ((row + 0.5) * box.height) / 200,
    button: type === 'mouseMoved' && buttons === 0 ? 'none' : 'left',
    buttons,
    clickCount: 1,
  });
  await frames(page, 3);
}

async function typeKey(page, code, key) {
  await page.key('keyDown', code, key);
  await frames(page, 2);
  await page.key('keyUp', code, key);
  await frames(page, 2);
}

// What each program's session does on its page.
const sessions = {
  // A stroke along row 40, a dot, and the pointer moved away.
  async paint(page) {
    await mouse(page, 'mouseMoved', 40, 40, 0);
    await mouse(page, 'mousePressed', 40, 40, 1);
    for (let column = 50; column <= 120; column += 10) {
      await mouse(page, 'mouseMoved', column, 40, 1);
    }
    await mouse(page, 'mouseReleased', 120, 40, 0);
    await mouse(page, 'mousePressed', 200, 90, 1);
    await mouse(page, 'mouseReleased', 200, 90, 0);
    await mouse(page, 'mouseMoved', 300, 150, 0);
  },
  // Keys, the mouse, and the page's Pause and Step.
  async mode13(page) {
    await typeKey(page, 'KeyA', 'a');
    await mouse(page, 'mouseMoved', 100, 50, 0);
    await typeKey(page, 'Space', ' ');
    await pause(page);
    for (let step = 0; step < 2; step += 1) {
      const before = await framesNow(page);
      await click(page, 'step');
      await page.until(`mode13._web_frames() === ${before + 1}`);
    }
    // Typed while paused: it comes in at the frame the log ends on.
    await page.key('keyDown', 'KeyB', 'b');
    await page.key('keyUp', 'KeyB', 'b');
  },
};

for (const program of ['paint', 'mode13']) {
  test(`${program}'s page records its input, and the log replays to its frame natively and on the page`,
    async () => {
      const ticks = 5;
      await allowDownloads();
      await withProgramPage(program, `?ticks=${ticks}&fps=max`, async (page) => {
        await page.until(`${statusText}.startsWith('Running')`);
        await click(page, 'record-input');
        await page.until(`document.getElementById('record-input').textContent === 'Stop recording'`);
        await page.until(`${statusText}.startsWith('Running')`);
        await sessions[program](page);
        // Paused, the screen is the last frame drawn: the one the log ends on.
        const paused = await pause(page);
        const shown = sha256(Buffer.from(await page.evaluate(
          `Array.from(mode13.HEAPU8.subarray(mode13._web_dump(), mode13._web_dump() + 64768))`)));

        // The button's download, once complete: its file name.
        const downloaded = async (id) => {
          const started = browser.waitFor('Browser.downloadWillBegin');
          const done = browser.waitFor('Browser.downloadProgress', (p) => p.state !== 'inProgress');
          await click(page, id);
          const { suggestedFilename } = await started;
          assert.equal((await done).state, 'completed');
          return suggestedFilename;
        };
        // A screenshot while recording names the log it needs.
        const shot = pngTexts(readFileSync(join(downloads, await downloaded('screenshot'))));
        assert.equal(shot.Comment, `${program} --headless --replay ${program}-input.log --frames `
          + `${paused} --screenshot FILE.png draws this picture again`);

        const suggestedFilename = await downloaded('record-input');
        assert.equal(suggestedFilename, `${program}-input.log`);
        const file = join(downloads, suggestedFilename);
        const log = readFileSync(file, 'latin1');
        assert.match(log, new RegExp(`^mode13 input log 1\nprogram ${program}\n`));
        assert.match(log, new RegExp(`^ticks ${ticks}$`, 'm'));
        assert.match(log, new RegExp(`^frames ${paused}$`, 'm'));

        // The desktop program, headless, from the log alone.
        assert.equal(nativeSum(program, ['--replay', file]), shown, 'the native replay');
        if (program === 'paint') {
          // The drawing is in the log: without it the same frames are blank.
          assert.notEqual(nativeSum(program, ['--ticks', String(ticks), '--frames', String(paused)]),
            shown);
        }

        // Back a frame: the run made again from boot with what was typed into it.
        await click(page, 'back');
        assert.equal(await page.until(shaShown, 60000),
          nativeSum(program, ['--replay', file, '--frames', String(paused - 1)]), 'one frame back');
        assert.equal(await framesNow(page), paused - 1);

        // And the page itself, from the file chosen (the sum shown so far put out of sight).
        await page.evaluate(`document.getElementById('dump-sha256').hidden = true`);
        await chooseLog(page, file);
        assert.equal(await page.until(shaShown, 60000), shown, 'the page replay');
        assert.equal(await framesNow(page), paused);
      });
    });
}

// Logs that cannot be used: the page says what the desktop program says, in
// one line naming the file and the line, and the run going on is left as
// it was.
test('a bad log chosen in the page gives the desktop one line, and runs nothing', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'mode13-bad-log-'));
  const head = 'mode13 input log 1\nprogram paint\nversion ';
  const version = execFileSync(nativeProgram('paint'), ['--version'], { encoding: 'latin1' }).trim();
  const header = `${head}${version}\nticks 5\nfps 70\nframes 10\n`;
  const bad = [
    ['unknown.log', `${header}3 0 0 jump 1\nend\n`],
    ['version.log', `mode13 input log 2\nprogram paint\n`],
    ['cut.log', `${header}3 0 0 key 1e\n4 0 0 ke`],
    ['no-end.log', `${header}3 0 0 key 1e\n`],
    ['other.log', header.replace('program paint', 'program fade') + 'end\n'],
    ['backwards.log', `${header}4 0 0 key 1e\n3 0 0 key 9e\nend\n`],
  ];
  try {
    await withProgramPage('paint', '?ticks=5&fps=max', async (page) => {
      await page.until(`${statusText}.startsWith('Running')`);
      for (const [name, text] of bad) {
        const file = join(dir, name);
        writeFileSync(file, text);
        const desktop = spawnSync(nativeProgram('paint'), ['--headless', '--replay', name, '--dump', 'out.bin'],
          { cwd: dir, encoding: 'latin1', timeout: 60000 });
        assert.equal(desktop.status, 2, name);
        const lines = desktop.stderr.trim().split('\n');
        assert.equal(lines.length, 1, name);
        const line = lines[0].replace(/^paint: /, '');
        assert.match(line, new RegExp(`^${name.replace('.', '\\.')}:\\d+: `));

        const before = await framesNow(page);
        await chooseLog(page, file);
        assert.equal(await page.until(
          `document.getElementById('status').classList.contains('error') && ${statusText}`), line);
        await frames(page, 5); // the interactive run goes on
        assert.equal(await page.evaluate(shaShown), undefined, `${name}: no test run`);
        assert.ok((await framesNow(page)) > before);
        await page.evaluate(`document.getElementById('status').classList.remove('error')`);
      }
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
