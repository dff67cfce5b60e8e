// The same game, bit for bit, in wasm32 and on x86-64: games the page recorded (?record) replay
// on the desktop build with every check equal, a desktop recording replays in the page
// (?replay=URL), and a recording of another site is refused.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { PHONE, dump, openGame, runDesktop, runEnd, serveSite, shownTexts } from './lib.mjs';

// A player who has seen the How to Play pages.
const SEEN_HOW_TO_PLAY = '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n' +
  '<dict>\n\t<key>firstBootKey</key>\n\t<true/>\n</dict>\n</plist>\n';

// A short game: past the title and the level's presentation, then a finger held and moved
// until a cat has it.
const SHORT_GAME = ['wait 1', 'down 375 667', 'up', 'wait 1.5', 'down 375 667', 'up', 'wait 1.5',
  'down 375 667', 'wait 1', 'move 300 600', 'wait 1', 'move 450 700', 'wait 1', 'move 200 500',
  'wait 1', 'move 600 900', 'wait 1', 'move 375 300', 'wait 2', 'up', 'wait 3'];

// The page's own error box, once it shows.
async function pageError(page) {
  await page.waitForFunction(() => getComputedStyle(document.getElementById('error')).display !== 'none',
    { timeout: 15000 });
  return page.evaluate(() => document.querySelector('#error .why').textContent);
}

export async function run({ step, browser, server, site, output, consoleLines }) {
  await step('three games autoplayed with ?record replay on the desktop with every check equal',
    async () => {
      // Each in a window of its own, so that none is a hidden tab, and all three at once.
      const contexts = await Promise.all([0, 1, 2].map(() => browser.createBrowserContext()));
      try {
        const pages = await Promise.all(contexts.map(async (context) => {
          const page = await context.newPage();
          await page.setViewport(PHONE);
          page.on('console', (message) => consoleLines.push(message.text()));
          await page.goto(server.url + '?autoplay=1&record&mute');
          return page;
        }));
        for (const [i, page] of pages.entries()) {
          assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
          assert.equal(await runEnd(page, 600000), 0);
          assert.ok(await page.evaluate(() => !!document.getElementById('recording')),
            'the page offers the recording as a file');
          const text = await page.evaluate(() => window.zellivanRecording());
          assert.match(text, /^zellivan-recording 3\n/);
          assert.match(text, /\nend \d+ \w+\n$/, 'it ends with its end line');
          const file = path.join(output, `browser-${i + 1}.rec`);
          fs.writeFileSync(file, text);
          const replay = runDesktop(['--replay', file]);
          console.log(`     game ${i + 1}: ${text.length} bytes; the desktop's replay: exit ${replay.code}`);
          assert.equal(replay.code, 0, replay.err);
          assert.doesNotMatch(replay.err, /replay: /);
          assert.match(replay.out, /^Showing Gameover popup!$/m, 'a whole game');
        }
      } finally {
        await Promise.all(contexts.map((context) => context.close()));
      }
    });

  await step('a desktop recording replays in the page with every check equal', async () => {
    const file = path.join(output, 'desktop.rec');
    const data = fs.mkdtempSync(path.join(output, 'desktop-data-'));
    fs.writeFileSync(path.join(data, 'settings.plist'), SEEN_HOW_TO_PLAY);
    fs.writeFileSync(path.join(data, 'game.txt'), SHORT_GAME.join('\n') + '\n');
    const recorded = runDesktop(['--script', path.join(data, 'game.txt'), '--data-dir', data,
      '--record', file]);
    fs.rmSync(data, { recursive: true, force: true });
    assert.equal(recorded.code, 0, recorded.err);
    const withRecording = await serveSite(site,
      { extra: { '/desktop.rec': fs.readFileSync(file, 'utf8') } });
    try {
      const lines = [];
      const page = await openGame(browser, withRecording.url + '?replay=desktop.rec&mute', lines);
      const code = await runEnd(page, 600000);
      const said = lines.filter((line) => /^replay: /.test(line));
      console.log(`     the page's replay: exit ${code}`);
      assert.equal(code, 0, said.join('\n'));
      assert.deepEqual(said, []);
      assert.ok(lines.includes('Showing Gameover popup!'), 'a whole game');
      assert.ok(shownTexts(await dump(page)).includes('Finger Scratched'), 'the same end');
      await page.close();
    } finally {
      await withRecording.close();
    }
  });

  await step('a recording from another site is refused, and the page says so', async () => {
    const other = await serveSite(site, { extra: { '/bug.rec': 'zellivan-recording 3\n' } });
    try {
      const page = await browser.newPage();
      await page.goto(server.url + '?replay=' + encodeURIComponent(other.url + 'bug.rec'));
      const why = await pageError(page);
      console.log('     ' + why);
      assert.match(why, /replayed only from this site/);
      assert.equal(other.sent.get('bug.rec'), undefined, 'nothing was asked of the other site');
      await page.close();
    } finally {
      await other.close();
    }
  });
}
