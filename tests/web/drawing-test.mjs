// How the page draws: a still screen makes no WebGL call that draws, and the still layer is
// copied through the driver in WebGL 2 and in a browser that has WebGL 1 alone.
import assert from 'node:assert/strict';
import {
  Fingers, countWebGLCalls, openGame, serveSite, sleep, waitFor, waitForScene,
} from './lib.mjs';
import { getCaught, has, startLevel, throughHowToPlay } from './play.mjs';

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

// Once it holds still, frames run on and draw nothing: not one WebGL draw, clear, copy or blit
// over 30 of them (false when it never does within the time).
async function holdsStill(page, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const before = await drawing(page);
    let after = before;
    while (after.frames < before.frames + 30) {
      await sleep(50);
      after = await drawing(page);
    }
    if (after.drawn === before.drawn && after.presenting === before.presenting) return true;
  }
  return false;
}

export async function run({ step, browser, site, consoleLines }) {
  const server = await serveSite(site);
  try {
    await step('the still popup is neither drawn nor presented again; the page draws with WebGL 2 and copies through the driver', async () => {
      const page = await openGame(browser, server.url + '?mute', consoleLines,
        { beforeLoad: (p) => p.evaluateOnNewDocument(countWebGLCalls) });
      const fingers = await Fingers.of(page);
      await throughHowToPlay(page, fingers);
      await startLevel(page, fingers);
      await getCaught(page, fingers);
      // The popup comes in and the cats go back to the floor; then nothing moves.
      assert.ok(await holdsStill(page, 20000), 'the popup was drawn on every frame');
      const gl = await page.evaluate(() => window.zellivanGL);
      assert.ok(gl.asked.includes('webgl2'), `the page asked for ${gl.asked}`);
      assert.ok(gl.calls['webgl2.copyTexSubImage2D'] > 0, 'no copy: the still layer was drawn');
      await page.close();
    });

    await step('a browser with WebGL 1 only: the page plays, its still layer copied by copyTexSubImage2D', async () => {
      const context = await browser.createBrowserContext();
      // Every frame drawn: a still page would otherwise draw nothing, copies included.
      const page = await openGame(context, server.url + '?mute&draw-every-frame', consoleLines, {
        beforeLoad: async (p) => {
          await p.evaluateOnNewDocument(() => {
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
              return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
            };
          });
          await p.evaluateOnNewDocument(countWebGLCalls);
        },
      });
      // A page that holds still is kept in the frame as it is; the tap to the next page shows
      // the page composed ahead with a copy.
      await waitForScene(page, has('How to Play'), 'the first How to Play page');
      await throughHowToPlay(page, await Fingers.of(page));
      await waitFor(() => page.evaluate(() => window.zellivanGL.calls['webgl.copyTexSubImage2D'] || 0),
        (n) => n > 0, 'a copy of the still layer', 20000);
      const gl = await page.evaluate(() => window.zellivanGL);
      assert.ok(!Object.keys(gl.calls).some((name) => name.startsWith('webgl2.')), 'WebGL 2 was used');
      await context.close();
    });
  } finally {
    await server.close();
  }
}
