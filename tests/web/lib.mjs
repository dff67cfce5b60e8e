// What the browser test and the browser benchmark share: a static server for the built site,
// Debian's chromium started clean, touches sent over the DevTools protocol, and the scene read
// from the page's dump.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// A browser installed elsewhere is found on PATH, or named by ZELLIVAN_CHROMIUM.
function findChromium() {
  if (process.env.ZELLIVAN_CHROMIUM) return process.env.ZELLIVAN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return '/usr/bin/chromium';
}
export const CHROMIUM = findChromium();
export const DEVICE = { width: 750, height: 1334 };
// A phone held upright.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// Serves the folder on 127.0.0.1 at a free port; counts the bytes of each file it sends.
// Files named in `missing` answer 404, as on a host where they failed to upload; `extra` adds
// files beside the site's ({ 'game.rec': '/path/to/it' }).
export async function serveSite(root, { missing = [], extra = {} } = {}) {
  const sent = new Map();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const added = Object.hasOwn(extra, name.slice(1)) ? extra[name.slice(1)] : null;
    const file = added || path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    if (!added && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error || missing.includes(path.basename(file))) {
        response.writeHead(404).end();
        return;
      }
      sent.set(path.basename(file), (sent.get(path.basename(file)) || 0) + bytes.length);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': bytes.length,
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Headless chromium with its software GL and a fresh, empty profile (removed by close()).
export async function startBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zellivan-chromium-'));
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic',
    // As a phone's browser does: no sound before the first gesture.
    '--autoplay-policy=user-gesture-required',
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: profile, args,
    pipe: true, protocolTimeout: 60000,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the site in a phone-sized page with touch; resolves once the first frame is drawn.
// `beforeLoad(page)` runs first (to install something before the page's scripts run).
export async function openGame(browser, url, consoleLines = [], beforeLoad = null) {
  const page = await browser.newPage();
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => consoleLines.push('page error: ' + error.message));
  await page.setViewport(PHONE);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  await waitForFirstFrame(page);
  return page;
}

export async function waitForFirstFrame(page) {
  await page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
    { timeout: 30000, polling: 50 });
}

export async function dump(page) {
  return JSON.parse(await page.evaluate(() => window.zellivanDump()));
}

// Every node, with whether it and all its parents are visible.
export function nodes(root) {
  const all = [];
  (function walk(node, visible) {
    const shown = visible && node.visible !== false;
    all.push({ ...node, shown });
    for (const child of node.children || []) walk(child, shown);
  })(root, true);
  return all;
}

export function shownTexts(root) {
  return nodes(root).filter((n) => n.shown && n.type === 'Label' && n.text).map((n) => n.text);
}

export function cats(root) {
  return nodes(root).filter((n) => n.type === 'HunterBot');
}

// Polls the dump until check(root) holds; returns that scene.
export async function waitForScene(page, check, what, timeoutMs = 20000) {
  const start = Date.now();
  let root = null;
  while (Date.now() - start < timeoutMs) {
    root = await dump(page);
    if (check(root)) return root;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; shown: ${JSON.stringify(root && shownTexts(root))}`);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Scene coordinates (origin bottom-left, y up) -> the page's CSS pixels on the canvas.
export async function pagePoint(page, scenePoint) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return {
    x: rect.left + (scenePoint.x / DEVICE.width) * rect.width,
    y: rect.top + (1 - scenePoint.y / DEVICE.height) * rect.height,
  };
}

// Real touch events, as a phone's touch screen sends them.
export class Fingers {
  constructor(client) {
    this.client = client;
    this.down = new Map();
  }
  static async of(page) {
    return new Fingers(await page.createCDPSession());
  }
  // Each event carries the fingers still down; an end carries none (the protocol's rule).
  async send(type) {
    const touchPoints = type === 'touchEnd' ? []
      : [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await this.client.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(point, id = 0) {
    this.down.set(id, point);
    await this.send('touchStart');
  }
  async move(point, id = 0) {
    this.down.set(id, point);
    await this.send('touchMove');
  }
  async lift() {
    this.down.clear();
    await this.send('touchEnd');
  }
  async tap(point) {
    await this.press(point);
    await sleep(60);
    await this.lift();
  }
}

// Counts every WebGL call (window.zellivanGL.calls, by "webgl2.name" or "webgl.name") and notes
// which contexts the page asked for (window.zellivanGL.asked). For page.evaluateOnNewDocument:
// it must be in place before the page's own scripts run.
export function countWebGLCalls() {
  window.zellivanGL = { asked: [], calls: {} };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    if (/webgl/.test(type)) window.zellivanGL.asked.push(type);
    return getContext.call(this, type, ...rest);
  };
  for (const [label, kind] of [['webgl2', window.WebGL2RenderingContext],
    ['webgl', window.WebGLRenderingContext]]) {
    if (!kind) continue;
    for (const name of Object.getOwnPropertyNames(kind.prototype)) {
      const descriptor = Object.getOwnPropertyDescriptor(kind.prototype, name);
      if (!descriptor || typeof descriptor.value !== 'function' || name === 'constructor') continue;
      const original = descriptor.value;
      kind.prototype[name] = function (...args) {
        const key = `${label}.${name}`;
        window.zellivanGL.calls[key] = (window.zellivanGL.calls[key] || 0) + 1;
        return original.apply(this, args);
      };
    }
  }
}
