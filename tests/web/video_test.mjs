// The desktop edition's video recordings of a 700-frame run: ffprobe reports
// every format at 70 frames a second and 10.00 s, and Chromium plays them: a
// page with the .mp4 (H.264) and the .webm (VP9) in <video> elements reads
// their durations and size and plays each to its end.
//
//   MODE13_NATIVE  the desktop program (build/release/mode13)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Chromium, serve } from './chromium.mjs';

const native = process.env.MODE13_NATIVE;
let dir;
let browser;
let server;

before(async () => {
  assert.ok(native && existsSync(native), `MODE13_NATIVE (${native}): the desktop program`);
  dir = mkdtempSync(join(tmpdir(), 'mode13-videos-'));
  for (const name of ['show.mp4', 'show.webm', 'show.mkv', 'show.apng']) {
    execFileSync(native, ['--headless', '--ticks', '12345', '--frames', '700', '--record',
      join(dir, name)], { stdio: ['ignore', 'ignore', 'inherit'], timeout: 120000 });
  }
  execFileSync(native, ['--headless', '--frames', '7', '--aspect', '--record',
    join(dir, 'crt.mp4')], { stdio: ['ignore', 'ignore', 'inherit'], timeout: 120000 });
  writeFileSync(join(dir, 'index.html'), '<!doctype html><title>videos</title><body></body>');
  server = await serve(dir);
  browser = await Chromium.launch(['--autoplay-policy=no-user-gesture-required']);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (dir) {
    rmSync(dir, { recursive: true, force: true });
  }
});

// What the element says once it has the file's metadata, and once it has
// played to the end (four times as fast, so the test takes 2.5 s a file).
const played = (name) => `new Promise((resolve) => {
  const video = document.createElement('video');
  video.muted = true;
  const failed = () => resolve({ error: video.error ? video.error.code + ' ' + video.error.message : 'no error' });
  video.addEventListener('error', failed);
  video.addEventListener('loadedmetadata', () => {
    const metadata = { duration: video.duration, width: video.videoWidth, height: video.videoHeight };
    video.playbackRate = 4;
    video.addEventListener('ended', () => resolve({ ...metadata, ended: true, at: video.currentTime }));
    video.play().catch(failed);
  });
  video.src = '${name}';
  document.body.append(video);
})`;

// What ffprobe says of a file's one stream, frames counted by decoding.
function probe(name) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries',
    'stream=codec_name,r_frame_rate,nb_read_frames:format=duration', '-of', 'json',
    join(dir, name)], { timeout: 120000 }).toString();
  const { streams, format } = JSON.parse(out);
  assert.equal(streams.length, 1);
  return { ...streams[0], duration: format.duration };
}

test('ffprobe reports 700 frames at 70 a second, 10.00 s, in every format', () => {
  const cases = [
    { name: 'show.mp4', codec: 'h264' },
    { name: 'show.webm', codec: 'vp9' },
    { name: 'show.mkv', codec: 'ffv1' },
    // ffprobe reads an APNG's delays in units of 1/100000 s, 1/70 as 1429
    // of them, and gives no duration (the delays as written: apng tests).
    { name: 'show.apng', codec: 'apng', rate: '100000/1429', duration: undefined },
  ];
  for (const c of cases) {
    const found = probe(c.name);
    assert.equal(found.codec_name, c.codec, c.name);
    assert.equal(found.nb_read_frames, '700', c.name);
    assert.equal(found.r_frame_rate, c.rate ?? '70/1', c.name);
    if ('duration' in c) {
      assert.equal(found.duration, c.duration, c.name);
    } else {
      assert.equal(Number(found.duration).toFixed(2), '10.00', c.name);
    }
  }
});

for (const name of ['show.mp4', 'show.webm']) {
  test(`Chromium plays ${name} for 10.00 s`, async () => {
    const page = await browser.newPage(server.url);
    try {
      const result = await page.evaluate(played(name));
      assert.equal(result.error, undefined, `${name}: ${result.error}`);
      assert.equal(result.duration.toFixed(2), '10.00');
      assert.deepEqual([result.width, result.height], [1280, 800]);
      assert.ok(result.ended);
      assert.equal(result.at.toFixed(2), '10.00');
    } finally {
      await page.close();
    }
  });
}

// --aspect: the pixel aspect in the file, which Chromium honours: 4:3.
test('Chromium shows a recording made with --aspect as 4:3', async () => {
  const page = await browser.newPage(server.url);
  try {
    const result = await page.evaluate(played('crt.mp4'));
    assert.equal(result.error, undefined, `crt.mp4: ${result.error}`);
    assert.equal(result.width * 3, result.height * 4, `${result.width} x ${result.height}`);
  } finally {
    await page.close();
  }
});
