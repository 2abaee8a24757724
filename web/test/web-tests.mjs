// The browser build's tests, in Debian's Chromium (headless, software WebGL 2)
// driven by puppeteer-core, against the page served on 127.0.0.1; the native
// game and the same build in node are run beside it where a test compares.
//   node web-tests.mjs URL BUILD_WEB_DIR NATIVE_BUILD_DIR OUTPUT_FOLDER [TEST ...]
// Prints one line per test (ok / FAILED with the reasons) and exits 1 when
// one failed. Pictures and profile dumps are left in OUTPUT_FOLDER.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const [url, webDir, nativeDir, out, ...only] = process.argv.slice(2);
if (!url || !webDir || !nativeDir || !out) {
  console.error('usage: node web-tests.mjs URL BUILD_WEB_DIR NATIVE_BUILD_DIR OUTPUT_FOLDER [TEST ...]');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const native = resolve(nativeDir, 'ringrise');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const chromiumArgs = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
async function launch() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [...chromiumArgs, '--autoplay-policy=no-user-gesture-required'],
  });
}

// A page of the game at a phone's size in its own browser context (its own
// IndexedDB, so every test starts from a fresh profile unless it reuses one).
// `lines` collects the console; an error there or on the page is a fault.
async function openGame(context, address, faults, size = { width: 540, height: 960 }) {
  const page = await context.newPage();
  await page.emulate({
    viewport: { ...size, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: await context.browser().userAgent(),
  });
  const lines = [];
  page.on('console', (m) => {
    lines.push({ text: m.text(), at: Date.now() });
    if (m.type() === 'error') faults.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => faults.push(`page error: ${e.message}`));
  const started = Date.now();
  await page.goto(url + address, { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('status'), { timeout: 30000 });
  return { page, lines, started };
}

async function waitForLine(lines, pattern, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const found = lines.find((l) => pattern.test(l.text));
    if (found) return found;
    if (Date.now() > until) throw new Error(`no console line matching ${pattern} within ${timeoutMs} ms`);
    await sleep(20);
  }
}

// Until no copy of the profile to IndexedDB is running or asked for.
async function profileKept(page) {
  await page.waitForFunction(() => {
    const p = Module.ringriseProfile;
    return p && p.mounted && !p.running && !p.again;
  }, { timeout: 30000, polling: 20 });
}

// The page's profile folder, copied out and dumped by the native game.
async function dumpOfPage(page, name) {
  const files = await page.evaluate(() => {
    const folder = '/profile/ringrise';
    const found = {};
    for (const f of Module.FS.readdir(folder)) {
      if (f === '.' || f === '..') continue;
      const bytes = Module.FS.readFile(folder + '/' + f);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      found[f] = btoa(text);
    }
    return found;
  });
  const dir = join(out, name);
  mkdirSync(dir, { recursive: true });
  for (const [f, b64] of Object.entries(files)) writeFileSync(join(dir, f), Buffer.from(b64, 'base64'));
  return dumpOfFolder(dir, name);
}

function dumpOfFolder(dir, name) {
  const text = execFileSync(native, ['--profile', dir, '--dump-prefs'], { encoding: 'utf8' });
  writeFileSync(join(out, `${name}.prefs`), text);
  return text;
}

// The stored progress without the wall-clock cooldowns, which differ between
// two sessions played at different times.
const progress = (dump) => dump.split('\n').filter((l) => l && !l.includes('_TIME\t')).join('\n');
function valueOf(dump, key) {
  const line = dump.split('\n').find((l) => l.startsWith(key + '\t'));
  return line ? line.split('\t')[2] : undefined;
}

// Pixels of two PNG pictures of one size that differ by more than `limit` in
// any channel, counted by the browser's own decoder.
async function differingPixels(context, a, b, limit) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async (pa, pb, lim) => {
      const load = async (b64) => createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const [ia, ib] = [await load(pa), await load(pb)];
      if (ia.width !== ib.width || ia.height !== ib.height)
        return { error: `sizes differ: ${ia.width}x${ia.height} and ${ib.width}x${ib.height}` };
      const pixels = (img) => {
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height).data;
      };
      const [da, db] = [pixels(ia), pixels(ib)];
      let differing = 0;
      for (let i = 0; i < da.length; i += 4) {
        if (Math.abs(da[i] - db[i]) > lim || Math.abs(da[i + 1] - db[i + 1]) > lim ||
            Math.abs(da[i + 2] - db[i + 2]) > lim) ++differing;
      }
      return { differing, total: da.length / 4 };
    }, a.toString('base64'), b.toString('base64'), limit);
  } finally {
    await page.close();
  }
}

