// The site folder, as a static file server would serve it: the pages, their
// modules and the page's own files, and nothing of the build (no CMake or
// Ninja files, no file naming the builder's folders); every file a page
// loads is there.
//
//   MODE13_WEB_DIR     the site (build/web/site)
//   MODE13_SOURCE_DIR  the source tree, MODE13_BUILD_DIR the build folder:
//                      paths no served file may hold
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, extname, join, relative, resolve, sep } from 'node:path';
import { test } from 'node:test';

const site = process.env.MODE13_WEB_DIR;

// Every file under `dir`, as paths relative to the site.
function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(site, join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

test('the site holds the pages and the files they need, and nothing else', () => {
  assert.ok(site && existsSync(site), `MODE13_WEB_DIR (${site})`);
  const files = filesUnder(site);
  // What a page is made of, and the input logs the pages offer to replay.
  const kinds = new Set(['.html', '.js', '.wasm', '.css', '.log']);
  const strays = files.filter((file) => !kinds.has(extname(file)));
  assert.deepEqual(strays, [], 'files of other kinds in the site');
  for (const file of ['index.html', 'mode13.html', 'mode13.js', 'mode13.wasm', 'mode13-simd128.js',
    'mode13-simd128.wasm', 'page.js', 'png.js',
    'inspector.js', 'style.css', 'examples/fade.html', 'examples/fade.js', 'examples/fade.wasm',
    'examples/paint.html', 'examples/paint-drawing.log']) {
    assert.ok(files.includes(file), `${file} in the site`);
  }
  // A test's page is not the site's.
  assert.ok(!files.some((file) => file.includes('text_tour')), 'no test page in the site');
});

test('no served file names the folders it was built in', () => {
  const builder = [process.env.MODE13_SOURCE_DIR, process.env.MODE13_BUILD_DIR, site]
    .filter((path) => path && path.length > 1);
  assert.ok(builder.length === 3, 'MODE13_SOURCE_DIR and MODE13_BUILD_DIR');
  for (const file of filesUnder(site)) {
    const bytes = readFileSync(join(site, file));
    for (const path of builder) {
      assert.equal(bytes.indexOf(path), -1, `${file} holds ${path}`);
    }
  }
});

// Each page's script, style sheet and module: a file of the site, beside it.
test('every file a page loads is in the site', () => {
  const pages = filesUnder(site).filter((file) => extname(file) === '.html');
  assert.ok(pages.length >= 6, `pages: ${pages}`);
  for (const page of pages) {
    const html = readFileSync(join(site, page), 'utf8');
    const loads = [...html.matchAll(/(?:src|href|data-module|data-simd128-module)="([^"]+)"/g)]
      .map((match) => match[1])
      .filter((url) => !/^[a-z]+:/.test(url) && !url.startsWith('#'));
    assert.ok(loads.length >= 3, `${page} loads ${loads}`);
    for (const url of loads) {
      const file = resolve(site, dirname(page), url);
      assert.ok(file.startsWith(resolve(site) + sep) && existsSync(file), `${page} loads ${url}`);
    }
  }
});
