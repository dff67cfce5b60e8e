// WebBench: the browser build in headless chromium, next to the desktop build in the same run.
// It measures; it never fails on a figure.
//   - what the page transfers, each file gzip-compressed (goal: 6 MB in all);
//   - page load to the first drawn frame (goal: 1.5 s), beside the desktop's start to first
//     drawn frame (GameReplayBench);
//   - logic + drawing per frame at 750 x 1334 during autoplayed play, mean and busiest, and
//     their ratio to the desktop headless build's (GameReplayBench replaying a game autoplayed
//     at 750 x 1334 just before).
//
//   node bench/web/WebBench.mjs [--seconds N] [--loads N]   (bench/web/run builds first)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { openGame, serveSite, sleep, startBrowser } from '../../tests/web/lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/web/site');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const playSeconds = option('--seconds', 30);
const loads = option('--loads', 3);
const FRAME_BUDGET_MS = 1000 / 60;
const ms = (x) => `${x.toFixed(3)} ms`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Each file the page fetched, as it would travel gzip-compressed.
function transferred(sent) {
  const rows = [...sent.keys()].sort().map((name) => {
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

// Start to first drawn frame, then each frame's logic + drawing replaying an autoplayed game
// at 750 x 1334, drawing every frame: GameReplayBench's own figures.
function desktopFigures() {
  const bin = path.join(root, 'build/default');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'zellivan-bench-'));
  const recording = path.join(data, 'autoplay-750.rec');
  execFileSync(path.join(bin, 'app/zellivan'), ['--headless', '--device', '750x1334',
    '--data-dir', data, '--autoplay', '--games', '1', '--record', recording], { stdio: 'ignore' });
  const out = execFileSync(path.join(bin, 'bench/GameReplayBench'), ['--runs', '1', recording],
    { encoding: 'utf8' });
  fs.rmSync(data, { recursive: true, force: true });
  const drawing = /logic \+ drawing\s+([\d.]+) ms\s+[\d.]+ %\s+([\d.]+) ms/.exec(out);
  const start = /start to first drawn frame: ([\d.]+) s/.exec(out);
  if (!drawing || !start) throw new Error('GameReplayBench printed no figures:\n' + out);
  return { meanMs: Number(drawing[1]), maxMs: Number(drawing[2]), firstFrameS: Number(start[1]) };
}

const desktop = desktopFigures();
const server = await serveSite(site);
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
  console.log(`desktop headless start to first drawn frame: ${desktop.firstFrameS.toFixed(3)} s`);

  // The canvas at 750 x 1334 pixels: 375 x 667 CSS pixels at a pixel ratio of 2.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(server.url + '?autoplay&mute');
  await page.waitForFunction(() => window.zellivanPage.firstFrameAt, { timeout: 30000 });
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await sleep(3000);
  await page.evaluate(() => window.zellivanFrameStats(true));
  await sleep(playSeconds * 1000);
  const web = await page.evaluate(() => window.zellivanFrameStats(true));
  await context.close();
  console.log(`logic + drawing per frame, autoplayed play, canvas ${canvas[0]} x ${canvas[1]}, ` +
    `${web.frames} frames in ${playSeconds} s (budget ${ms(FRAME_BUDGET_MS)}):`);
  console.log(`  browser          mean ${ms(web.meanMs)}  busiest ${ms(web.maxMs)}`);
  console.log(`  desktop headless mean ${ms(desktop.meanMs)}  busiest ${ms(desktop.maxMs)}`);
  console.log(`  browser / desktop: mean ${(web.meanMs / desktop.meanMs).toFixed(2)} x, ` +
    `busiest ${(web.maxMs / desktop.maxMs).toFixed(2)} x`);
} finally {
  await close();
  await server.close();
}
