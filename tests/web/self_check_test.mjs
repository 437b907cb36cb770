// ?self-check: the demonstration's three reference runs on the page, a line
// each and a verdict, as the desktop's --self-check prints them; and
// &expect=SHA256 on a test run.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { shaShown, withPage } from './support.mjs';

const verdictOf = (selector) =>
  `document.querySelector('${selector}[data-verdict]')?.dataset.verdict`;

// The sums of the dumps an independent implementation drew.
const reference = [
  '15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c  ticks 12345, 1 frame: as known',
  'd356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83  ticks 12345, 100 frames: as known',
  'edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b  ticks 0, 1000 frames: as known',
  'mode13: the 3 known runs are drawn exactly',
];

for (const path of ['', '&plain']) {
  test(`?self-check${path} prints the reference runs' lines and its verdict`, async () => {
    await withPage(`?self-check${path}`, async (page) => {
      assert.equal(await page.until(verdictOf('#self-check'), 120000), 'exact');
      const lines = await page.evaluate(`document.getElementById('self-check').textContent`);
      assert.deepEqual(lines.trimEnd().split('\n'), reference);
      assert.equal(await page.evaluate(`document.getElementById('status').textContent`),
        reference[3]);
    });
  });
}

test('&expect= compares the test run with a recorded sum', async () => {
  const sum = '15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c';
  const cases = [
    { expect: sum.toUpperCase(), verdict: 'exact' },
    { expect: `0${sum.slice(1)}`, verdict: 'differs' },
  ];
  for (const { expect, verdict } of cases) {
    await withPage(`?ticks=12345&frames=1&expect=${expect}`, async (page) => {
      assert.equal(await page.until(verdictOf('#dump-sha256'), 60000), verdict);
      assert.equal(await page.evaluate(shaShown), sum);
    });
  }
});