// ---------------------------------------------------------------- the tests

const tests = {};

tests['loads-without-console-error'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const { page } = await openGame(context, '', faults);
  await sleep(2000);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  if (canvas[0] < 100 || canvas[1] < 100) faults.push(`the canvas is ${canvas[0]} x ${canvas[1]}`);
  await context.close();
};

// At the size of the native offscreen capture (1080 x 1920), both on a
// fresh profile with the same seed.
tests['home-matches-native-capture'] = async (browser, faults) => {
  const profile = mkdtempSync(join(out, 'home-native-'));
  const picture = join(out, 'home-native.png');
  execFileSync(native, ['--seed', '5', '--profile', profile, '--frames', '180', '--screenshot', picture],
               { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
  const nativeHome = readFileSync(picture);
  const context = await browser.createBrowserContext();
  const { page } = await openGame(context, '?seed=5', faults, { width: 1080, height: 1920 });
  await sleep(3000);
  const pageHome = await page.screenshot({ path: join(out, 'home-page.png') });
  const d = await differingPixels(context, pageHome, nativeHome, 16);
  if (d.error) faults.push(d.error);
  else {
    const share = d.differing / d.total;
    console.log(`  ${d.differing} of ${d.total} pixels differ by more than 16 (${(100 * share).toFixed(2)} %)`);
    if (share > 0.01) faults.push(`${(100 * share).toFixed(2)} % of the pixels differ from the native capture (at most 1 %)`);
  }
  await context.close();
};

tests['tap-starts-play-and-a-ball-jumps'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const { page } = await openGame(context, '?seed=5', faults);
  await sleep(2500);
  const home = await page.screenshot({ path: join(out, 'tap-home.png') });
  await page.touchscreen.tap(270, 600);
  await sleep(1200);
  const play = await page.screenshot({ path: join(out, 'tap-play.png') });
  const d = await differingPixels(context, home, play, 16);
  if (d.differing < d.total * 0.05) faults.push('the picture hardly changed after the tap: play did not start');
  // In play the ball rests between jumps: a still picture, then a tap, then
  // the ball's column changes.
  const column = { x: 170, y: 80, width: 200, height: 700 };
  const before = await page.screenshot({ clip: column });
  await page.touchscreen.tap(270, 600);
  await sleep(150);
  const during = await page.screenshot({ clip: column, path: join(out, 'tap-jump.png') });
  const j = await differingPixels(context, before, during, 16);
  if (j.differing < 200) faults.push(`the ball did not jump (${j.differing} pixels of its column changed)`);
  await context.close();
};

// The bot clears three levels in the page; a reload then shows the same level
// and coins.
tests['bot-clears-3-levels-and-a-reload-keeps-them'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const { page, lines } = await openGame(context, '?autoplay=3&seed=5&offline=1', faults);
  await waitForLine(lines, /^level 3: cleared/, 240000);
  await profileKept(page);
  const before = await dumpOfPage(page, 'bot-3-levels');
  if (valueOf(before, 'level') !== '4') faults.push(`the level after 3 clears is ${valueOf(before, 'level')}, not 4`);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('status'), { timeout: 30000 });
  await sleep(1000);
  const after = await dumpOfPage(page, 'bot-3-levels-reloaded');
  for (const key of ['level', 'coin']) {
    if (valueOf(after, key) !== valueOf(before, key))
      faults.push(`${key} is ${valueOf(after, key)} after the reload, ${valueOf(before, key)} before`);
  }
  await context.close();
};

tests['a-page-closed-just-after-a-clear-keeps-it'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const { page, lines } = await openGame(context, '?autoplay=1&seed=9&offline=1', faults);
  const cleared = await waitForLine(lines, /^level 1: cleared/, 120000);
  await page.close({ runBeforeUnload: false });
  const late = Date.now() - cleared.at;
  if (late >= 100) faults.push(`the page was closed ${late} ms after the clear (the test wants under 100)`);
  const again = await openGame(context, '', faults);
  await sleep(500);
  const dump = await dumpOfPage(again.page, 'closed-after-clear');
  if (valueOf(dump, 'level') !== '2') faults.push(`the level after a closed page is ${valueOf(dump, 'level')}, not 2`);
  await context.close();
};

// Headless Chromium lets any page play sound; a phone does not. The page is
// given a phone's rule: a sound context starts suspended, and resuming it
// works only while a tap is being handled.
function phoneSoundRule() {
  const Real = window.AudioContext || window.webkitAudioContext;
  if (!Real) return;
  class PhoneAudioContext extends Real {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    resume() {
      if (!navigator.userActivation || !navigator.userActivation.isActive)
        return Promise.reject(new DOMException('resume needs a tap', 'NotAllowedError'));
      return super.resume();
    }
  }
  window.AudioContext = PhoneAudioContext;
  window.webkitAudioContext = PhoneAudioContext;
}

tests['sound-runs-after-the-first-tap'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(phoneSoundRule);
  await page.emulate({
    viewport: { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: await browser.userAgent(),
  });
  page.on('pageerror', (e) => faults.push(`page error: ${e.message}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('status'), { timeout: 30000 });
  const state = () => page.evaluate(() => {
    const sdl = Module.SDL2;
    return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
  });
  let first = 'none';
  for (let i = 0; i < 60 && first === 'none'; ++i) {
    await sleep(50);
    first = await state();
  }
  await sleep(300);
  first = await state();
  if (first !== 'suspended') faults.push(`before any tap the sound context is '${first}', not suspended`);
  await page.touchscreen.tap(270, 600);
  let now = await state();
  for (let i = 0; i < 40 && now !== 'running'; ++i) {
    await sleep(50);
    now = await state();
  }
  if (now !== 'running') faults.push(`the sound context is '${now}' after the first tap`);
  await context.close();
};

// The same offline session natively, in node and in the page ends with the
// same stored progress.
tests['offline-session-alike-native-node-page'] = async (browser, faults) => {
  const session = ['--autoplay', '--levels', '10', '--shop', '--rewards', '--seed', '5', '--offline'];
  const nativeDir_ = mkdtempSync(join(out, 'native-'));
  execFileSync(native, ['--headless', ...session, '--profile', nativeDir_], { stdio: 'ignore' });
  const nativeDump = dumpOfFolder(nativeDir_, 'session-native');
  const nodeDir = mkdtempSync(join(out, 'node-'));
  execFileSync('node', ['--no-experimental-fetch', 'ringrise.js', '--headless', ...session, '--profile', nodeDir],
               { cwd: webDir, stdio: 'ignore' });
  const nodeDump = dumpOfFolder(nodeDir, 'session-node');
  const context = await browser.createBrowserContext();
  const { page, lines } = await openGame(context, '?autoplay=10&shop=1&rewards=1&seed=5&offline=1', faults);
  await waitForLine(lines, /^level 10: /, 900000);
  await profileKept(page);
  const pageDump = await dumpOfPage(page, 'session-page');
  if (progress(nodeDump) !== progress(nativeDump)) faults.push('node and the native game stored different progress');
  if (progress(pageDump) !== progress(nativeDump)) faults.push('the page and the native game stored different progress');
  if (valueOf(nativeDump, 'level') !== '11') faults.push(`the native session ended on level ${valueOf(nativeDump, 'level')}`);
  await context.close();
};

// The same session recorded in the page (record=1) and replayed natively
// ends with the same stored progress.
tests['a-session-recorded-in-the-page-replays-natively'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const { page, lines } = await openGame(context, '?autoplay=10&shop=1&rewards=1&seed=5&offline=1&record=1', faults);
  await waitForLine(lines, /^level 10: /, 900000);
  // The recording is whole once its last line (the frame count) is written,
  // when the bot is done.
  await page.waitForFunction(() => {
    try {
      return /\nend \d+\n$/.test(Module.FS.readFile(Module.ringriseRecording, { encoding: 'utf8' }));
    } catch (e) {
      return false;
    }
  }, { timeout: 30000, polling: 100 });
  const recording = await page.evaluate(() => Module.FS.readFile(Module.ringriseRecording, { encoding: 'utf8' }));
  await profileKept(page);
  const pageDump = await dumpOfPage(page, 'recorded-page');
  await context.close();
  const file = join(out, 'recorded-in-the-page.replay');
  writeFileSync(file, recording);
  if (!/^seed 5$/m.test(recording) || !/^offline 1$/m.test(recording)) faults.push('the recording does not hold the session\'s seed and offline mode');
  const replayDir = mkdtempSync(join(out, 'replayed-'));
  execFileSync(native, ['--replay', file, '--profile', replayDir], { stdio: 'ignore' });
  const replayDump = dumpOfFolder(replayDir, 'recorded-replayed-natively');
  if (valueOf(pageDump, 'level') !== '11') faults.push(`the recorded session ended on level ${valueOf(pageDump, 'level')}`);
  if (progress(replayDump) !== progress(pageDump)) faults.push('the native replay stored other progress than the page');
};

// An address the page does not take is said on the page and in the console,
// and the game does not start; a bad value the game refuses as on its
// command line.
tests['bad-address-options-are-refused-clearly'] = async (browser, faults) => {
  const cases = [
    { address: '?profile=/etc', says: /names a file or folder/ },
    { address: '?colour=red', says: /not an option of the page's address/ },
    { address: '?seed=abc', says: /seed/ },
    { address: '?offline=maybe', says: /takes 1 or 0/ },
    { address: '?record=/etc/passwd', says: /takes 1 or 0/ },
    { address: '?replay=x', says: /names a file or folder/ },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const expected = [];
    const page = await context.newPage();
    page.on('console', (m) => { if (m.type() === 'error') expected.push(m.text()); });
    await page.goto(url + c.address, { waitUntil: 'load' });
    try {
      await page.waitForSelector('#problem', { timeout: 20000 });
      const shown = await page.$eval('#problem', (e) => e.textContent);
      if (!c.says.test(shown)) faults.push(`${c.address}: the page says '${shown}'`);
      if (!expected.length) faults.push(`${c.address}: nothing in the console`);
    } catch (e) {
      faults.push(`${c.address}: no message on the page`);
    }
    await context.close();
  }
};

// A phone's page over plain http has no share sheet and no clipboard: Share
// shows the text in a box to copy. Where the browser vibrates, the ball's
// bounces reach navigator.vibrate once the player turns vibration on.
function plainHttpPhone() {
  for (const name of ['share', 'canShare', 'clipboard'])
    Object.defineProperty(Navigator.prototype, name, { get: () => undefined, configurable: true });
  window.vibrations = [];
  Navigator.prototype.vibrate = function (ms) { window.vibrations.push(ms); return true; };
}

tests['share-and-vibration-through-the-browser'] = async (browser, faults) => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(plainHttpPhone);
  await page.emulate({
    viewport: { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: await browser.userAgent(),
  });
  page.on('pageerror', (e) => faults.push(`page error: ${e.message}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('status'), { timeout: 30000 });
  await sleep(2500);
  // The home screen's Share button.
  await page.touchscreen.tap(63, 625);
  try {
    await page.waitForSelector('#ringrise-share textarea', { timeout: 5000 });
    const text = await page.$eval('#ringrise-share textarea', (e) => e.value);
    if (!/^(I cleared|Download) .*https:\/\//.test(text)) faults.push(`the box to copy from holds '${text}'`);
    await page.screenshot({ path: join(out, 'share-box.png') });
    await page.click('#ringrise-share button');
    if (await page.$('#ringrise-share')) faults.push('Close left the box on the page');
  } catch (e) {
    faults.push('Share showed no text to copy');
  }
  // Vibration on in the settings (the gear, then its switch), then play: the
  // ball's bounces vibrate.
  await page.touchscreen.tap(63, 45);
  await sleep(600);
  await page.touchscreen.tap(63, 215);
  await sleep(300);
  await page.touchscreen.tap(63, 45);
  await sleep(600);
  await page.evaluate(() => { window.vibrations.length = 0; });
  await page.touchscreen.tap(270, 800);
  for (let i = 0; i < 6; ++i) {
    await sleep(700);
    await page.touchscreen.tap(270, 800);
  }
  await sleep(1000);
  const vibrations = await page.evaluate(() => window.vibrations);
  await page.screenshot({ path: join(out, 'vibration-play.png') });
  if (!vibrations.length) faults.push('play with vibration on made no vibration');
  if (vibrations.some((ms) => !(ms > 0 && ms <= 5000))) faults.push(`vibrations of ${vibrations.join(', ')} ms`);
  await context.close();
};

// A stored profile damaged by one byte, or replaced by another file, opens in
// the page as the native game opens the same files: the same progress, the
// same kind of message.
tests['stored-profile-damaged-or-foreign'] = async (browser, faults) => {
  const cases = [
    { name: 'foreign', says: /not an SQLite database; moved it to/,
      damage: (files) => {
        files['prefs.db'] = btoa('not a profile');
        files['prefs.db-wal'] = null;  // another program's file comes without our log
      } },
    { name: 'one-byte', says: null,
      damage: (files) => {
        // The middle byte of the largest of the database's files.
        const name = ['prefs.db', 'prefs.db-wal'].filter((f) => files[f])
          .sort((a, b) => files[b].length - files[a].length)[0];
        const bytes = Buffer.from(files[name], 'base64');
        bytes[bytes.length >> 1] ^= 0x10;
        files[name] = bytes.toString('base64');
      } },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const first = await openGame(context, '?autoplay=1&seed=5&offline=1', faults);
    await waitForLine(first.lines, /^level 1: cleared/, 120000);
    await profileKept(first.page);
    // Away from the game (a page of the same origin that is no game), the
    // stored files are damaged in IndexedDB itself.
    first.page.removeAllListeners('console');
    await first.page.goto(url + 'ringrise.js', { waitUntil: 'load' });
    const stored = await first.page.evaluate(async () => {
      const db = await new Promise((ok, no) => {
        const r = indexedDB.open('/profile');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => no(r.error);
      });
      const store = db.transaction('FILE_DATA').objectStore('FILE_DATA');
      const keys = await new Promise((ok) => { const r = store.getAllKeys(); r.onsuccess = () => ok(r.result); });
      const files = {};
      for (const key of keys) {
        if (!key.startsWith('/profile/ringrise/')) continue;
        const entry = await new Promise((ok) => { const r = store.get(key); r.onsuccess = () => ok(r.result); });
        if (!entry.contents) continue;
        let text = '';
        for (let i = 0; i < entry.contents.length; i += 0x8000)
          text += String.fromCharCode(...entry.contents.subarray(i, i + 0x8000));
        files[key.slice('/profile/ringrise/'.length)] = btoa(text);
      }
      db.close();
      return files;
    });
    c.damage(stored);
    await first.page.evaluate(async (files) => {
      const db = await new Promise((ok) => { const r = indexedDB.open('/profile'); r.onsuccess = () => ok(r.result); });
      const tx = db.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      for (const [name, b64] of Object.entries(files)) {
        const key = '/profile/ringrise/' + name;
        if (b64 === null) {
          store.delete(key);
          continue;
        }
        const entry = await new Promise((ok) => { const r = store.get(key); r.onsuccess = () => ok(r.result); });
        const text = atob(b64);
        const contents = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) contents[i] = text.charCodeAt(i);
        store.put({ ...entry, contents }, key);
      }
      await new Promise((ok) => { tx.oncomplete = ok; });
      db.close();
    }, stored);
    await first.page.close();
    // The same files natively: the game opens them and runs four seconds on its
    // home screen, as the page does.
    const dir = mkdtempSync(join(out, `damaged-${c.name}-native-`));
    for (const [f, b64] of Object.entries(stored)) {
      if (b64 !== null) writeFileSync(join(dir, f), Buffer.from(b64, 'base64'));
    }
    execFileSync(native, ['--headless', '--frames', '240', '--profile', dir], { stdio: 'ignore' });
    const nativeDump = progress(dumpOfFolder(dir, `damaged-${c.name}-native`));
    const again = await openGame(context, '', faults);
    await sleep(6000);
    const pageDump = progress(await dumpOfPage(again.page, `damaged-${c.name}-page`));
    if (c.name !== 'foreign' && valueOf(pageDump, 'level') === undefined)
      faults.push(`${c.name}: the page kept no level`);
    if (pageDump !== nativeDump) faults.push(`${c.name}: the page kept other progress than the native game`);
    if (c.says && !again.lines.some((l) => c.says.test(l.text)))
      faults.push(`${c.name}: the page said nothing like ${c.says}`);
    await context.close();
  }
};

// ---------------------------------------------------------------- the run

const names = only.length ? only : Object.keys(tests);
let failed = 0;
const browser = await launch();
for (const name of names) {
  if (!tests[name]) {
    console.log(`${name}: no such test`);
    ++failed;
    continue;
  }
  const faults = [];
  const started = Date.now();
  try {
    await tests[name](browser, faults);
  } catch (e) {
    faults.push(e.message);
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (faults.length) {
    ++failed;
    console.log(`${name}: FAILED (${seconds} s)`);
    for (const f of faults) console.log(`  ${f}`);
  } else {
    console.log(`${name}: ok (${seconds} s)`);
  }
}
await browser.close();
console.log(failed ? `${failed} of ${names.length} browser tests failed` : `all ${names.length} browser tests passed`);
process.exit(failed ? 1 : 0);
