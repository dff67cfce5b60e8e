// The phone's whole screen: the game starts at the canvas's size in device pixels, the canvas
// covers the viewport (less a notch's safe area), a wide viewport gets an upright game as tall
// as it, and a rotation during play keeps the running game's shape under the held finger.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  Fingers, blackBars, dump, openGame, pagePoint, sceneAt, shownTexts, sleep, waitForScene,
} from './lib.mjs';

// Phones held upright, with touch.
export const PHONES = [
  { name: '390x844@3', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: '412x915@2.625', width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
];

const has = (text) => (scene) => shownTexts(scene).some((t) => t.startsWith(text));

// What the page and the game say of the screen: the canvas's box in CSS pixels, its backing
// store, and the game's screen, in device pixels.
export function screenOf(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return {
      box: { left: r.left, top: r.top, width: r.width, height: r.height },
      backing: { width: canvas.width, height: canvas.height },
      game: window.zellivanState().screen,
      viewport: { width: window.innerWidth, height: window.innerHeight },
      ratio: window.devicePixelRatio,
    };
  });
}

// Within a device pixel: CSS sizes times a fractional ratio are cut to whole pixels.
function assertDevicePixels(actual, cssWidth, cssHeight, ratio, what) {
  assert.ok(Math.abs(actual.width - cssWidth * ratio) < 1 && Math.abs(actual.height - cssHeight * ratio) < 1,
    `${what} ${actual.width} x ${actual.height}, not ${cssWidth} x ${cssHeight} at ${ratio}`);
}

export async function run({ step, browser, server, output, consoleLines }) {
  for (const phone of PHONES) {
    await step(`at ${phone.name} the game fills the screen at its device pixels, with no black bars`, async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(context, server.url + '?mute', consoleLines, { viewport: phone });
      await waitForScene(page, has('How to Play'), 'the first page');
      await sleep(300);
      const screen = await screenOf(page);
      assert.deepEqual(screen.box, { left: 0, top: 0, width: phone.width, height: phone.height },
        'the canvas covers the viewport');
      assertDevicePixels(screen.backing, phone.width, phone.height, phone.deviceScaleFactor, 'backing store');
      assertDevicePixels(screen.game, phone.width, phone.height, phone.deviceScaleFactor, 'game screen');
      assert.deepEqual(screen.game, screen.backing, 'one game pixel per canvas pixel');
      const shot = await page.screenshot({ path: path.join(output, `screen-${phone.name}.png`) });
      const bars = blackBars(shot);
      assert.equal(bars.width, Math.round(phone.width * phone.deviceScaleFactor));
      assert.deepEqual([bars.top, bars.bottom, bars.left, bars.right], [0, 0, 0, 0],
        `black bars: ${JSON.stringify(bars)}`);
      await context.close();
    });
  }

  await step('a wide viewport gets an upright game as tall as it, centred', async () => {
    const context = await browser.createBrowserContext();
    const wide = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    const page = await openGame(context, server.url + '?mute', consoleLines, { viewport: wide });
    const screen = await screenOf(page);
    assert.equal(screen.box.height, 390);
    assert.equal(screen.box.width, Math.round((390 * 750) / 1334));
    assert.ok(Math.abs(screen.box.left + screen.box.width / 2 - 422) <= 1, 'centred');
    assertDevicePixels(screen.game, screen.box.width, screen.box.height, 2, 'game screen');
    await page.screenshot({ path: path.join(output, 'screen-844x390@2.png') });
    await context.close();
  });

  await step('the notch\'s safe area is left out', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(PHONES[0]);
    const client = await page.createCDPSession();
    await client.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
    await page.goto(server.url + '?mute');
    await page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
      { timeout: 30000, polling: 50 });
    const screen = await screenOf(page);
    assert.deepEqual(screen.box, { left: 0, top: 47, width: 390, height: 844 - 47 - 34 });
    assertDevicePixels(screen.game, 390, 844 - 47 - 34, 3, 'game screen');
    await context.close();
  });

  // The game keeps its shape when the phone turns under a held finger: it goes on with the
  // finger down, fitted to the new viewport, and the next start takes the new shape.
  await step('turning the phone during play keeps the game and the held finger', async () => {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, server.url + '?mute', consoleLines, { viewport: PHONES[0] });
    const fingers = await Fingers.of(page);
    for (let i = 0; i < 4; i++) {
      const before = JSON.stringify(shownTexts(await dump(page)));
      await fingers.tap(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
      await waitForScene(page, (s) => JSON.stringify(shownTexts(s)) !== before, 'the next page');
    }
    await waitForScene(page, has('Tap to Begin'), 'the title');
    await fingers.tap(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
    await waitForScene(page, has('Dodge 2 Cats'), 'the level presentation');
    await fingers.tap(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
    await waitForScene(page, has('Hold Finger Down'), 'the hold prompt');
    // Held away from the floor, where the cats rest.
    await fingers.press(await pagePoint(page, await sceneAt(page, 0.5, 0.6)));
    await waitForScene(page, (s) => !has('Hold Finger Down')(s), 'play to start');
    const upright = await screenOf(page);

    await page.setViewport({ ...PHONES[0], width: 844, height: 390 });
    await page.waitForFunction(() => window.innerWidth === 844, { timeout: 5000 });
    await sleep(300);
    const turned = await screenOf(page);
    assert.deepEqual(turned.game, upright.game, 'the running game keeps its screen');
    assert.equal(turned.box.height, 390, 'fitted to the new viewport');
    assert.ok(Math.abs(turned.box.width / turned.box.height - upright.game.width / upright.game.height) < 0.01,
      `the game's shape: ${JSON.stringify(turned)}`);
    assertDevicePixels(turned.backing, turned.box.width, turned.box.height, 3, 'backing store');
    const scene = await dump(page);
    assert.ok(!has('Game Over')(scene), 'the held finger still plays');
    await page.screenshot({ path: path.join(output, 'turned-during-play.png') });
    await fingers.lift();
    await waitForScene(page, has('Finger left screen area'), 'the game to end when the finger lifts');

    await page.reload();
    await page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
      { timeout: 30000, polling: 50 });
    const next = await screenOf(page);
    assert.equal(next.box.height, 390);
    assert.ok(next.game.width < next.game.height, 'the next start is upright and as tall as the viewport');
    await context.close();
  });
}
