// The game's own flows, as a player taps through them: the How to Play pages, a level started,
// a finger caught at once, the popup read.
import assert from 'node:assert/strict';
import { cats, dump, pagePoint, sceneAt, shownTexts, sleep, waitForScene } from './lib.mjs';

export const has = (text) => (scene) => shownTexts(scene).some((t) => t.startsWith(text));

export async function tapScene(page, fingers, scenePoint) {
  await fingers.tap(await pagePoint(page, scenePoint));
}

// A fresh profile's four How to Play pages, tapped through to the title.
export async function throughHowToPlay(page, fingers, atEachPage = async () => {}) {
  for (let i = 0; i < 4; i++) {
    await waitForScene(page, has('How to Play'), `How to Play page ${i + 1}`);
    await atEachPage(i);
    const before = JSON.stringify(shownTexts(await dump(page)));
    await tapScene(page, fingers, await sceneAt(page, 0.5, 0.5));
    if (i < 3) {
      await waitForScene(page, (s) => JSON.stringify(shownTexts(s)) !== before, 'the next page');
    }
  }
  await waitForScene(page, has('Tap to Begin'), 'the title');
}

// The popup's texts in drawing order, and its score and high score.
export function popupOf(scene) {
  const texts = shownTexts(scene);
  const after = (caption) => {
    const i = texts.indexOf(caption);
    return i >= 0 ? Number(texts[i + 1]) : NaN;
  };
  return { texts, score: after('Score:'), best: after('High Score:') };
}

// From the title, through the level's presentation, to the prompt to hold a finger down.
export async function startLevel(page, fingers) {
  await tapScene(page, fingers, await sceneAt(page, 0.5, 0.5));
  await waitForScene(page, has('Dodge 2 Cats'), 'the first level presentation');
  await tapScene(page, fingers, await sceneAt(page, 0.5, 0.5));
  await waitForScene(page, has('Hold Finger Down'), 'the hold prompt');
}

// Presses on the first cat, where it rests: it catches the finger at once.
export async function getCaught(page, fingers) {
  const cat = cats(await dump(page))[0];
  assert.ok(cat, 'no cat in the scene');
  await fingers.press(await pagePoint(page, cat.worldPosition));
  await sleep(200);
  await fingers.lift();
  return waitForScene(page, has('Game Over'), 'the game-over popup');
}
