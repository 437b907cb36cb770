// Test support: a headless Chromium of the test's own, spoken to over the
// DevTools protocol on a pipe (no port, no driver library), and a static
// file server on a free port of 127.0.0.1.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the files under `root`, as any static file server would.
export async function serve(root) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(root) + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export class Chromium {
  // `extraFlags`: more command-line switches. A browser with a window (not
  // `headless`) shows it on $DISPLAY.
  static async launch(extraFlags = [], { headless = true } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'mode13-chromium-'));
    const flags = [
      ...(headless ? ['--headless'] : []), '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-extensions', '--mute-audio', `--user-data-dir=${profile}`,
      '--remote-debugging-pipe', ...extraFlags, 'about:blank',
    ];
    if (process.geteuid?.() === 0) {
      flags.unshift('--no-sandbox'); // Chromium refuses to run as root with its sandbox
    }
    const binary = process.env.MODE13_CHROMIUM ?? 'chromium';
    const child = spawn(binary, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Chromium(child, profile);
    await browser.ready;
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = '';
    this.buffer = Buffer.alloc(0);
    child.stderr.on('data', (data) => { this.stderr = (this.stderr + data).slice(-4000); });
    child.stdio[4].on('data', (data) => this.receive(data));
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`chromium exited\n${this.stderr}`));
      }
      this.pending.clear();
    });
    this.ready = this.send('Browser.getVersion');
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString());
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined) {
        const call = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) {
          call?.reject(new Error(`${call.method}: ${message.error.message}`));
        } else {
          call?.resolve(message.result);
        }
      } else {
        for (const listener of this.listeners) {
          listener(message);
        }
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(`${JSON.stringify(message)}\0`);
    });
  }

  // The first event `method` (of `sessionId`, if given) for which `accept`
  // holds, within `ms`.
  waitFor(method, accept = () => true, ms = 30000, sessionId = undefined) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners.delete(listener);
        reject(new Error(`no ${method} within ${ms} ms`));
      }, ms);
      const listener = (message) => {
        if (message.method === method && (!sessionId || message.sessionId === sessionId) &&
            accept(message.params)) {
          clearTimeout(timer);
          this.listeners.delete(listener);
          resolve(message.params);
        }
      };
      this.listeners.add(listener);
    });
  }

  // A new tab showing `url`; `beforeScripts` runs first in every document.
  async newPage(url, beforeScripts = '') {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    if (beforeScripts) {
      await page.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeScripts });
    }
    await page.navigate(url);
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 5000))]);
    } catch {
      // already gone
    }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }

  close() {
    return this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }

  async navigate(url) {
    const loaded = this.browser.waitFor('Page.loadEventFired', () => true, 30000, this.sessionId);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of `expression` in the page (awaited when it is a promise).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  // Polls `expression` until it is truthy; its value.
  async until(expression, ms = 30000) {
    const deadline = Date.now() + ms;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) {
        return value;
      }
      if (Date.now() > deadline) {
        throw new Error(`not within ${ms} ms: ${expression}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // A key going down or up as the keyboard sends it: `code` is the DOM's
  // KeyboardEvent.code.
  key(type, code, key = code, keyCode = 0) {
    return this.send('Input.dispatchKeyEvent', {
      type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode,
    });
  }
}
