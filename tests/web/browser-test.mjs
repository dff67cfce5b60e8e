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
  Fingers, cats, dump, nodes, openGame, pagePoint, serveSite, shownTexts, sleep, startBrowser,
  waitForFirstFrame, waitForScene,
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

const server = await serveSite(site);
const { browser, close } = await startBrowser();
try {
  const page = await openGame(browser, server.url, consoleLines);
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
} finally {
  await close();
  await server.close();
  fs.writeFileSync(path.join(output, 'console.txt'), consoleLines.join('\n') + '\n');
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
