// The browser build in Debian's Chromium, headless: the page loads with no
// error in its console, draws its home screen, and a tap on it starts play.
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
  await page.touchscreen.tap(270, 600);
  await new Promise((r) => setTimeout(r, 1500));
  const after = await page.screenshot({ path: join(out, 'after-tap.png') });
  if (Buffer.compare(home, after) === 0) faults.push('the picture did not change after a tap');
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
