// Test support for the page's tests: one headless Chromium and one file
// server a test file, the page opened in tabs, the desktop edition's runs.
//
//   MODE13_WEB_DIR  the site (build/web/site)
//   MODE13_NATIVE   the desktop program (build/release/mode13), for the
//                   tests that compare with it
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before } from 'node:test';

import { Chromium, serve } from './chromium.mjs';

export { Chromium };

const webDir = process.env.MODE13_WEB_DIR;
const native = process.env.MODE13_NATIVE;

// Set by the hooks below, for the tests of the file that imports this.
export let browser;
export let server;

before(async () => {
  assert.ok(webDir && existsSync(join(webDir, 'index.html')), 'MODE13_WEB_DIR: the built page');
  server = await serve(webDir);
  browser = await Chromium.launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The desktop edition's run: its dump's SHA-256 and, if asked, its screenshot.
export function nativeRun(ticks, frames, screenshot = false) {
  assert.ok(native && existsSync(native),
    `MODE13_NATIVE (${native}): build the desktop edition first (cmake --workflow --preset release)`);
  const dir = mkdtempSync(join(tmpdir(), 'mode13-native-'));
  try {
    const dump = join(dir, 'dump.bin');
    const args = ['--headless', '--ticks', String(ticks), '--frames', String(frames), '--dump', dump];
    if (screenshot) {
      args.push('--screenshot', join(dir, 'shot.png'));
    }
    execFileSync(native, args, { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
    return {
      sha256: createHash('sha256').update(readFileSync(dump)).digest('hex'),
      png: screenshot ? readFileSync(join(dir, 'shot.png')) : null,
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The desktop build of an example (examples/NAME beside MODE13_NATIVE): its
// dump's SHA-256 for this run.
export function nativeExampleSum(example, ticks, frames) {
  const program = join(dirname(native), 'examples', example);
  assert.ok(existsSync(program), `${program}: build the desktop examples first`);
  const dir = mkdtempSync(join(tmpdir(), 'mode13-example-'));
  try {
    const dump = join(dir, 'dump.bin');
    execFileSync(program, ['--headless', '--ticks', String(ticks), '--frames', String(frames),
      '--dump', dump], { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
    return createHash('sha256').update(readFileSync(dump)).digest('hex');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export const shaShown = `document.querySelector('#dump-sha256:not([hidden])')?.textContent`;
export const statusText = `document.getElementById('status').textContent`;

// `body(page)` with the page open at index.html`query` in a tab of its own.
export async function withPage(query, body) {
  const page = await browser.newPage(`${server.url}index.html${query}`);
  try {
    return await body(page);
  } finally {
    await page.close();
  }
}

// The SHA-256 the page shows for its test run (`more`: more of the query).
export const testRunSha = (ticks, frames, more = '') =>
  withPage(`?ticks=${ticks}&frames=${frames}${more}`, (page) => page.until(shaShown, 60000));

// `body(page)` with a run until Escape going on: the page says so.
export async function withRunningPage(body) {
  return withPage('?ticks=1', async (page) => {
    await page.until(`${statusText}.startsWith('Running')`);
    return body(page);
  });
}
