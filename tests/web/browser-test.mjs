// The browser build in Debian's headless chromium, driven like a phone: real touch events over
// the DevTools protocol, the scene read from the page's dump. Screenshots of the title and the
// game-over popup go to build/web/test-output.
//
// node browser-test.mjs [site folder]   (default: build/web/site)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  Fingers, cats, countWebGLCalls, dump, nodes, openGame, pagePoint, serveSite, shownTexts, sleep,
  startBrowser, waitForFirstFrame, waitForScene,
} from './lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const output = path.join(root, 'build/web/test-output');
fs.mkdirSync(output, { recursive: true });

const CENTRE = { x: 375, y: 667 };
const has = (text) => (scene) => shownTexts(scene).some((t) => t.startsWith(text));
const POPUP_TAKES_PRESSES_MS = 1200;  // the popup's buttons answer 0.85 s after it opens

let failures = 0;
const consoleLines = [];
async function step(name, body) {
  const start = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${Date.now() - start} ms)`);
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error.stack || error}`);
    throw error;
  }
}

async function tapScene(page, fingers, scenePoint) {
  await fingers.tap(await pagePoint(page, scenePoint));
}

function labelPosition(scene, text) {
  const label = nodes(scene).find((n) => n.shown && n.type === 'Label' && n.text === text);
  assert.ok(label, `no label '${text}' on screen`);
  return label.worldPosition;
}

// The popup's texts in drawing order, and its score and high score.
function popupOf(scene) {
  const texts = shownTexts(scene);
  const after = (caption) => {
    const i = texts.indexOf(caption);
    return i >= 0 ? Number(texts[i + 1]) : NaN;
  };
  return { texts, score: after('Score:'), best: after('High Score:') };
}

// From the title, through the level's presentation, to the prompt to hold a finger down.
async function startLevel(page, fingers) {
  await tapScene(page, fingers, CENTRE);
  await waitForScene(page, has('Dodge 2 Cats'), 'the first level presentation');
  await tapScene(page, fingers, CENTRE);
  await waitForScene(page, has('Hold Finger Down'), 'the hold prompt');
}

// Presses on the first cat, where it rests: it catches the finger at once.
async function getCaught(page, fingers) {
  const cat = cats(await dump(page))[0];
  assert.ok(cat, 'no cat in the scene');
  await fingers.press(await pagePoint(page, cat.worldPosition));
  await sleep(200);
  await fingers.lift();
  return waitForScene(page, has('Game Over'), 'the game-over popup');
}

