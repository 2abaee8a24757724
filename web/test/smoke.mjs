// The browser build in Debian's Chromium, headless: the page loads with no
// error in its console, draws its home screen, a tap on it starts play and
// the sound, a hidden tab pauses the game, and the back gesture in play
// keeps the page.
//   node smoke.mjs URL OUTPUT_FOLDER
// Writes home.png and after-tap.png into OUTPUT_FOLDER; exits 1 on a fault.
import puppeteer from 'puppeteer-core';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [url, out] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: node smoke.mjs URL OUTPUT_FOLDER');
  process.exit(2);
}

const faults = [];
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
try {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: await browser.userAgent(),
  });
  page.on('console', (m) => {
    console.log(`console ${m.type()}: ${m.text()}`);
    if (m.type() === 'error') faults.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => faults.push(`page error: ${e.message}`));
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  // The loader removes the status line once the module runs.
  await page.waitForFunction(() => !document.getElementById('status'), { timeout: 30000 });
  const running = Date.now() - started;
  await new Promise((r) => setTimeout(r, 3000));
  const home = await page.screenshot({ path: join(out, 'home.png') });
  // Sound waits for the player's first gesture: held back until the tap,
  // it plays after it.
  const sound = () => page.evaluate(() => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    return context ? context.state : 'none';
  });
  await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.suspend());
  await page.touchscreen.tap(270, 600);
  await new Promise((r) => setTimeout(r, 1500));
  const after = await page.screenshot({ path: join(out, 'after-tap.png') });
  if (Buffer.compare(home, after) === 0) faults.push('the picture did not change after a tap');
  const soundAfterTap = await sound();
  if (soundAfterTap !== 'running') faults.push(`the sound is ${soundAfterTap} after the first tap`);

  // Play moves on its own; a hidden tab stands still and goes on when shown.
  const still = async () => {
    const a = await page.screenshot();
    await new Promise((r) => setTimeout(r, 400));
    return Buffer.compare(a, await page.screenshot()) === 0;
  };
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                        get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  if (await still()) faults.push('play does not move');
  await setHidden(true);
  await new Promise((r) => setTimeout(r, 200));
  if (!(await still())) faults.push('the game went on while its tab was hidden');
  await setHidden(false);
  await new Promise((r) => setTimeout(r, 200));
  if (await still()) faults.push('the game did not go on when its tab was shown again');

  // The back gesture is the game's back key: in play it keeps the page.
  const address = page.url();
  await page.goBack({ timeout: 3000 }).catch(() => {});
  await new Promise((r) => setTimeout(r, 500));
  if (page.url() !== address) faults.push(`the back gesture in play left the page for ${page.url()}`);

  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height };
  });
  const report = { moduleRunningMs: running, canvas: size, faults };
  writeFileSync(join(out, 'report.json'), JSON.stringify(report, null, 2) + '\n');
  console.log(JSON.stringify(report));
} catch (e) {
  faults.push(`the page did not get through the check: ${e.message}`);
} finally {
  await browser.close();
}
for (const f of faults) console.error(`smoke: ${f}`);
process.exit(faults.length ? 1 : 0);
