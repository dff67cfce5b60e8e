// What the browser test and the browser benchmark share: a static server for the built site,
// Debian's chromium started clean, touches sent over the DevTools protocol, and the scene read
// from the page's dump.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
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
// A phone held upright.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

// Serves the folder on 127.0.0.1 at a free port (or the port given, to serve again where a
// page was served before); counts the bytes of each file it sends, by name within the site.
// Files named in `missing` answer 404, as on a host where they failed to upload; those named in
// `held` are answered only once release() is called, as over a slow network; `extra` maps more
// addresses ("/bug.rec") to their text.
export async function serveSite(root, { missing = [], port = 0, held = [], extra = {} } = {}) {
  const sent = new Map();
  let waiting = held.length ? [] : null;
  const release = () => {
    const answers = waiting || [];
    waiting = null;
    answers.forEach((answer) => answer());
  };
  const answer = (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (Object.hasOwn(extra, name)) {
      sent.set(path.basename(name), (sent.get(path.basename(name)) || 0) + extra[name].length);
      response.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
      response.end(extra[name]);
      return;
    }
    const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error || missing.includes(path.basename(file))) {
        response.writeHead(404).end();
        return;
      }
      const name = path.relative(root, file).split(path.sep).join('/');
      sent.set(name, (sent.get(name) || 0) + bytes.length);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': bytes.length,
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  };
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname);
    if (waiting && held.includes(name)) {
      waiting.push(() => answer(request, response));
      return;
    }
    answer(request, response);
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    sent,
    release,
    // Stopped for good: open connections too, as when a phone loses its network.
    close: () => new Promise((resolve) => {
      release();
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// ./play --web's own server (scripts/serve-site) on a free port of 127.0.0.1, sending the
// compressed copies scripts/build-web made.
export async function serveLikePlayWeb(site, compressed) {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
  const child = spawn('python3', ['-B', path.join(root, 'scripts/serve-site'), '--port', '0',
    site, compressed], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (m) resolve(m[0]);
    });
    child.on('exit', (code) => reject(new Error(`serve-site exited with ${code}: ${text}`)));
  });
  return {
    url,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.on('exit', resolve);
      child.kill('SIGTERM');
    }),
  };
}

// Headless chromium with its software GL and a fresh, empty profile (removed by close()).
// blockStorage: the profile refuses every site its storage, as a browser set to block cookies
// and site data does.
export async function startBrowser({ blockStorage = false } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zellivan-chromium-'));
  if (blockStorage) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
      profile: { default_content_setting_values: { cookies: 2 } },
    }));
  }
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

