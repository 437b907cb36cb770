// The SHA-256 of a page's test run, for scripts (tests/install/check.sh):
//
//   node page_sum.mjs SITE PAGE.html TICKS FRAMES
//
// serves SITE on 127.0.0.1, opens PAGE.html?ticks=TICKS&frames=FRAMES in a
// headless Chromium of its own and prints the sum the page shows.
import { Chromium, serve } from './chromium.mjs';

const [site, page, ticks, frames] = process.argv.slice(2);
if (!frames) {
  console.error('usage: node page_sum.mjs SITE PAGE.html TICKS FRAMES');
  process.exit(2);
}
const server = await serve(site);
const browser = await Chromium.launch();
let status = 1;
try {
  const tab = await browser.newPage(`${server.url}${page}?ticks=${ticks}&frames=${frames}`);
  const sum = await tab.until(
    `document.querySelector('#dump-sha256:not([hidden])')?.textContent`, 120000);
  console.log(sum);
  status = /^[0-9a-f]{64}$/.test(sum) ? 0 : 1;
} catch (error) {
  console.error(`page_sum: ${error.message}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
