// The page around the virtual PC: the canvas, the controls, the keys and the
// mouse, and the test mode (index.html?ticks=T&frames=N).
import { encodeIndexedPng } from './png.js';
import { Inspector } from './inspector.js';

const width = 320;
const height = 200;
const aspectHeight = 240; // the 4:3 shape a CRT gave the mode
const textWidth = 640; // text mode's picture
const textHeight = 400;
const maxUint32 = 4294967295;

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const canvas = $('screen');
const ticksField = $('ticks');
const speedField = $('speed');
const aspectField = $('aspect');
const fullscreenButton = $('fullscreen');
const screenshotButton = $('screenshot');
const runButton = $('run');
const pauseButton = $('pause');
const stepButton = $('step');
const fpsText = $('fps');
const statusText = $('status');
const shaText = $('dump-sha256');
const frameField = $('frame');
const goButton = $('go');
const backButton = $('back');
const framesSeen = $('frames-seen');
const recordButton = $('record-input');
const replayFile = $('replay-file');

function say(text, isError = false) {
  statusText.textContent = text;
  statusText.classList.toggle('error', isError);
}

// What the page's lines call the program: the demonstration on its own
// page, a program by its name (its module's, NAME.js) on its page.
const moduleName = (document.body.dataset.module ?? './mode13.js').replace(/^.*\//, '')
  .replace(/\.js$/, '');
const programCalled = moduleName === 'mode13' ? 'the demonstration' : moduleName;
const ProgramCalled = programCalled.replace(/^t/, 'T');

function plural(count, noun) {
  return `${count} ${noun}${count === 1 ? '' : 's'}`;
}

// The local time's whole seconds since midnight, which the module turns into
// a BIOS tick count (web_ticks_at): the timer's rate is the core's.
function secondsSinceMidnight() {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
}

// A whole number 0..4294967295 written in decimal, or null.
function parseUint32(text) {
  if (!/^\d{1,10}$/.test(text)) {
    return null;
  }
  const value = Number(text);
  return value <= maxUint32 ? value : null;
}

// A phone's narrow screen: there the picture fills the width (style.css
// lets the page scroll instead of fitting it in the window's height).
const narrow = window.matchMedia('(max-width: 40em)');

// The largest whole scale, in device pixels, that fits the stage; on a
// narrow screen the whole width, at whatever scale that is (each pixel of
// the PC still a sharp block: image-rendering: pixelated).
function layout() {
  const logicalHeight = aspectField.checked ? aspectHeight : height;
  const ratio = window.devicePixelRatio || 1;
  let shownWidth;
  let shownHeight;
  if (narrow.matches) {
    shownWidth = Math.max(1, Math.round(stage.clientWidth * ratio));
    shownHeight = Math.round((shownWidth * logicalHeight) / width);
  } else {
    const scale = Math.max(
      1,
      Math.floor(
        Math.min((stage.clientWidth * ratio) / width, (stage.clientHeight * ratio) / logicalHeight),
      ),
    );
    shownWidth = width * scale;
    shownHeight = logicalHeight * scale;
  }
  canvas.style.width = `${shownWidth / ratio}px`;
  canvas.style.height = `${shownHeight / ratio}px`;
  // Centred, its top on a whole pixel, so that a pointer's pixel of the PC
  // is the one under it however many lines the heading and the controls take.
  // (A narrow page's stage is as high as the picture, but in fullscreen.)
  const spare = narrow.matches && !document.fullscreenElement ? 0
    : stage.clientHeight - shownHeight / ratio;
  const top = stage.getBoundingClientRect().top + window.scrollY;
  const margin = Math.floor(top + Math.max(0, spare / 2)) - top;
  canvas.style.marginTop = `${margin >= 0 ? margin : Math.ceil(top) - top}px`;
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().catch((error) => say(`No fullscreen: ${error.message}`, true));
  }
}

async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function download(bytes, name, type = 'image/png') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The smallest module with a 128-bit vector instruction (i32x4.splat): a
// browser that validates it runs the simd128 build.
const simd128Probe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // one type: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x11, 0x0b, // i32.const 0, i32x4.splat
]);

// The program's module, named by the page (mode13_add_program's NAME.js), or
// its simd128 build where the page names one and the browser has simd128,
// unless the query asks for the portable one (&portable).
function moduleFor(query) {
  const { module = './mode13.js', simd128Module } = document.body.dataset;
  if (simd128Module === undefined || query.has('portable')) {
    return module;
  }
  return WebAssembly.validate(simd128Probe) ? simd128Module : module;
}

