// Measures the page (run by hand, not a test): frames a second and the CPU
// time of every Chromium process, in a real Chromium window under a virtual
// X server of its own at 70 frames a second, and headless as fast as it goes.
//
//   node tools/web/speed.mjs build/web/site [seconds] [repeats]
//
// Needs Xvfb and chromium; prints one line a measurement. CPU time grows
// when other work shares the machine's cores: repeat, and look at the least.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

import { Chromium, serve } from '../../tests/web/chromium.mjs';

const [webDir = 'build/web/site', secondsText = '10', repeatsText = '3'] = process.argv.slice(2);
const seconds = Number(secondsText);
const repeats = Number(repeatsText);
const ticksPerSecond = 100; // USER_HZ, the unit of /proc/<pid>/stat's times

// The CPU seconds used so far by `pid` and all its descendants, in all and
// by Chromium's process type (browser, renderer, gpu-process, ...).
function treeCpuSeconds(pid) {
  const children = new Map();
  const times = new Map();
  const types = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
      const args = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      types.set(Number(entry), /--type=([\w-]+)/.exec(args)?.[1] ?? 'browser');
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const total = { all: 0 };
  const stack = [pid];
  while (stack.length > 0) {
    const next = stack.pop();
    const type = types.get(next) ?? 'browser';
    total.all += times.get(next) ?? 0;
    total[type] = (total[type] ?? 0) + (times.get(next) ?? 0);
    stack.push(...(children.get(next) ?? []));
  }
  return total;
}

async function measure(browser, url, label) {
  const page = await browser.newPage(url);
  await page.until(`document.getElementById('status').textContent.startsWith('Running')`);
  await new Promise((resolve) => setTimeout(resolve, 2000)); // settle
  const frames0 = await page.evaluate('mode13._web_frames()');
  const cpu0 = treeCpuSeconds(browser.child.pid);
  const time0 = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const frames1 = await page.evaluate('mode13._web_frames()');
  const cpu1 = treeCpuSeconds(browser.child.pid);
  const elapsed = (performance.now() - time0) / 1000;
  const used = cpu1.all - cpu0.all;
  const byType = Object.keys(cpu1).filter((type) => type !== 'all')
    .map((type) => `${type} ${(cpu1[type] - (cpu0[type] ?? 0)).toFixed(2)}`).join(', ');
  const size = await page.evaluate(`(({ width, height }) => width + ' x ' + height)(
    document.getElementById('screen').getBoundingClientRect())`);
  console.log(`${label}: ${((frames1 - frames0) / elapsed).toFixed(1)} frames/s, ` +
    `CPU ${used.toFixed(2)} s in ${elapsed.toFixed(1)} s ` +
    `(${((100 * used) / elapsed).toFixed(1)} % of a core: ${byType}), canvas ${size} CSS px`);
  await page.close();
}

const server = await serve(webDir);

// A window: Chromium under its own Xvfb (the display number it picks).
const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
  { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
const display = await new Promise((resolve) => {
  let text = '';
  xvfb.stdio[3].on('data', (data) => {
    text += data;
    if (text.includes('\n')) {
      resolve(`:${text.trim()}`);
    }
  });
});
process.env.DISPLAY = display;
try {
  const windowed = await Chromium.launch(['--window-size=1400,950'], { headless: false });
  try {
    for (let i = 0; i < repeats; i++) {
      await measure(windowed, `${server.url}index.html?ticks=12345`, 'window, 70 frames/s');
    }
  } finally {
    await windowed.close();
  }
} finally {
  xvfb.kill();
}

const headless = await Chromium.launch();
try {
  await measure(headless, `${server.url}index.html?ticks=12345&fps=max`, 'headless, max');
  await measure(headless, `${server.url}index.html?ticks=12345&fps=max&portable`,
    'headless, max, portable build');
  await measure(headless, `${server.url}index.html?ticks=12345&fps=max&plain`,
    'headless, max, literal procedures');
} finally {
  await headless.close();
  server.close();
}
