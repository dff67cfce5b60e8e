// When the browser keeps nothing: storage blocked for the site, or its quota at 0. The game
// plays whole games all the same, the page says once, in words, that records cannot be kept,
// the console says why, and a save that failed is made again by the next one once storage
// works.
import assert from 'node:assert/strict';
import path from 'node:path';
import { Fingers, openGame, startBrowser, storedRecords, waitFor, waitForScene } from './lib.mjs';
import { getCaught, has, popupOf, startLevel, throughHowToPlay } from './play.mjs';
import { PHONES } from './screen-test.mjs';

const NOTICE = /cannot|does not let/i;

function noticeOf(page) {
  return page.evaluate(() => {
    const notice = document.getElementById('notice');
    return notice.hidden ? null : notice.textContent;
  });
}

const records = (page) => page.evaluate(() => window.zellivanRecords());

// The How to Play pages (whose end is saved), a whole game to its popup, and the music switch.
async function playAGame(page) {
  const fingers = await Fingers.of(page);
  await throughHowToPlay(page, fingers);
  await startLevel(page, fingers);
  const popup = popupOf(await getCaught(page, fingers));
  assert.equal(popup.score, 2);
  await page.keyboard.press('m');
  await waitForScene(page, has('Music off'), 'the note \'Music off\'', 5000);
}

function assertReasonsInConsole(lines, reason) {
  const said = lines.filter((l) => l.startsWith('records: '));
  assert.ok(said.length > 0, 'the console says records cannot be kept');
  for (const line of said) {
    assert.ok(!/\[object /.test(line), line);
    assert.match(line, reason);
  }
}

// Writes a settings file into IndexedDB as the version before this one kept it (emscripten's
// IDBFS: database "/zellivan" at version 21, object store FILE_DATA with a timestamp index, the
// file's entry keyed by its path), from a page of the site's origin that runs no game.
function keepAsTheVersionBefore(page, plist) {
  return page.evaluate((text) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/zellivan', 21);
    open.onupgradeneeded = () => {
      open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const transaction = db.transaction('FILE_DATA', 'readwrite');
      const store = transaction.objectStore('FILE_DATA');
      store.put({ timestamp: new Date(), mode: 16895 }, '/zellivan');
      store.put({ timestamp: new Date(), mode: 33206, contents: new TextEncoder().encode(text) },
        '/zellivan/settings.plist');
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onabort = () => reject(transaction.error);
    };
  }), plist);
}

export async function run({ step, browser, server, output }) {
  await step('records kept by the version before this one are read, and kept', async () => {
    const context = await browser.createBrowserContext();
    const blank = await context.newPage();
    await blank.goto(server.url + 'manifest.webmanifest');
    await keepAsTheVersionBefore(blank, '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>' +
      '<key>HighScore_RozeriRura</key><integer>7</integer><key>firstBootKey</key><true/>' +
      '<key>saveMusicKey</key><true/></dict></plist>\n');
    await blank.close();
    const page = await openGame(context, server.url, [], { viewport: PHONES[0] });
    const fingers = await Fingers.of(page);
    await waitForScene(page, has('Tap to Begin'), 'the title, with no How to Play pages');
    await startLevel(page, fingers);
    assert.equal(popupOf(await getCaught(page, fingers)).best, 7);
    await page.keyboard.press('s');
    await waitForScene(page, has('Sound effects off'), 'the note \'Sound effects off\'', 5000);
    await waitFor(() => records(page), (r) => r.stored >= 1, 'the save to be stored');
    assert.deepEqual(await storedRecords(page),
      { best: 7, musicOff: true, soundOff: true, firstBootSeen: true });
    await context.close();
  });

  await step('with a quota of 0 a whole game plays, the page says so once, and the failed save goes out with the next', async () => {
    const consoleLines = [];
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.on('console', (message) => consoleLines.push(message.text()));
    const client = await page.createCDPSession();
    const origin = new URL(server.url).origin;
    // A quota of 0 (to the DevTools protocol 0 means no override at all, so one byte).
    await client.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await page.setViewport(PHONES[0]);
    await page.goto(server.url);
    await page.waitForFunction(() => window.zellivanPage && window.zellivanPage.firstFrameAt,
      { timeout: 30000, polling: 50 });
    await playAGame(page);
    const failed = await waitFor(() => records(page), (r) => r.failed >= 2 && !r.stored,
      'the saves to fail');
    assert.match(await noticeOf(page), NOTICE);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#notice').length), 1);
    assertReasonsInConsole(consoleLines, /Quota/i);
    console.log('     ' + consoleLines.find((l) => l.startsWith('records: ')));

    // Room again: the next save stores what the failed ones could not.
    await client.send('Storage.overrideQuotaForOrigin', { origin });
    await page.keyboard.press('s');
    await waitForScene(page, has('Sound effects off'), 'the note \'Sound effects off\'', 5000);
    await waitFor(() => records(page), (r) => r.stored >= 1, 'a save to be stored');
    assert.deepEqual(await storedRecords(page),
      { best: null, musicOff: true, soundOff: true, firstBootSeen: true });
    assert.ok((await records(page)).failed === failed.failed, 'no failure after the quota came back');
    await context.close();
  });

  await step('with storage blocked a whole game plays and the page says records cannot be kept', async () => {
    const blocked = await startBrowser({ blockStorage: true });
    try {
      const consoleLines = [];
      const page = await openGame(blocked.browser, server.url, consoleLines, { viewport: PHONES[0] });
      await page.screenshot({ path: path.join(output, 'records-cannot-be-kept.png') });
      await playAGame(page);
      await waitFor(() => records(page), (r) => r.failed >= 2, 'the saves to fail');
      assert.match(await noticeOf(page), NOTICE);
      assertReasonsInConsole(consoleLines, /\w+Error: \w|denied|not allowed/i);
      console.log('     ' + consoleLines.find((l) => l.startsWith('records: ')));
    } finally {
      await blocked.close();
    }
  });
}