async function start() {
  if (typeof WebAssembly !== 'object') {
    say(
      `This page runs ${programCalled} in WebAssembly, which this browser does not offer ` +
        '(or has turned off).',
      true,
    );
    return;
  }

  const query = new URLSearchParams(location.search);
  // The program's name is its module's (NAME.js): its files are named after it.
  const program = moduleName;
  // A value given twice is refused, as the desktop program refuses an option
  // given twice: neither the first nor the last is plainly the one meant.
  const repeated = ['ticks', 'frames', 'fps'].find((key) => query.getAll(key).length > 1);
  if (repeated !== undefined) {
    say(`${repeated}= is given more than once; the page takes ?ticks=T (0..4294967295) and ` +
      '?frames=N (1..4294967295), each once.', true);
    return;
  }
  let testFrames = query.has('frames') ? parseUint32(query.get('frames')) : 0;
  // Without ?ticks=, the BIOS's count now, once the module is there.
  const queryTicks = query.has('ticks') ? parseUint32(query.get('ticks')) : undefined;
  if (testFrames === null || testFrames === 0 && query.has('frames') || queryTicks === null) {
    say('The page takes ?ticks=T (0..4294967295) and ?frames=N (1..4294967295).', true);
    return;
  }
  // ?replay=LOG: the run with the input of an input log (docs/replay.md),
  // fetched from beside the page, as a test run of its frames (or &frames=).
  const replay = query.get('replay');
  let testRun = testFrames > 0;
  if (queryTicks !== undefined) {
    ticksField.value = String(queryTicks);
  }
  if (query.get('fps') === 'max') {
    speedField.value = 'max';
  }
  // The literal procedures instead of the fast path: the same pictures.
  const plain = query.has('plain');

  const context = canvas.getContext('2d', { alpha: false });
  let image = null;
  let shown = null; // the frame to show at the next display refresh: its address
  let dirty = null; // and what changed in it since the canvas's last picture
  // The canvas takes the newest frame once a refresh of the browser's
  // display: frames drawn in between are never seen, so they are not copied.
  function draw() {
    if (canvas.width !== width) {
      // Back from text mode: the canvas is mode 0x13's size again.
      canvas.width = width;
      canvas.height = height;
    }
    if (image === null || image.data.byteOffset !== shown) {
      const pixels = new Uint8ClampedArray(mode13.HEAPU8.buffer, shown, width * height * 4);
      image = new ImageData(pixels, width, height);
    }
    const { left, top, right, bottom } = dirty;
    context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    shown = null;
    dirty = null;
  }
  // Text mode: a 640 x 400 picture in the same place (the canvas keeps its
  // size on the page; its pixels are twice as many each way).
  let textShown = null;
  function drawText() {
    if (canvas.width !== textWidth) {
      canvas.width = textWidth;
      canvas.height = textHeight;
    }
    const pixels = new Uint8ClampedArray(mode13.HEAPU8.buffer, textShown, textWidth * textHeight * 4);
    context.putImageData(new ImageData(pixels, textWidth, textHeight), 0, 0);
    textShown = null;
  }
  let mode13;
  try {
    // The program's module, named by the page (mode13_add_program's NAME.js).
    const { default: createMode13 } = await import(moduleFor(query));
    mode13 = await createMode13({
      // Called by the program with the address of 320 x 200 RGBA pixels and
      // the rectangle that changed in them.
      present(address, left, top, changedWidth, changedHeight) {
        if (shown === null) {
          requestAnimationFrame(draw);
          dirty = { left, top, right: left + changedWidth, bottom: top + changedHeight };
        } else {
          dirty = {
            left: Math.min(dirty.left, left),
            top: Math.min(dirty.top, top),
            right: Math.max(dirty.right, left + changedWidth),
            bottom: Math.max(dirty.bottom, top + changedHeight),
          };
        }
        shown = address;
      },
      // Called with the address of a text screen's 640 x 400 RGBA pixels.
      presentText(address) {
        if (textShown === null) {
          requestAnimationFrame(drawText);
        }
        textShown = address;
      },
    });
  } catch (error) {
    say(`${ProgramCalled} could not be loaded: ${error.message || error}`, true);
    return;
  }

  window.mode13 = mode13; // for scripts: its web_* functions (web/exports.cpp)

  // The input a test run replays (web_run's `replayed`): none, the log
  // loaded (?replay=, "Replay a log..."), or the last interactive run's.
  const inputLoaded = 1;
  const inputRecorded = 2;
  let replayed = 0;
  let loadedName = ''; // the loaded log's file name
  // An input log's text, read as the input of the test runs that follow: or
  // the one line that says why it cannot be (named after `name`, with the
  // line at fault, as the desktop's --replay says it), and nothing changed.
  function loadLog(text, name) {
    mode13.HEAPU8.set(text, mode13._web_replay_text(text.length));
    if (mode13._web_load_replay() !== 1) {
      say(`${name}:${mode13.UTF8ToString(mode13._web_replay_fault()).replace(/^line /, '')}`,
        true);
      return false;
    }
    replayed = inputLoaded;
    loadedName = name.replace(/^.*\//, '');
    ticksField.value = String(mode13._web_replay_ticks(inputLoaded));
    return true;
  }
  if (replay !== null) {
    let text;
    try {
      const answer = await fetch(new URL(replay, location.href));
      if (!answer.ok) {
        throw new Error(`${answer.status} ${answer.statusText}`);
      }
      text = new Uint8Array(await answer.arrayBuffer());
    } catch (error) {
      say(`Cannot read the input log ${replay}: ${error.message}`, true);
      return;
    }
    if (!loadLog(text, replay)) {
      return;
    }
    if (testFrames === 0) {
      testFrames = Math.max(1, mode13._web_replay_frames(inputLoaded));
    }
    testRun = true;
  }
  let running = false;
  const inspector = new Inspector(mode13, $('inspector'), $('inspector-views'),
    $('inspector-point'), () => running);
  let ticks = queryTicks ?? mode13._web_ticks_at(secondsSinceMidnight());
  if (queryTicks === undefined && replay === null) {
    ticksField.value = String(ticks);
  }
  const heldKeys = new Set();
  const keptFromPc = new Set(); // keys of the page (fullscreen), down now

  const keyCode = mode13._web_key_code();
  const keyCodeBytes = 32;
  function sendKey(code, down) {
    const { written } = new TextEncoder().encodeInto(code,
      mode13.HEAPU8.subarray(keyCode, keyCode + keyCodeBytes - 1));
    mode13.HEAPU8[keyCode + written] = 0;
    mode13._web_key(down);
  }

  function releaseHeldKeys() {
    for (const code of heldKeys) {
      sendKey(code, 0);
    }
    heldKeys.clear();
  }

  // Typing into the ticks field is not for the PC; every other key is, even
  // with a button or the speed in focus.
  function isTextField(target) {
    return target instanceof HTMLInputElement && target.type === 'text';
  }

  function onKey(event, down) {
    const pageKey = event.code === 'F11' ||
      (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter'));
    if (down && pageKey) {
      event.preventDefault();
      keptFromPc.add(event.code);
      if (!event.repeat) {
        toggleFullscreen();
      }
      return;
    }
    if (!down && keptFromPc.delete(event.code)) {
      event.preventDefault();
      return; // its release belongs to the page too
    }
    if (!running || testRun || isTextField(event.target)) {
      return;
    }
    // Tab and Shift+Tab move the focus between the picture and the
    // controls, as on any page: a keyboard alone reaches every control.
    if (event.code === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      return;
    }
    // Paused, the program does not look at the keyboard: Escape ends the
    // run at once, as in the window.
    if (down && event.code === 'Escape' && escapeWhilePaused()) {
      event.preventDefault();
      return;
    }
    // The browser's own shortcuts keep working; every other key is the PC's.
    if (!event.ctrlKey && !event.metaKey) {
      event.preventDefault();
    }
    if (down) {
      heldKeys.add(event.code);
    } else {
      heldKeys.delete(event.code);
    }
    sendKey(event.code, down ? 1 : 0);
  }

  function onMouse(event) {
    if (!running || testRun) {
      return;
    }
    const box = canvas.getBoundingClientRect();
    const column = Math.floor(((event.clientX - box.left) * width) / box.width);
    const row = Math.floor(((event.clientY - box.top) * height) / box.height);
    // The DOM's button bits are the mouse driver's: 1 left, 2 right, 4 middle.
    mode13._web_mouse(column, row, event.buttons & 7);
  }

  async function run() {
    if (testRun && replayed !== 0) {
      ticksField.value = String(mode13._web_replay_ticks(replayed)); // the input's own
    }
    const ticksValue = parseUint32(ticksField.value.trim());
    if (ticksValue === null) {
      say('Ticks: a whole number from 0 to 4294967295.', true);
      ticksField.focus();
      return;
    }
    ticks = ticksValue;
    running = true;
    runButton.textContent = 'Stop';
    runButton.disabled = testRun; // a test run is exactly its frames
    setPaused(false);
    pauseButton.disabled = testRun;
    ticksField.disabled = true;
    screenshotButton.disabled = false;
    shaText.hidden = true;
    shaText.textContent = '';
    say(testRun ? `Test run: ${plural(testFrames, 'frame')} from ticks ${ticks}, unpaced.`
      : `Running. Escape ends ${programCalled === 'the demonstration' ? programCalled : 'it'}.`);
    canvas.focus();
    const paced = !testRun && speedField.value === '70' ? 1 : 0;
    const frames = testRun ? testFrames : 0;
    const status = await mode13.ccall('web_run', 'number',
      ['number', 'number', 'number', 'number', 'number'],
      [ticks, frames, paced, plain ? 1 : 0, testRun ? replayed : 0], { async: true });
    running = false;
    if (!testRun) {
      replayed = inputRecorded; // going to a frame replays what was typed
    }
    if (recording) {
      stopRecording(); // the run has ended: its whole input
    }
    inspector.ended();
    releaseHeldKeys();
    setPaused(false);
    pauseButton.disabled = true;
    fpsText.innerHTML = '&nbsp;'; // no rate once the run has ended
    seen(mode13._web_frames());
    runButton.disabled = false;
    runButton.textContent = 'Run it again';
    ticksField.disabled = false;
    const drawn = mode13._web_frames();
    if (status !== 0) {
      say(programCalled === 'the demonstration'
        ? 'The demonstration could not get the memory it needs.'
        : `${programCalled} could not do its work (status ${status}).`, true);
      return;
    }
    if (testRun) {
      const address = mode13._web_dump();
      const dump = mode13.HEAPU8.slice(address, address + mode13._web_dump_length());
      try {
        shaText.textContent = await sha256Hex(dump);
      } catch (error) {
        shaText.textContent = `no SHA-256 here (${error.message}): serve the page on localhost or https`;
      }
      shaText.hidden = false;
      // &expect=SHA256: the sum recorded from an earlier run of these ticks and frames.
      const expected = query.get('expect')?.toLowerCase();
      if (expected) {
        const same = shaText.textContent === expected;
        shaText.dataset.verdict = same ? 'exact' : 'differs';
        say(same ? 'Test run done: the dump is the one expected. SHA-256:'
          : `Test run done: the dump DIFFERS from the one expected (${expected}). SHA-256:`, !same);
        return;
      }
      say(`Test run done: ${plural(drawn, 'frame')} from ticks ${ticks}. SHA-256 of the dump:`);
      return;
    }
    say(`${ProgramCalled} has ended after ${plural(drawn, 'frame')}. Run it again?`);
    runButton.focus();
  }

  // ?self-check: the runs whose dumps the program knows (the demonstration's
  // three reference runs), each made as a test run, a line each as the
  // desktop's --self-check prints them, then the verdict. The lines are in
  // #self-check, whose data-verdict becomes "exact" or "differs".
  async function selfCheck() {
    const lines = document.createElement('pre');
    lines.id = 'self-check';
    statusText.after(lines);
    const count = mode13._web_known_runs();
    if (count === 0) {
      say('This program knows no runs to check.', true);
      return;
    }
    running = true;
    runButton.disabled = true;
    ticksField.disabled = true;
    for (let i = 0; i < count; i += 1) {
      const runTicks = mode13._web_known_ticks(i);
      const runFrames = mode13._web_known_frames(i);
      say(`Self-check ${i + 1} of ${count}: ${plural(runFrames, 'frame')} from ticks ${runTicks}.`);
      const status = await mode13.ccall('web_run', 'number',
        ['number', 'number', 'number', 'number', 'number'],
        [runTicks, runFrames, 0, plain ? 1 : 0, 0], { async: true });
      const made = status !== -1 && status !== mode13._web_failure_status();
      lines.textContent += `${mode13.UTF8ToString(mode13._web_check_line(i, made ? 1 : 0))}\n`;
    }
    const verdict = mode13.UTF8ToString(mode13._web_verdict_line());
    const exact = mode13._web_check_passed() === 1;
    lines.textContent += `${verdict}\n`;
    lines.dataset.verdict = exact ? 'exact' : 'differs';
    running = false;
    say(verdict, !exact);
  }

  // Pause and Step: paused, the program stands still between two frames and
  // the machine's clock with it; Step runs one frame more.
  function setPaused(paused) {
    if (running && !testRun) {
      mode13._web_pause(paused ? 1 : 0);
    }
    pauseButton.textContent = paused ? 'Resume' : 'Pause';
    pauseButton.setAttribute('aria-pressed', paused ? 'true' : 'false');
    stepButton.disabled = !paused;
  }

  async function screenshot() {
    const address = mode13._web_snapshot();
    const bytes = mode13.HEAPU8.slice(address, address + width * height + 768);
    const frames = mode13._web_frames();
    // The desktop screenshot's text: which run, and how to draw it again
    // (with the input log it needs: the one recorded, or the one replayed).
    const log = recording ? `${program}-input.log`
      : testRun && replayed === inputLoaded ? loadedName : '';
    const texts = [
      ['Software', `${program} (the page)`],
      ['Ticks', String(ticks)],
      ['Frames', String(frames)],
      ['Comment', `${program} --headless ${log ? `--replay ${log}` : `--ticks ${ticks}`}`
        + ` --frames ${frames} --screenshot FILE.png draws this picture again`],
    ];
    const png = await encodeIndexedPng(width, height, bytes.subarray(0, width * height),
      bytes.subarray(width * height), undefined, texts);
    download(png, `mode13-ticks${ticks}-frame${mode13._web_frames()}.png`);
  }

  let lastFrames = 0;
  let lastTime = performance.now();
  setInterval(() => {
    const now = performance.now();
    const frames = mode13._web_frames();
    if (running) {
      const rate = ((frames - lastFrames) * 1000) / (now - lastTime);
      fpsText.textContent = `${rate.toFixed(1)} frames/s`;
    }
    if (running && !testRun) {
      reached(frames); // Back and the slider go back from the run going on, as in the window
    }
    lastFrames = frames;
    lastTime = now;
  }, 500);

  document.addEventListener('keydown', (event) => onKey(event, true));
  document.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', releaseHeldKeys);
  canvas.addEventListener('mousemove', onMouse);
  canvas.addEventListener('mousedown', onMouse);
  window.addEventListener('mouseup', onMouse);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  // A control changed with the mouse hands the keyboard back to the picture.
  speedField.addEventListener('change', () => {
    mode13._web_set_paced(speedField.value === '70' ? 1 : 0);
    canvas.focus();
  });
  aspectField.addEventListener('change', () => {
    layout();
    canvas.focus();
  });
  fullscreenButton.addEventListener('click', toggleFullscreen);
  screenshotButton.addEventListener('click', () => {
    screenshot().catch((error) => say(`No screenshot: ${error.message}`, true));
  });
  pauseButton.addEventListener('click', () => {
    setPaused(pauseButton.getAttribute('aria-pressed') !== 'true');
    canvas.focus();
  });
  stepButton.addEventListener('click', () => mode13._web_step());

  // The page's heading: a program's own summary (its ProgramInfo) in the
  // first line, where the page has a program's words rather than the
  // demonstration's.
  const aboutWhat = $('about-what');
  const summary = mode13.UTF8ToString(mode13._web_program_summary());
  if (aboutWhat && aboutWhat.hasAttribute('data-summary') && summary !== '') {
    aboutWhat.textContent = `${$('heading').textContent}: ${summary}.`;
  }

  // Escape while paused: the run ends as Stop ends it (Escape held down,
  // kept in the run's input as the user's). True when it was paused.
  function escapeWhilePaused() {
    if (!running || testRun || pauseButton.getAttribute('aria-pressed') !== 'true') {
      return false;
    }
    mode13._web_stop(0);
    return true;
  }

  // Esc for a touch screen: held down from the touch until the program has
  // looked at the keyboard once since (it looks once a frame), so a quick
  // tap is never missed.
  const escapeButton = $('escape-key');
  let escapeDown = false;
  let escapeFrame = 0;
  function pressEscape(event) {
    event.preventDefault();
    if (!running || testRun || escapeDown || escapeWhilePaused()) {
      return;
    }
    escapeDown = true;
    escapeFrame = mode13._web_frames();
    sendKey('Escape', 1);
  }
  function releaseEscape() {
    if (!escapeDown) {
      return;
    }
    if (running && mode13._web_frames() === escapeFrame) {
      setTimeout(releaseEscape, 10);
      return;
    }
    escapeDown = false;
    sendKey('Escape', 0);
  }
  escapeButton.addEventListener('pointerdown', pressEscape);
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
    escapeButton.addEventListener(type, releaseEscape);
  }
  escapeButton.addEventListener('click', (event) => {
    if (event.detail === 0) { // from the keyboard or a screen reader, not a pointer
      pressEscape(event);
      releaseEscape();
    }
  });

  // Going to a frame: the run is made again as a test run of that many
  // frames (with the input typed into the run, or a ?replay= log's), so the
  // picture is exactly the headless run's of that many frames. The
  // demonstration goes on from the last point it kept at or before that
  // frame (one every 1024 frames: web/exports.cpp), other programs from
  // boot. The slider spans the frames seen so far.
  let lastRun = Promise.resolve();
  // The slider and Back follow a run as it goes (the slider's thumb not
  // while it is held); the Frame field shows where a run has ended.
  function reached(frames) {
    if (frames <= 0) {
      return;
    }
    framesSeen.max = String(Math.max(Number(framesSeen.max), frames));
    if (document.activeElement !== framesSeen) {
      framesSeen.value = String(frames);
    }
    framesSeen.disabled = false;
    backButton.disabled = frames <= 1;
  }
  function seen(frames) {
    if (frames <= 0) {
      return;
    }
    reached(frames);
    framesSeen.value = String(frames);
    frameField.value = String(frames);
  }
  async function goToFrame(frame) {
    if (frame === null || frame < 1) {
      say('Frame: a whole number from 1 to 4294967295.', true);
      return;
    }
    if (running) {
      mode13._web_stop(1); // ended to be made again: that Escape is not its input
    }
    await lastRun;
    testFrames = frame;
    testRun = true;
    lastRun = run();
    await lastRun;
  }
  goButton.disabled = false;
  goButton.addEventListener('click', () => goToFrame(parseUint32(frameField.value.trim())));
  frameField.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      goToFrame(parseUint32(frameField.value.trim()));
    }
  });
  backButton.addEventListener('click', () => goToFrame(mode13._web_frames() - 1));
  framesSeen.addEventListener('change', () => goToFrame(Number(framesSeen.value)));
  runButton.addEventListener('click', () => {
    if (running) {
      mode13._web_stop(0); // holds Escape down: the demonstration ends itself
    } else {
      lastRun = run();
    }
  });

  // Record input: a new interactive run from boot (the Ticks field's), its
  // keys and mouse kept at the machine's moments; stopping the recording, or
  // the run's end, offers them as NAME-input.log, the file the desktop's
  // --record-input writes, which `NAME --replay` and "Replay a log..." replay
  // to the same frames.
  let recording = false;
  function setRecording(on) {
    recording = on;
    recordButton.textContent = on ? 'Stop recording' : 'Record input';
    recordButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
  function stopRecording() {
    setRecording(false);
    const text = mode13.UTF8ToString(mode13._web_input_log());
    if (text === '') {
      return;
    }
    const name = `${program}-input.log`;
    download(new TextEncoder().encode(text), name, 'text/plain');
    const frames = Number(/^frames (\d+)$/m.exec(text)?.[1] ?? 0);
    say(`Input log ${name}: ${plural(frames, 'frame')} from ticks ${ticks}` +
      ` (${program} --replay ${name} draws them again).`);
  }
  recordButton.addEventListener('click', async () => {
    if (recording) {
      stopRecording();
      canvas.focus();
      return;
    }
    if (parseUint32(ticksField.value.trim()) === null) {
      say('Ticks: a whole number from 0 to 4294967295.', true);
      ticksField.focus();
      return;
    }
    if (running) {
      mode13._web_stop(1);
    }
    await lastRun;
    testRun = false;
    setRecording(true);
    lastRun = run();
  });
  recordButton.disabled = query.has('self-check');
  // Replay a log...: a log of this program's, chosen on this computer, run
  // as a test run of its frames; one that cannot be used is said in one
  // line and nothing is run.
  replayFile.addEventListener('change', async () => {
    const file = replayFile.files[0];
    replayFile.value = ''; // the same file can be chosen again
    if (!file) {
      return;
    }
    let text;
    try {
      text = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      say(`Cannot read the input log ${file.name}: ${error.message}`, true);
      return;
    }
    if (!loadLog(text, file.name)) {
      return;
    }
    if (running) {
      mode13._web_stop(1);
    }
    await lastRun;
    testFrames = Math.max(1, mode13._web_replay_frames(inputLoaded));
    testRun = true;
    lastRun = run();
  });
  replayFile.disabled = query.has('self-check');

  new ResizeObserver(layout).observe(stage);
  layout();
  if (query.has('self-check')) {
    selfCheck();
  } else {
    lastRun = run();
  }
}

start();
