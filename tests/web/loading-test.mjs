// How the page loads: the first frame comes with the first screen's assets alone, the rest
// arrives behind it and nothing the game asks for is missing when it asks (a touch, or the
// computer finger, waits for it); a rest that cannot be had is said; through ./play --web's
// compressing server the loading bar still counts to its end.
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  Fingers, dump, nodes, openGame, pagePoint, sceneAt, serveLikePlayWeb, serveSite, shownTexts,
  sleep, waitForScene,
} from './lib.mjs';
import { has } from './play.mjs';

const LATER = 'zellivan-later.data';
// What the game and the engine say when a file is not there when asked for, and the page when
// it cannot fetch one.
const GAME_MISSED = /asked for before it arrived|not found|cannot find/;
const MISSING = new RegExp(`${GAME_MISSED.source}|failed to load`);

// The How to Play pictures in the scene, in name order.
const pagePictures = (scene) => nodes(scene).map((n) => n.image)
  .filter((image) => /^Welcome_Flow\d\.png$/.test(image)).sort();

const inFileSystem = (page, file) => page.evaluate((f) => FS.analyzePath(f).exists, file);

// A page in a context of its own (empty storage: a first start) over a server that holds the
// rest of the assets back until told; afterwards, nothing the game asked for was missing.
async function withRestHeld(browser, site, query, body) {
  const server = await serveSite(site, { held: [LATER] });
  const lines = [];
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, server.url + query, lines);
    await body(page, server.release, lines);
  } finally {
    await context.close();
    await server.close();
  }
  assert.deepEqual(lines.filter((l) => MISSING.test(l)), [], 'the game missed files');
}

// The copies scripts/build-web compresses the site into lie beside it.
export async function run({ step, browser, site, consoleLines }) {
  await step('the first frame comes before the rest of the assets, and a touch waits for them',
    () => withRestHeld(browser, site, '', async (page, release) => {
      await waitForScene(page, has('Step One'), 'the first How to Play page');
      assert.equal(await page.evaluate(() => window.zellivanPage.laterAt), null);
      assert.equal(await inFileSystem(page, '/assets/sounds/game_music2.mp3'), false);
      // The pages under the first one get their pictures when they arrive.
      assert.deepEqual(pagePictures(await dump(page)), ['Welcome_Flow1.png']);
      const before = JSON.stringify(shownTexts(await dump(page)));
      const fingers = await Fingers.of(page);
      await fingers.tap(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
      await page.waitForSelector('#later', { timeout: 5000 });
      const note = await page.evaluate(() => document.getElementById('later').textContent);
      console.log('     while it waits: ' + note);
      assert.match(note, /Loading the rest of the game/);
      await sleep(1500);
      assert.equal(JSON.stringify(shownTexts(await dump(page))), before,
        'the touch reached the game before the rest of its files');

      release();
      await page.waitForFunction(() => window.zellivanPage.laterAt !== null, { timeout: 30000 });
      await waitForScene(page, has('Step Two'), 'the held touch to turn the page');
      assert.deepEqual(pagePictures(await dump(page)),
        ['Welcome_Flow2.png', 'Welcome_Flow3.png', 'Welcome_Flow4.png']);
      assert.equal(await inFileSystem(page, '/assets/sounds/game_music2.mp3'), true);
      assert.equal(await page.evaluate(() => document.getElementById('later')), null);
    }));

  await step('the computer finger waits for the rest too, then plays',
    () => withRestHeld(browser, site, '?autoplay=1', async (page, release) => {
      await sleep(2000);
      assert.ok(has('Step One')(await dump(page)), 'the finger went on without the files');
      release();
      await waitForScene(page, has('Dodge the Cats'), 'the finger to start playing', 60000);
    }));

  // The groups before this one played whole games, with the rest arriving as it does.
  await step('no game of the browser tests missed a file it asked for', async () => {
    assert.deepEqual(consoleLines.filter((l) => GAME_MISSED.test(l)), []);
  });

  await step('a rest of the assets that cannot be had is said on the page', async () => {
    const server = await serveSite(site, { missing: [LATER] });
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(
        () => getComputedStyle(document.getElementById('error')).display !== 'none',
        { timeout: 30000 });
      const why = await page.evaluate(() => document.querySelector('#error .why').textContent);
      console.log('     ' + why);
      assert.match(why, /failed to load \(zellivan-later\.data/);
    } finally {
      await context.close();
      await server.close();
    }
  });

  await step('through ./play --web\'s server the files come compressed and the bar counts to its end',
    async () => {
      const server = await serveLikePlayWeb(site, path.join(path.dirname(site), 'compressed'));
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        const encodings = {};
        page.on('response', (r) => {
          encodings[path.basename(new URL(r.url()).pathname) || 'index.html'] =
            r.headers()['content-encoding'] || null;
        });
        // Slow enough for the bar to be seen moving.
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false, latency: 20, downloadThroughput: 2e6, uploadThroughput: 1e6,
        });
        await page.evaluateOnNewDocument(() => {
          window.barWidths = [];
          document.addEventListener('DOMContentLoaded', () => {
            const fill = document.querySelector('#loading .fill');
            new MutationObserver(() => window.barWidths.push(parseFloat(fill.style.width)))
              .observe(fill, { attributes: true, attributeFilter: ['style'] });
          });
        });
        await page.goto(server.url);
        await page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
          { timeout: 60000, polling: 50 });
        const widths = await page.evaluate(() => window.barWidths);
        console.log(`     bar: ${widths.length} steps, ${widths.slice(0, 3).join(', ')} ... ` +
          `${widths.slice(-2).join(', ')}; sent as ${JSON.stringify(encodings)}`);
        for (const name of ['zellivan.wasm', 'zellivan.data', 'zellivan.js', 'index.html']) {
          assert.ok(encodings[name], `${name} came uncompressed`);
        }
        assert.ok(widths.length >= 5, 'the bar hardly moved');
        assert.ok(widths.every((w, i) => w >= 0 && w <= 100 && (i === 0 || w >= widths[i - 1])),
          'the bar went back or past its end');
        assert.equal(widths[widths.length - 1], 100);
      } finally {
        await context.close();
        await server.close();
      }
    });
}