// Opens the site in a phone-sized page with touch (in a window of its own with newWindow,
// so that it and the page before are both shown); resolves once the first frame is drawn.
// beforeLoad(page) runs before the page's first script.
export async function openGame(browser, url, consoleLines = [],
  { viewport = PHONE, newWindow = false, beforeLoad = null } = {}) {
  const page = await browser.newPage(newWindow ? { type: 'window' } : undefined);
  page.on('console', (message) => consoleLines.push(message.text()));
  page.on('pageerror', (error) => consoleLines.push('page error: ' + error.message));
  await page.setViewport(viewport);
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

// Polls read() until check(value) holds; returns that value.
export async function waitFor(read, check, what, timeoutMs = 10000) {
  const start = Date.now();
  let value;
  while (Date.now() - start < timeoutMs) {
    value = await read();
    if (check(value)) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(value)}`);
}

// The records as IndexedDB holds them for the page's origin (database "/zellivan", object store
// FILE_DATA, the settings file keyed by its path): the best score, the music and sound-effect
// switches (true = off) and whether the How to Play pages were seen; null when nothing is kept.
export function storedRecords(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/zellivan');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        return resolve(null);
      }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/zellivan/settings.plist');
      get.onsuccess = () => {
        const entry = get.result;
        db.close();
        if (!entry || !entry.contents) return resolve(null);
        const text = new TextDecoder().decode(entry.contents);
        const integer = (key) => {
          const m = new RegExp(`<key>${key}</key>\\s*<integer>(-?\\d+)</integer>`).exec(text);
          return m ? Number(m[1]) : null;
        };
        const flag = (key) => {
          const m = new RegExp(`<key>${key}</key>\\s*<(true|false)/>`).exec(text);
          return m ? m[1] === 'true' : null;
        };
        resolve({ best: integer('HighScore_RozeriRura'), musicOff: flag('saveMusicKey'),
          soundOff: flag('saveSFXKey'), firstBootSeen: flag('firstBootKey') });
      };
      get.onerror = () => resolve(null);
    };
  }));
}

// The game's screen in pixels, as the page started it.
export function deviceOf(page) {
  return page.evaluate(() => window.zellivanPage.device);
}

// A point of the game's screen given as fractions of its width and height (from bottom-left).
export async function sceneAt(page, fx, fy) {
  const device = await deviceOf(page);
  return { x: fx * device.width, y: fy * device.height };
}

// The desktop build beside the browser's (ZELLIVAN_DESKTOP names another), run headless.
export const DESKTOP = process.env.ZELLIVAN_DESKTOP ||
  path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../build/default/app/zellivan');
export function runDesktop(args) {
  const result = spawnSync(DESKTOP, ['--headless', ...args], {
    encoding: 'utf8', timeout: 300000,
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
  });
  if (result.error) throw new Error(`${DESKTOP}: ${result.error.message}`);
  return { code: result.status, out: result.stdout, err: result.stderr };
}

// Waits for the page's run to end (an autoplay's last game, a replay's verdict): its exit code.
// (Asked from here: one call that waits minutes would outlast the protocol's own timeout.)
export function runEnd(page, timeoutMs) {
  return waitFor(() => page.evaluate(() => window.zellivanExitCode), (code) => code !== undefined,
    'the end of the run', timeoutMs);
}


// Scene coordinates (origin bottom-left, y up) -> the page's CSS pixels on the canvas, where
// the game is drawn as large as it fits, centred.
export async function pagePoint(page, scenePoint) {
  const { rect, device } = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {
      rect: { left: r.left, top: r.top, width: r.width, height: r.height },
      device: window.zellivanPage.device,
    };
  });
  const scale = Math.min(rect.width / device.width, rect.height / device.height);
  const left = rect.left + (rect.width - device.width * scale) / 2;
  const top = rect.top + (rect.height - device.height * scale) / 2;
  return { x: left + scenePoint.x * scale, y: top + (device.height - scenePoint.y) * scale };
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

// A PNG as chromium's screenshots write it (8 bits, RGB or RGBA, not interlaced): its size and
// its pixels, `channels` bytes each, row after row.
export function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) {
        throw new Error(`unexpected PNG: depth ${depth}, colour type ${colour}, interlace ${interlace}`);
      }
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 255;
    }
  }
  return { width, height, channels, pixels };
}

// The black bars along the edges of a screenshot: whole rows and columns where every pixel is
// black (what the page and the game's letterbox show where the game does not draw), and the
// fraction of the picture the game covers.
export function blackBars(png) {
  const { width, height, channels, pixels } = decodePng(png);
  const black = (x, y) => {
    const i = (y * width + x) * channels;
    return pixels[i] <= 2 && pixels[i + 1] <= 2 && pixels[i + 2] <= 2;
  };
  const rowBlack = (y, x0, x1) => { for (let x = x0; x < x1; x++) if (!black(x, y)) return false; return true; };
  const columnBlack = (x, y0, y1) => { for (let y = y0; y < y1; y++) if (!black(x, y)) return false; return true; };
  let top = 0, bottom = 0, left = 0, right = 0;
  while (top < height && rowBlack(top, 0, width)) top++;
  while (bottom < height - top && rowBlack(height - 1 - bottom, 0, width)) bottom++;
  while (left < width && columnBlack(left, top, height - bottom)) left++;
  while (right < width - left && columnBlack(width - 1 - right, top, height - bottom)) right++;
  const used = ((width - left - right) * (height - top - bottom)) / (width * height);
  return { width, height, top, bottom, left, right, used: Math.max(0, used) };
}
