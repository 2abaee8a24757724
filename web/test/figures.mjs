// The browser build's figures beside the native game's, measured in one run:
// download sizes, the time from navigation to the first drawn frame, and the
// cost of a play-scene frame at 540 x 960.
//   node figures.mjs URL BUILD_WEB_DIR NATIVE_BUILD_DIR
// Prints a Markdown table. The frame cost is CPU time per frame over a bot
// session, all threads of every process that draws (the native game with
// Mesa's llvmpipe; Chromium's renderer and GPU processes with SwiftShader),
// as both draw in software here; the page's main-thread time per frame is
// given too.
import puppeteer from 'puppeteer-core';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

const [url, webDir, nativeDir] = process.argv.slice(2);
const native = resolve(nativeDir, 'ringrise');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
const rows = [];
const row = (...cells) => rows.push(`| ${cells.join(' | ')} |`);

// ---- sizes
let rawTotal = 0, gzTotal = 0;
for (const f of ['index.html', 'ringrise.js', 'ringrise.wasm', 'ringrise.data']) {
  const bytes = readFileSync(join(webDir, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  rawTotal += bytes.length;
  gzTotal += gz;
  row(`size of ${f}`, `${(bytes.length / 1024).toFixed(0)} KiB raw, ${(gz / 1024).toFixed(0)} KiB gzipped`, '');
}
const nativeSize = statSync(native).size;
const strippedFile = join(mkdtempSync(join(tmpdir(), 'ringrise-figures-')), 'ringrise');
execFileSync('strip', ['-o', strippedFile, native]);
const stripped = { stdout: String(statSync(strippedFile).size) };
row('everything the page downloads', `${(rawTotal / 1048576).toFixed(2)} MiB raw, ${(gzTotal / 1048576).toFixed(2)} MiB gzipped (goal 2 MB)`,
    `executable ${(nativeSize / 1048576).toFixed(1)} MiB with debug information, ${(Number(stripped.stdout) / 1048576).toFixed(1)} MiB stripped`);

// ---- CPU time of processes (user + system, seconds)
const ticks = 100;  // USER_HZ
function cpuOf(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const f = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = f.slice(f.lastIndexOf(')') + 2).split(' ');
      sum += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch { /* gone */ }
  }
  return sum;
}
function descendants(root) {
  const children = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const f = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(f.slice(f.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  const out = [root];
  for (let i = 0; i < out.length; ++i) out.push(...(children.get(out[i]) || []));
  return out;
}

// ---- the page
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
// Each display frame's main-thread time, and when the first one that drew ended.
function frameClock() {
  window.ringriseFrames = { first: 0, drew: false, times: [] };
  const f = window.ringriseFrames;
  for (const name of ['drawArrays', 'drawElements']) {
    const real = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function (...a) { f.drew = true; return real.apply(this, a); };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    f.drew = false;
    cb(t);
    const end = performance.now();
    if (f.drew && !f.first) f.first = end;
    if (f.recording) f.times.push(end - start);
  });
}
async function pageRun(address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(frameClock);
  await page.emulate({
    viewport: { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: await browser.userAgent(),
  });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(url + address, { waitUntil: 'load' });
  await page.waitForFunction(() => window.ringriseFrames.first > 0, { timeout: 30000, polling: 10 });
  return { context, page, lines };
}
const firstPage = [];
for (let i = 0; i < 5; ++i) {
  const { context, page } = await pageRun('');
  firstPage.push(await page.evaluate(() => window.ringriseFrames.first));
  await context.close();
}

// The play scene: the bot's first level, from its first tap to its clear.
const { context, page, lines } = await pageRun('?autoplay=1&seed=5&offline=1');
const processes = () => descendants(browser.process().pid);
await page.waitForFunction(() => window.ringriseFrames.first > 0);
await sleep(4000);  // the home screen, then the bot's first tap
await page.evaluate(() => { window.ringriseFrames.recording = true; });
const cpu0 = cpuOf(processes());
const t0 = Date.now();
while (!lines.some((l) => /^level 1: /.test(l)) && Date.now() - t0 < 120000) await sleep(50);
const cpu1 = cpuOf(processes());
const times = await page.evaluate(() => window.ringriseFrames.times);
await context.close();
await browser.close();
const pageCpuPerFrame = (1000 * (cpu1 - cpu0)) / times.length;

// ---- natively, the same
const firstNative = [];
for (let i = 0; i < 5; ++i) {
  const profile = mkdtempSync(join(tmpdir(), 'ringrise-figures-'));
  const start = process.hrtime.bigint();
  execFileSync(native, ['--exit-after-first-frame', '--window-size', '540x960', '--profile', profile],
               { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
  firstNative.push(Number(process.hrtime.bigint() - start) / 1e6);
}
// The windowed bot at the display's pace: its CPU time over its frames (the
// same level with the same seed; its line gives the level's game seconds).
const profile = mkdtempSync(join(tmpdir(), 'ringrise-figures-'));
const run = spawnSync('bash', ['-c',
  `TIMEFORMAT='%R %U %S'; { time '${native}' --autoplay --levels 1 --seed 5 --offline --window-size 540x960 --profile '${profile}' >"${profile}/out" 2>/dev/null; } 2>&1`],
  { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
// The window is paced at 60 frames a second, start-up aside.
const [wall, user, system] = run.stdout.trim().split(/\s+/).map(Number);
const nativeFrames = Math.round(wall * 60);
const nativeCpuPerFrame = (1000 * (user + system)) / nativeFrames;

// The game's own frames without drawing: the same headless bot session in
// node (the same WebAssembly) and natively, wall time over its frames, less
// the time of a run that starts and plays no frame (node compiles the module
// as it starts).
function headlessRun(command, args, cwd, levels) {
  const dir = mkdtempSync(join(tmpdir(), 'ringrise-figures-'));
  const start = process.hrtime.bigint();
  const run = spawnSync(command, [...args, '--headless', '--autoplay', '--levels', String(levels), '--seed', '5',
                                  '--offline', '--profile', dir, ...(levels ? [] : ['--frames', '0'])],
                        { cwd, encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const gameSeconds = run.stdout.split('\n').filter((l) => /^level \d+: /.test(l))
    .reduce((sum, l) => sum + Number((/([\d.]+) s$/.exec(l) || [0, 0])[1]), 0);
  return { ms, frames: gameSeconds * 60 };
}
function headlessPerFrame(command, args, cwd) {
  const idle = median([0, 1, 2].map(() => headlessRun(command, args, cwd, 0).ms));
  const runs = [0, 1, 2].map(() => headlessRun(command, args, cwd, 10));
  return median(runs.map((r) => (r.ms - idle) / r.frames));
}
const nodeFrame = headlessPerFrame('node', ['--no-experimental-fetch', 'ringrise.js'], webDir);
const nativeFrame = headlessPerFrame(native, [], undefined);
row('game frame without drawing (headless bot, 10 levels, wall time per frame less start-up, median of 3)',
    `${(nodeFrame * 1000).toFixed(0)} µs (in node)`, `${(nativeFrame * 1000).toFixed(0)} µs`);

row('navigation (or start) to the first drawn frame, median of 5', `${median(firstPage).toFixed(0)} ms (goal 1 s)`,
    `${median(firstNative).toFixed(0)} ms (start to exit after the first frame, offscreen window)`);
row('play scene at 540 x 960, CPU time per frame, all threads', `${pageCpuPerFrame.toFixed(2)} ms over ${times.length} frames`,
    `${nativeCpuPerFrame.toFixed(2)} ms (the whole windowed session, about ${nativeFrames} frames)`);
row('play scene at 540 x 960, page main thread per frame', `median ${median(times).toFixed(2)} ms, p99 ${quantile(times, 0.99).toFixed(2)} ms, max ${Math.max(...times).toFixed(2)} ms`, '');
console.log('| figure | browser (headless Chromium, SwiftShader) | native (Mesa llvmpipe) |');
console.log('|---|---|---|');
for (const r of rows) console.log(r);
console.log(`ratio of the play frame's CPU time, browser to native: ${(pageCpuPerFrame / nativeCpuPerFrame).toFixed(2)}`);
console.log(`ratio of the game frame without drawing, node to native: ${(nodeFrame / nativeFrame).toFixed(2)}`);
