// WebBench: the browser build in headless chromium next to the desktop build, in the same run, on
// the same recorded game at the same screen size. It measures; it never fails on a figure.
//   - what the page transfers, each file gzip-compressed (goal: 6 MB in all);
//   - page load to the first drawn frame (goal: 1.5 s);
//   - each frame's cost replaying the recording, every frame drawn, as the runner measures it
//     around the frame (input, logic and drawing: what the page's main thread spends; WebGL
//     draws in the browser's GPU process after that): mean, p99 and busiest, the first frame
//     apart. The desktop's figures come from FrameCostBench on the same recording, measured the
//     same way, and also with the wait for llvmpipe to finish each frame; the ratio (goal: a
//     mean at most 3 x the desktop's) is taken against both;
//   - where the browser spends: which WebGL it got, and its WebGL calls per drawn frame, from a
//     second, shorter replay with every call counted (counting slows it, so it is not timed).
//
//   node bench/web/WebBench.mjs [--recording FILE] [--loads N] [--count-seconds S]
//                               [--baseline-site DIR --baseline-desktop FRAMECOSTBENCH]
//   (bench/web/run builds first; the recording defaults to bench/data/autoplay-750x1334.rec)
// With a baseline (an older build's site, whose page takes ?replay=URL, and its FrameCostBench),
// its replays run first in the same run, for figures before and after.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { countWebGLCalls, openGame, serveSite, sleep, startBrowser } from '../../tests/web/lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/web/site');
const argument = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const recording = path.resolve(argument('--recording', path.join(root, 'bench/data/autoplay-750x1334.rec')));
const loads = Number(argument('--loads', 3));
const baselineSite = argument('--baseline-site', null);
const baselineDesktop = argument('--baseline-desktop', null);
const countSeconds = Number(argument('--count-seconds', 15));
const FRAME_BUDGET_MS = 1000 / 60;
const ms = (x) => `${x.toFixed(3).padStart(8)} ms`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function deviceOf(file) {
  const m = /^zellivan-recording \d+\s+device (\d+) (\d+)/.exec(fs.readFileSync(file, 'utf8'));
  if (!m) throw new Error(`${file}: not a recording`);
  return { width: Number(m[1]), height: Number(m[2]) };
}

// Each file the page fetched, as it would travel gzip-compressed.
function transferred(sent) {
  const rows = [...sent.keys()].filter((name) => fs.existsSync(path.join(site, name))).sort()
    .map((name) => {
      const bytes = fs.readFileSync(path.join(site, name));
      return { name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
    });
  const total = rows.reduce((sum, r) => sum + r.gzip, 0);
  console.log('transferred, gzip -9 (goal: at most 6 MB in all):');
  for (const r of rows) {
    console.log(`  ${r.name.padEnd(16)} ${(r.raw / 1e6).toFixed(3).padStart(7)} MB raw  ` +
      `${(r.gzip / 1e6).toFixed(3).padStart(7)} MB gzip  ${((100 * r.gzip) / total).toFixed(1).padStart(5)} %`);
  }
  console.log(`  ${'all'.padEnd(16)} ${(rows.reduce((s, r) => s + r.raw, 0) / 1e6).toFixed(3).padStart(7)} MB raw  ` +
    `${(total / 1e6).toFixed(3).padStart(7)} MB gzip  (goal ${total <= 6e6 ? 'met' : 'MISSED'})`);
}

// The desktop build on the same recording: headless, every frame drawn, llvmpipe as configured.
function desktopFigures(program) {
  const out = execFileSync(program, [recording],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  return JSON.parse(out.trim().split('\n').pop());
}

// A page showing the game at the device's size in canvas pixels, replaying the recording.
async function replayPage(browser, url, device) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: device.width / 2, height: device.height / 2, deviceScaleFactor: 2,
    isMobile: true, hasTouch: true });
  return { context, page, open: () => page.goto(url) };
}

// The replay in a fresh page of the site, to its end: its frames' cost, canvas and pace.
async function timedReplay(browser, url, device) {
  const timed = await replayPage(browser, url, device);
  const started = Date.now();
  await timed.open();
  // Polled from here: one wait longer than the protocol's timeout would fail. (An older build
  // does not say that its run is over; its frame count does.)
  const deadline = started + (frames / 60) * 4000 + 60000;
  let web;
  for (;;) {
    web = await timed.page.evaluate(() => (window.Module && window.zellivanFrameStats &&
      Module.calledRun ? { ...window.zellivanFrameStats(false), over: window.zellivanExitCode !== undefined } : null));
    if (web && (web.over || web.frames + 1 >= frames)) break;
    if (Date.now() > deadline) throw new Error('the replay in the browser did not end');
    await sleep(1000);
  }
  const seconds = (Date.now() - started) / 1000;
  const canvas = await timed.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await timed.context.close();
  return { web, seconds, canvas };
}

