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
  Fingers, cats, dump, nodes, openGame, pagePoint, sceneAt, serveSite, shownTexts, sleep, startBrowser,
  storedRecords, waitFor, waitForFirstFrame, waitForScene,
} from './lib.mjs';
import { run as drawingTests } from './drawing-test.mjs';
import { run as loadingTests } from './loading-test.mjs';
import { run as offlineTests } from './offline-test.mjs';
import { run as replayTests } from './replay-test.mjs';
import { getCaught, has, popupOf, startLevel, tapScene, throughHowToPlay } from './play.mjs';
import { run as screenTests } from './screen-test.mjs';
import { run as storageTests } from './storage-test.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const output = path.join(root, 'build/web/test-output');
fs.mkdirSync(output, { recursive: true });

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

function labelPosition(scene, text) {
  const label = nodes(scene).find((n) => n.shown && n.type === 'Label' && n.text === text);
  assert.ok(label, `no label '${text}' on screen`);
  return label.worldPosition;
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

async function gameTests({ browser, server }) {
  // Tab B: it never hears of another tab's saves (as in a browser without BroadcastChannel, or
  // before the message comes), so what it holds of the records goes stale; and it has no Web
  // Locks, as some browsers do not, so its saves rely on IndexedDB's own transaction alone.
  const page = await openGame(browser, server.url, consoleLines, {
    beforeLoad: (p) => p.evaluateOnNewDocument(() => {
      delete window.BroadcastChannel;
      Object.defineProperty(navigator, 'locks', { value: undefined });
      window.zellivanShown = 0;
      document.addEventListener('visibilitychange', () => window.zellivanShown++);
    }),
  });
  const fingers = await Fingers.of(page);

  await step('a fresh profile shows the four How to Play pages, then the title', async () => {
    await throughHowToPlay(page, fingers);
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
    await fingers.press(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
    await waitForScene(page, (s) => !has('Hold Finger Down')(s), 'play to start');
    for (let i = 0; i < 10; i++) {
      await fingers.move(await pagePoint(page, await sceneAt(page, 0.5 + 0.027 * i, 0.5)));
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

  await step('Play Again starts a new game', async () => {
    await sleep(POPUP_TAKES_PRESSES_MS);
    await tapScene(page, fingers, labelPosition(await dump(page), 'Play Again'));
    await waitForScene(page, has('Dodge 2 Cats'), 'the new game\'s first level');
  });

  await step('hiding the page during play ends the held touch and pauses; showing it resumes',
    async () => {
      await tapScene(page, fingers, await sceneAt(page, 0.5, 0.5));
      await waitForScene(page, has('Hold Finger Down'), 'the hold prompt');
      await fingers.press(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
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

  // Tab B (the page above) stays open and shown while tab A, opened after it in a window of its
  // own, plays. The computer finger plays one game; it gets past the first level, so beats the
  // default best of 2, which is saved when the popup opens; then its run ends.
  let best = 0;
  const shownBefore = await page.evaluate(() => window.zellivanShown);
  const autoplay = await openGame(browser, server.url + '?autoplay=1', consoleLines, { newWindow: true });
  await step('an autoplayed game prints its line, and its new best is in IndexedDB', async () => {
    const line = await waitFor(async () => consoleLines.find((l) => /^game 1: /.test(l)),
      (l) => l, 'the line of the autoplayed game', 180000);
    console.log('     ' + line);
    const m = /^game 1: level (\d+), score (\d+), \S/.exec(line);
    assert.ok(m, line);
    best = Number(m[2]);
    assert.ok(best > 2, `score ${best}`);
    assert.equal(await waitFor(() => storedRecords(autoplay), (r) => r.best === best,
      'the best score in IndexedDB').then((r) => r.best), best);
  });
  await autoplay.close();

  await step('tab B, open from before, switches the music off and keeps tab A\'s best score', async () => {
    assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
    assert.equal(await page.evaluate(() => window.zellivanShown), shownBefore,
      'tab B was never hidden, so never read the records again');
    const saved = (await page.evaluate(() => window.zellivanRecords())).stored;
    await page.keyboard.press('m');
    await waitForScene(page, has('Music off'), 'the note \'Music off\'', 5000);
    await waitFor(() => page.evaluate(() => window.zellivanRecords()), (r) => r.stored > saved,
      'tab B\'s save');
    const records = await storedRecords(page);
    assert.equal(records.best, best, 'tab B\'s save left tab A\'s best score');
    assert.equal(records.musicOff, true);
  });
  await page.close();

  await step('a new tab shows tab A\'s best and tab B\'s music; no How to Play pages', async () => {
    const again = await openGame(browser, server.url, consoleLines);
    const touch = await Fingers.of(again);
    await waitForScene(again, has('Tap to Begin'), 'the title');
    assert.ok(!shownTexts(await dump(again)).includes('How to Play'));
    // M switches the music back on: it was off.
    await again.keyboard.press('m');
    await waitForScene(again, has('Music on'), 'the note \'Music on\'', 5000);
    await startLevel(again, touch);
    const popup = popupOf(await getCaught(again, touch));
    assert.equal(popup.best, best, 'the best score from before the reload');
    await again.close();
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
}

// Each group on its own browser profile; ZELLIVAN_WEB_TESTS=screen,offline runs only those.
const groups = {
  game: gameTests, screen: screenTests, offline: offlineTests, storage: storageTests,
  loading: loadingTests, replay: replayTests, drawing: drawingTests,
};
const chosen = (process.env.ZELLIVAN_WEB_TESTS || Object.keys(groups).join(',')).split(',');
const server = await serveSite(site);
try {
  for (const name of chosen) {
    const { browser, close } = await startBrowser();
    try {
      await groups[name]({ step, browser, server, site, output, consoleLines });
    } catch {
      // Reported by its step; the next group runs.
    } finally {
      await close();
    }
  }
} finally {
  await server.close();
  fs.writeFileSync(path.join(output, 'console.txt'), consoleLines.join('\n') + '\n');
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