async function waitFor(read, check, what, timeoutMs = 10000) {
  const start = Date.now();
  let value;
  while (Date.now() - start < timeoutMs) {
    value = await read();
    if (check(value)) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(value)}`);
}

const audioState = (page) => () =>
  page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);

// The page's own error box, once it shows.
async function pageError(page) {
  await page.waitForFunction(() => getComputedStyle(document.getElementById('error')).display !== 'none',
    { timeout: 15000 });
  return page.evaluate(() => document.querySelector('#error .why').textContent);
}

const state = (page) => page.evaluate(() => window.zellivanState());

// Another tab in front hides the page, as switching tabs or locking a phone does.
async function hideAndShow(page, whileHidden) {
  const other = await page.browser().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 });
  await whileHidden();
  await other.close();
  await page.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 5000 });
}

// The best score in the settings file as IndexedDB holds it (the store of the folder the page
// mounts: database "/zellivan", object store FILE_DATA, keyed by path).
function storedHighScore(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/zellivan');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA')
        .get('/zellivan/settings.plist');
      get.onsuccess = () => {
        const entry = get.result;
        db.close();
        if (!entry || !entry.contents) return resolve(null);
        const text = new TextDecoder().decode(entry.contents);
        const m = /<key>HighScore_RozeriRura<\/key>\s*<integer>(\d+)<\/integer>/.exec(text);
        resolve(m ? Number(m[1]) : null);
      };
      get.onerror = () => resolve(null);
    };
  }));
}

// A recording of a first start: three seconds of nothing, then one tap on the first How to Play
// page (a version-1 recording: no start state, played in the page's fresh folder).
const frame = 'frame 0.0166666675\n';
fs.writeFileSync(path.join(output, 'one-tap.rec'), 'zellivan-recording 1\ndevice 750 1334\n' +
  frame.repeat(180) + 'down 375 667 0\n' + frame + 'up 375 667 0\n' + frame.repeat(60));

// What the page has drawn and presented, as its frame statistics and WebGL calls say.
async function drawing(page) {
  return page.evaluate(() => {
    const stats = window.zellivanFrameStats(false);
    const calls = window.zellivanGL.calls;
    const presenting = ['drawArrays', 'drawElements', 'blitFramebuffer', 'copyTexSubImage2D', 'clear']
      .reduce((sum, name) => sum + (calls['webgl2.' + name] || 0) + (calls['webgl.' + name] || 0), 0);
    return { frames: stats.frames, drawn: stats.drawn, presenting };
  });
}

const server = await serveSite(site, { extra: { 'one-tap.rec': path.join(output, 'one-tap.rec') } });
const { browser, close } = await startBrowser();
try {
  const page = await openGame(browser, server.url, consoleLines,
    (p) => p.evaluateOnNewDocument(countWebGLCalls));
  const fingers = await Fingers.of(page);

  await step('a fresh profile shows the four How to Play pages, then the title', async () => {
    for (let i = 0; i < 4; i++) {
      await waitForScene(page, has('How to Play'), `How to Play page ${i + 1}`);
      const before = JSON.stringify(shownTexts(await dump(page)));
      await tapScene(page, fingers, CENTRE);
      if (i < 3) {
        await waitForScene(page, (s) => JSON.stringify(shownTexts(s)) !== before, 'the next page');
      }
    }
    await waitForScene(page, has('Tap to Begin'), 'the title');
    await sleep(500);
    await page.screenshot({ path: path.join(output, 'title.png') });
  });

  await step('sound starts on the first tap; M and S switch music and sound effects; Escape does not quit', async () => {
    // Browsers keep audio locked until a gesture and SDL resumes it on the first one; headless
    // chromium counts the page as already used, so only the running sound is checked.
    await waitFor(audioState(page), (s) => s === 'running', 'the audio to run after the taps');
    // Escape, which quits on the desktop, must not stop the page's game.
    await page.keyboard.press('Escape');
    for (const [key, note] of [['m', 'Music off'], ['m', 'Music on'], ['s', 'Sound effects off'],
      ['s', 'Sound effects on']]) {
      await page.keyboard.press(key);
      await waitForScene(page, has(note), `the note '${note}'`, 5000);
    }
  });

  await step('touches start a level, hold and move the finger, and a cat catches it', async () => {
    await startLevel(page, fingers);
    await fingers.press(await pagePoint(page, CENTRE));
    await waitForScene(page, (s) => !has('Hold Finger Down')(s), 'play to start');
    for (let i = 0; i < 10; i++) {
      await fingers.move(await pagePoint(page, { x: 375 + 20 * i, y: 667 }));
      await sleep(30);
    }
    // Standing on the first cat ends it.
    const cat = cats(await dump(page))[0];
    await fingers.move(await pagePoint(page, cat.worldPosition));
    const scene = await waitForScene(page, has('Game Over'), 'the game-over popup');
    await fingers.lift();
    const popup = popupOf(scene);
    console.log('     popup:', JSON.stringify(popup.texts));
    assert.ok(popup.texts.includes('Cats caught your finger'), 'the popup says why');
    assert.ok(popup.score >= 2, `score ${popup.score}`);
    assert.equal(popup.best, popup.score, 'the first game sets the best score');
    await sleep(800);
    await page.screenshot({ path: path.join(output, 'popup.png') });
  });

  await step('the still popup is neither drawn nor presented again; the page draws with WebGL 2 and copies through the driver', async () => {
    // Once the popup has come in and the cats are back on the floor, frames run on and draw
    // nothing: not one WebGL draw, clear or blit over 30 of them.
    const deadline = Date.now() + 20000;
    let still = false;
    while (!still) {
      assert.ok(Date.now() < deadline, 'the popup was drawn on every frame');
      const before = await drawing(page);
      let after = before;
      while (after.frames < before.frames + 30) {
        await sleep(50);
        after = await drawing(page);
      }
      still = after.drawn === before.drawn && after.presenting === before.presenting;
    }
    const gl = await page.evaluate(() => window.zellivanGL);
    assert.ok(gl.asked.includes('webgl2'), `the page asked for ${gl.asked}`);
    assert.ok(gl.calls['webgl2.copyTexSubImage2D'] > 0, 'no copy: the still layer was drawn');
  });

  await step('Play Again starts a new game', async () => {
    await sleep(POPUP_TAKES_PRESSES_MS);
    await tapScene(page, fingers, labelPosition(await dump(page), 'Play Again'));
    await waitForScene(page, has('Dodge 2 Cats'), 'the new game\'s first level');
  });

  await step('hiding the page during play ends the held touch and pauses; showing it resumes',
    async () => {
      await tapScene(page, fingers, CENTRE);
      await waitForScene(page, has('Hold Finger Down'), 'the hold prompt');
      await fingers.press(await pagePoint(page, CENTRE));
      await waitForScene(page, (s) => !has('Hold Finger Down')(s), 'play to start');
      assert.equal((await state(page)).animating, true);
      await hideAndShow(page, async () => {
        await waitFor(() => state(page), (s) => !s.animating, 'the game to pause');
      });
      await waitFor(() => state(page), (s) => s.animating, 'the game to resume');
      // The finger that was down is gone, and with it the game; no cat caught it.
      const scene = await waitForScene(page, has('Game Over'), 'the game-over popup');
      await fingers.lift();
      const popup = popupOf(scene);
      console.log('     popup:', JSON.stringify(popup.texts));
      assert.ok(!popup.texts.includes('Cats caught your finger'));
    });
  await page.close();

  // The computer finger plays one game; it gets past the first level, so beats the default
  // best of 2, which is saved when the popup opens; then its run ends.
  let best = 0;
  const autoplay = await openGame(browser, server.url + '?autoplay=1', consoleLines);
  await step('an autoplayed game prints its line, and its new best is in IndexedDB', async () => {
    const line = await waitFor(async () => consoleLines.find((l) => /^game 1: /.test(l)),
      (l) => l, 'the line of the autoplayed game', 180000);
    console.log('     ' + line);
    const m = /^game 1: level (\d+), score (\d+), \S/.exec(line);
    assert.ok(m, line);
    best = Number(m[2]);
    assert.ok(best > 2, `score ${best}`);
    assert.equal(await waitFor(() => storedHighScore(autoplay), (v) => v === best,
      'the best score in IndexedDB'), best);
  });
  await autoplay.close();

  await step('after a reload the records are back: no How to Play pages, the same best', async () => {
    const again = await openGame(browser, server.url, consoleLines);
    const touch = await Fingers.of(again);
    await waitForScene(again, has('Tap to Begin'), 'the title');
    assert.ok(!shownTexts(await dump(again)).includes('How to Play'));
    await startLevel(again, touch);
    const popup = popupOf(await getCaught(again, touch));
    assert.equal(popup.best, best, 'the best score from before the reload');
  });

  await step('a recording beside the page is played back (?replay=NAME.rec)', async () => {
    const context = await browser.createBrowserContext();
    const replay = await openGame(context, server.url + '?replay=one-tap.rec&mute', consoleLines);
    await waitFor(() => replay.evaluate(() => !!Module.zellivanRunOver), (over) => over,
      'the replay to end', 30000);
    const texts = shownTexts(await dump(replay));
    assert.ok(texts.includes('Step Two: Cats chase finger'), JSON.stringify(texts));
    assert.ok(!texts.some((t) => t.startsWith('Step One')), JSON.stringify(texts));
    await context.close();
  });

  await step('a browser with WebGL 1 only: the page plays, its still layer copied by copyTexSubImage2D', async () => {
    const context = await browser.createBrowserContext();
    // Every frame drawn: a still page would otherwise draw nothing, copies included.
    const webgl1 = await openGame(context, server.url + '?mute&draw-every-frame', consoleLines, async (p) => {
      await p.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
      });
      await p.evaluateOnNewDocument(countWebGLCalls);
    });
    await waitForScene(webgl1, has('How to Play'), 'the first How to Play page');
    await waitFor(() => webgl1.evaluate(() => window.zellivanGL.calls['webgl.copyTexSubImage2D'] || 0),
      (n) => n > 0, 'a copy of the still layer', 20000);
    const gl = await webgl1.evaluate(() => window.zellivanGL);
    assert.ok(!Object.keys(gl.calls).some((name) => name.startsWith('webgl2.')), 'WebGL 2 was used');
    await context.close();
  });

  await step('the page says so when a file fails to load or WebGL is missing', async () => {
    const broken = await serveSite(site, { missing: ['zellivan.data'] });
    try {
      const context = await browser.createBrowserContext();
      const noData = await context.newPage();
      await noData.goto(broken.url);
      const why = await pageError(noData);
      console.log('     no data file: ' + why);
      assert.match(why, /failed to load.*zellivan\.data/);
      const noGL = await context.newPage();
      await noGL.evaluateOnNewDocument(() => {
        HTMLCanvasElement.prototype.getContext = () => null;
      });
      await noGL.goto(broken.url);
      const whyGL = await pageError(noGL);
      console.log('     no WebGL: ' + whyGL);
      assert.match(whyGL, /WebGL/);
      await context.close();
    } finally {
      await broken.close();
    }
  });
} finally {
  await close();
  await server.close();
  fs.writeFileSync(path.join(output, 'console.txt'), consoleLines.join('\n') + '\n');
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
