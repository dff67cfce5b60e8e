// LoadBench: what a phone on a slow network meets when it opens the browser version, before and
// after in one run, in Debian's headless chromium. It measures; it never fails on a figure.
//   - bytes over the wire (DevTools' encoded lengths: headers and bodies as sent), up to the
//     first drawn frame and in all;
//   - page load to the first drawn frame with the network emulated at 1.6 Mbps down, 150 ms
//     (Network.emulateNetworkConditions): a first visit in a fresh profile (goal: 8 s), then a
//     second visit in the same profile (goal: 1.5 s), from the service worker's cache when the
//     site installs one (the line says whether it did);
//   - logic + drawing per frame during autoplayed play, each site's wasm at its own build.
// Before: another build's site (bench/web/load builds main's) served as its own ./play --web
// served it (python3 -m http.server), and through a host that gzips; after: this tree's site
// through ./play --web's server (scripts/serve-site, with scripts/compress-site's copies).
//
//   node bench/web/LoadBench.mjs --before SITE [--after SITE] [--compressed DIR] [--runs N]
//                                [--play-seconds N]        (bench/web/load builds both first)
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveLikePlayWeb, sleep, startBrowser } from '../../tests/web/lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const before = option('--before', null);
const after = path.resolve(option('--after', path.join(root, 'build/web/site')));
const compressed = path.resolve(option('--compressed', path.join(root, 'build/web/compressed')));
const runs = Number(option('--runs', 3));
const playSeconds = Number(option('--play-seconds', 20));
if (!before) {
  console.error('usage: node bench/web/LoadBench.mjs --before SITE [--after SITE] [--runs N]');
  process.exit(2);
}

// A phone on a slow mobile network.
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };
const FIRST_VISIT_GOAL_S = 8;
const SECOND_VISIT_GOAL_S = 1.5;
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const seconds = (s) => `${s.toFixed(2)} s`;

// python3 -m http.server, as the site's own ./play --web ran it before it compressed.
async function servePlain(site) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory',
    site, '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /port (\d+)/.exec(text);
      if (m) resolve(`http://127.0.0.1:${m[1]}/`);
    });
    child.on('exit', (code) => reject(new Error(`http.server exited with ${code}`)));
  });
  return { url, close: () => new Promise((done) => { child.on('exit', done); child.kill('SIGTERM'); }) };
}

// The bytes of every request the page makes, as they come off the wire.
function recordTransfers(cdp) {
  const requests = new Map();
  cdp.on('Network.requestWillBeSent', (e) => {
    requests.set(e.requestId, { url: e.request.url, done: false, bytes: 0, at: null });
  });
  cdp.on('Network.responseReceived', (e) => {
    const r = requests.get(e.requestId);
    if (r) r.fromWorker = e.response.fromServiceWorker;
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = requests.get(e.requestId);
    if (r) Object.assign(r, { done: true, bytes: e.encodedDataLength, at: Date.now() });
  });
  cdp.on('Network.loadingFailed', (e) => {
    const r = requests.get(e.requestId);
    if (r) Object.assign(r, { done: true, at: Date.now() });
  });
  return requests;
}

async function untilQuiet(requests, timeoutMs = 180000) {
  const start = Date.now();
  let quietSince = Date.now();
  while (Date.now() - start < timeoutMs) {
    if ([...requests.values()].some((r) => !r.done)) quietSince = Date.now();
    else if (Date.now() - quietSince > 1000) return;
    await sleep(100);
  }
}

async function visit(page, url, requests) {
  requests.clear();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
    { timeout: 180000, polling: 50 });
  const firstFrameS = (await page.evaluate(() => window.zellivanPage.firstFrameAt)) / 1000;
  const atFirstFrame = Date.now();
  const bytesToFirstFrame = [...requests.values()]
    .filter((r) => r.done && r.at <= atFirstFrame).reduce((sum, r) => sum + r.bytes, 0);
  await untilQuiet(requests);
  const bytes = [...requests.values()].reduce((sum, r) => sum + r.bytes, 0);
  const fromWorker = [...requests.values()].some((r) => r.fromWorker);
  return { firstFrameS, bytesToFirstFrame, bytes, fromWorker };
}