function report(label, run, desktop) {
  const { web, seconds, canvas } = run;
  console.log(`\n${label}each frame's cost replaying the game, every frame drawn, canvas ${canvas[0]} x ` +
    `${canvas[1]} (budget ${FRAME_BUDGET_MS.toFixed(3)} ms; first frame apart):`);
  console.log(`  ${''.padEnd(36)} ${'mean'.padStart(11)} ${'p99'.padStart(11)} ${'busiest'.padStart(11)} ${'first'.padStart(11)}`);
  const figure = (x) => (typeof x === 'number' ? ms(x) : '       -   ');
  const row = (name, f) => console.log(`  ${name.padEnd(36)} ${figure(f.meanMs)} ${figure(f.p99Ms)} ` +
    `${figure(f.maxMs)} ${figure(f.firstMs)}`);
  row('browser (main thread)', web);
  row('desktop, measured the same way', desktop.frameCost);
  row('desktop, with the wait for llvmpipe', desktop.withWait);
  const ratio = (a, b) => (typeof a === 'number' ? `${(a / b).toFixed(2)} x` : '-');
  for (const [name, d] of [['measured the same way', desktop.frameCost], ['with the wait', desktop.withWait]]) {
    console.log(`  browser / desktop ${name}: mean ${ratio(web.meanMs, d.meanMs)}, ` +
      `p99 ${ratio(web.p99Ms, d.p99Ms)}, busiest ${ratio(web.maxMs, d.maxMs)}` +
      ` (goal for the mean: 3 x; ${web.meanMs <= 3 * d.meanMs ? 'met' : 'MISSED'})`);
  }
  console.log(`  the browser ran ${web.frames + 1} frames in ${seconds.toFixed(1)} s, page load included ` +
    `(${((web.frames + 1) / seconds).toFixed(1)} a second; it draws one per animation frame)`);
}

// The replay again for a while, every WebGL call counted: which WebGL, which copies, how many
// calls a drawn frame.
async function countedReplay(browser, url, device, label) {
  const counted = await replayPage(browser, url, device);
  await counted.page.evaluateOnNewDocument(countWebGLCalls);
  await counted.open();
  await counted.page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
    { timeout: 60000 });
  const before = await counted.page.evaluate(() => ({ gl: { ...window.zellivanGL.calls },
    stats: window.zellivanFrameStats(false) }));
  await sleep(countSeconds * 1000);
  const after = await counted.page.evaluate(() => ({ gl: { ...window.zellivanGL.calls },
    asked: window.zellivanGL.asked, stats: window.zellivanFrameStats(false) }));
  await counted.context.close();
  const drawn = after.stats.drawn - before.stats.drawn;
  const calls = Object.entries(after.gl).map(([name, n]) => [name, n - (before.gl[name] || 0)])
    .filter(([, n]) => n > 0).sort((a, b) => b[1] - a[1]);
  const total = calls.reduce((sum, [, n]) => sum + n, 0);
  const used = calls.some(([n]) => n.startsWith('webgl2.')) ? 'WebGL 2' : 'WebGL 1';
  const has = (name) => calls.some(([n]) => n.endsWith('.' + name));
  const copies = ['copyTexSubImage2D', 'blitFramebuffer'].filter(has).join(' and ') ||
    'none: the still layer is drawn';
  console.log(`\n${label}where the browser spends (${countSeconds} s of the replay, ${drawn} frames drawn, ` +
    `every WebGL call counted): the page asked for ${after.asked.join(', ') || 'nothing'} and draws with ${used}; ` +
    `the driver's copies: ${copies}`);
  console.log(`  ${(total / Math.max(1, drawn)).toFixed(1)} WebGL calls per drawn frame; the most made:`);
  for (const [name, n] of calls.slice(0, 14)) {
    console.log(`    ${name.padEnd(40)} ${(n / Math.max(1, drawn)).toFixed(2).padStart(7)} a frame`);
  }
}

const device = deviceOf(recording);
const frames = fs.readFileSync(recording, 'utf8').split('\n').filter((l) => l.startsWith('frame')).length;
console.log(`recording ${path.relative(root, recording)}: ${device.width} x ${device.height}, ${frames} frames`);
const desktopBefore = baselineDesktop ? desktopFigures(path.resolve(baselineDesktop)) : null;
const desktop = desktopFigures(path.join(root, 'build/default/bench/FrameCostBench'));
const extra = { '/bench.rec': fs.readFileSync(recording, 'utf8') };
const server = await serveSite(site, { extra });
const baselineServer = baselineSite ? await serveSite(path.resolve(baselineSite), { extra }) : null;
const { browser, close } = await startBrowser();
try {
  // Each load in a fresh context (empty storage) over a server that forbids caching.
  const firstFrames = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, server.url + '?mute');
    firstFrames.push(await page.evaluate(() => window.zellivanPage.firstFrameAt) / 1000);
    await context.close();
  }
  transferred(server.sent);
  console.log(`page load to first drawn frame (goal: 1.5 s): median ${median(firstFrames).toFixed(3)} s ` +
    `of ${loads} (${firstFrames.map((s) => s.toFixed(3)).join(', ')}); ` +
    `goal ${median(firstFrames) <= 1.5 ? 'met' : 'MISSED'}`);

  // The timed replays, to their end (an older build draws every frame without being asked).
  const replayUrl = server.url + '?replay=bench.rec&mute&draw-every-frame';
  if (baselineServer) {
    const before = await timedReplay(browser, baselineServer.url + '?replay=bench.rec&mute', device);
    report('BEFORE (baseline): ', before, desktopBefore || desktop);
  }
  report(baselineServer ? 'AFTER (this build): ' : '', await timedReplay(browser, replayUrl, device), desktop);

  // Where it spends: the same replay with every WebGL call counted, for a while.
  if (baselineServer) await countedReplay(browser, baselineServer.url + '?replay=bench.rec&mute', device, 'BEFORE (baseline): ');
  await countedReplay(browser, replayUrl, device, baselineServer ? 'AFTER (this build): ' : '');
} finally {
  await close();
  await server.close();
  if (baselineServer) await baselineServer.close();
}
