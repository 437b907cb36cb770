// The page's two builds of the demonstration: the simd128 one, loaded where
// the browser has WebAssembly's 128-bit vectors, and the portable one
// (&portable). Both must give the desktop edition's dumps.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { nativeRun, shaShown, withPage } from './support.mjs';

// The modules the page fetched.
const loadedModules = `performance.getEntriesByType('resource')
  .map((entry) => new URL(entry.name).pathname.replace(/^.*\\//, ''))
  .filter((name) => name.endsWith('.wasm')).join(' ')`;

test('the simd128 and portable builds give the desktop dumps', async () => {
  // A reference run, and the two ends of the tick counts.
  const cases = [[12345, 100], [0, 37], [4294967295, 333]];
  for (const [ticks, frames] of cases) {
    const expected = nativeRun(ticks, frames).sha256;
    for (const [more, module] of [['', 'mode13-simd128.wasm'], ['&portable', 'mode13.wasm']]) {
      await withPage(`?ticks=${ticks}&frames=${frames}${more}`, async (page) => {
        assert.equal(await page.until(shaShown, 60000), expected,
          `ticks ${ticks} frames ${frames}${more}`);
        assert.equal(await page.evaluate(loadedModules), module, `the module of ${more || 'simd128'}`);
      });
    }
  }
});