// A first visit in a fresh profile, then a second once any service worker is ready.
async function visits(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  const requests = recordTransfers(cdp);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SLOW);
  const first = await visit(page, url + '?mute', requests);
  const worker = await page.evaluate(() => Promise.race([
    navigator.serviceWorker
      ? navigator.serviceWorker.getRegistration().then((r) => (r ? navigator.serviceWorker.ready.then(() => true) : false))
      : Promise.resolve(false),
    new Promise((resolve) => setTimeout(() => resolve(false), 60000)),
  ]));
  const second = await visit(page, url + '?mute', requests);
  await context.close();
  return { first, second, worker };
}

async function frameCost(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(url + '?autoplay&mute');
  await page.waitForFunction(() => window.zellivanPage.firstFrameAt, { timeout: 60000 });
  await sleep(3000);
  await page.evaluate(() => window.zellivanFrameStats(true));
  await sleep(playSeconds * 1000);
  const stats = await page.evaluate(() => window.zellivanFrameStats(true));
  await context.close();
  return stats;
}

const hosts = [
  { name: 'before, its ./play --web', start: () => servePlain(path.resolve(before)) },
  { name: 'before, a gzip host', start: () => serveLikePlayWeb(path.resolve(before), '') },
  { name: 'after, ./play --web', start: () => serveLikePlayWeb(after, compressed) },
];
const { browser, close } = await startBrowser();
const results = hosts.map(() => []);
const frames = { before: [], after: [] };
try {
  for (let run = 0; run < runs; run++) {
    // Paired: each run visits every host, in turns that alternate.
    const order = run % 2 ? [...hosts.keys()].reverse() : [...hosts.keys()];
    for (const i of order) {
      const server = await hosts[i].start();
      try {
        results[i].push(await visits(browser, server.url));
        if (i !== 1) frames[i === 0 ? 'before' : 'after'].push(await frameCost(browser, server.url));
      } finally {
        await server.close();
      }
    }
  }
} finally {
  await close();
}

console.log(`Network: ${SLOW.downloadThroughput * 8 / 1e6} Mbps down, ${SLOW.latency} ms; ` +
  `${runs} runs each, medians; phone ${PHONE.width} x ${PHONE.height} @${PHONE.deviceScaleFactor}`);
for (const [i, host] of hosts.entries()) {
  const r = results[i];
  const m = (pick) => median(r.map(pick));
  const worker = r.some((x) => x.worker);
  console.log(`${host.name}:`);
  console.log(`  bytes over the wire: ${mb(m((x) => x.first.bytesToFirstFrame))} to the first frame, ` +
    `${mb(m((x) => x.first.bytes))} in all`);
  console.log(`  first visit, load to first frame:  ${seconds(m((x) => x.first.firstFrameS))} ` +
    `(${r.map((x) => x.first.firstFrameS.toFixed(2)).join(', ')}; goal ${FIRST_VISIT_GOAL_S} s ` +
    `${m((x) => x.first.firstFrameS) <= FIRST_VISIT_GOAL_S ? 'met' : 'MISSED'})`);
  console.log(`  second visit, load to first frame: ${seconds(m((x) => x.second.firstFrameS))} ` +
    `(${r.map((x) => x.second.firstFrameS.toFixed(2)).join(', ')}; ${mb(m((x) => x.second.bytes))} ` +
    `over the wire; ${worker ? 'from the service worker' : 'no service worker: the browser\'s cache'}; ` +
    `goal ${SECOND_VISIT_GOAL_S} s ${m((x) => x.second.firstFrameS) <= SECOND_VISIT_GOAL_S ? 'met' : 'MISSED'})`);
}
console.log(`logic + drawing per frame, autoplayed, ${playSeconds} s a run (mean / busiest, ms):`);
for (const side of ['before', 'after']) {
  const f = frames[side];
  console.log(`  ${side.padEnd(6)} ${median(f.map((s) => s.meanMs)).toFixed(2)} / ` +
    `${median(f.map((s) => s.maxMs)).toFixed(2)}  (means ${f.map((s) => s.meanMs.toFixed(2)).join(', ')})`);
}
