// Installable and offline: the manifest and its icons, chromium's installability check, the
// service worker controlling the page after its first load, a reload that plays with the
// server stopped, and a new version of the site that replaces the old one whole, at the next
// launch, while a half-uploaded one is never taken.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  Fingers, decodePng, dump, openGame, pagePoint, sceneAt, serveSite, shownTexts, waitFor,
  waitForFirstFrame, waitForScene,
} from './lib.mjs';
import { PHONES } from './screen-test.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Writes the site's worker again, as the build does, after the test changed its files.
function rebuildWorker(site) {
  execFileSync('cmake', [`-DSITE=${site}`, `-DTEMPLATE=${path.join(root, 'web/site/sw.js')}`,
    '-P', path.join(root, 'web/SiteWorker.cmake')], { stdio: 'inherit' });
}

function versionOf(site) {
  return /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

// The worker's caches and whether it controls the page.
function workerState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return {
      controlled: !!navigator.serviceWorker.controller,
      active: !!(registration && registration.active),
      waiting: !!(registration && registration.waiting),
      installing: !!(registration && registration.installing),
      caches: (await caches.keys()).sort(),
      marker: window.zellivanSiteMarker || null,
    };
  });
}

const isControlled = (s) => s.controlled && s.active && !s.installing;

async function waitForControl(page) {
  return waitFor(() => workerState(page), isControlled, 'the service worker to control the page', 30000);
}

// A tap on the first How to Play page turns it: the game runs.
async function assertPlays(page) {
  await waitForScene(page, (s) => shownTexts(s).includes('How to Play'), 'the first page');
  const before = JSON.stringify(shownTexts(await dump(page)));
  const fingers = await Fingers.of(page);
  await fingers.tap(await pagePoint(page, await sceneAt(page, 0.5, 0.5)));
  await waitForScene(page, (s) => JSON.stringify(shownTexts(s)) !== before, 'the next page');
}

export async function run({ step, browser, server, site, consoleLines }) {
  // A site of its own, which the steps below change as a host would.
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'zellivan-site-'));
  fs.cpSync(site, copy, { recursive: true });
  let host = await serveSite(copy);
  const context = await browser.createBrowserContext();
  try {
    let page;
    await step('the service worker controls the page after its first load', async () => {
      page = await openGame(context, host.url + '?mute', consoleLines, { viewport: PHONES[0] });
      const state = await waitForControl(page);
      assert.deepEqual(state.caches, [`zellivan-site-${versionOf(copy)}`]);
    });

    await step('with the server stopped, a reload still plays', async () => {
      await host.close();
      await page.reload();
      await waitForFirstFrame(page);
      await assertPlays(page);
      host = await serveSite(copy, { port: host.port });
    });

    // The host gets a new page.js (with a marker) and a new worker; the open page keeps its
    // version whole while the new one waits, and the next launch gets the new one whole.
    const v1 = versionOf(copy);
    fs.appendFileSync(path.join(copy, 'page.js'), "\nwindow.zellivanSiteMarker = 'v2';\n");
    rebuildWorker(copy);
    const v2 = versionOf(copy);
    await step('an updated site waits while a page of the old one is open, then replaces it whole', async () => {
      assert.notEqual(v2, v1);
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await waitFor(() => workerState(page), (s) => s.waiting && !s.installing, 'the new version to be installed', 30000);
      // The open page is still served the old version's files.
      const served = await page.evaluate(() => fetch('page.js').then((r) => r.text()));
      assert.ok(!served.includes('zellivanSiteMarker'), 'the old page got a file of the new version');
      assert.equal((await workerState(page)).marker, null);
      await page.close();

      page = await openGame(context, host.url + '?mute', consoleLines, { viewport: PHONES[0] });
      const state = await waitForControl(page);
      assert.equal(state.marker, 'v2', 'the next launch runs the new page');
      assert.deepEqual(state.caches, [`zellivan-site-${v2}`], 'the old cache is gone');
      const cached = await page.evaluate(async (name) => {
        const cache = await caches.open(name);
        return Promise.all((await cache.keys()).map(async (r) => [new URL(r.url).pathname.slice(1),
          (await (await cache.match(r)).arrayBuffer()).byteLength]));
      }, `zellivan-site-${v2}`);
      const names = Object.fromEntries(cached);
      for (const name of ['index.html', 'page.js', 'zellivan.js', 'zellivan.wasm', 'zellivan.data']) {
        assert.equal(names[name], fs.statSync(path.join(copy, name)).size, `${name} in the new cache`);
      }
    });

    await step('a half-uploaded site (a worker whose files are not all there yet) is never taken', async () => {
      const pageJs = path.join(copy, 'page.js');
      const uploaded = fs.readFileSync(pageJs, 'utf8');
      fs.writeFileSync(pageJs, uploaded + "\nwindow.zellivanSiteMarker = 'v3';\n");
      rebuildWorker(copy);
      fs.writeFileSync(pageJs, uploaded);  // the new worker is up, its page.js not yet
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update())
        .catch(() => {}));
      const state = await waitFor(() => workerState(page), (s) => !s.installing && !s.waiting,
        'the failed install to end', 30000);
      assert.deepEqual(state.caches, [`zellivan-site-${v2}`], 'the whole old version stays');
      await page.reload();
      await waitForFirstFrame(page);
      assert.equal((await workerState(page)).marker, 'v2');
    });
  } finally {
    await context.close();
    await host.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }

  // Last: installing needs the browser's own profile, not a private one, and after this check
  // there the other profile's next worker update was seen to wait about a minute.
  await step('the manifest has the icons and chromium finds nothing against installing', async () => {
    const page = await openGame(browser, server.url + '?mute', consoleLines, { viewport: PHONES[0] });
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));
    const { url, errors, data } = await client.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    assert.match(url, /manifest\.webmanifest$/);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, 'Zellivan');
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
    const icons = manifest.icons.map((i) => `${i.sizes} ${i.purpose || 'any'}`).sort();
    assert.deepEqual(icons, ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
    // Each icon, the favicon and the touch icon are there, the PNGs of the size they claim.
    const linked = await page.evaluate(() => [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')]
      .map((l) => l.getAttribute('href')));
    assert.equal(linked.length, 3, 'a favicon, its PNG and the touch icon');
    for (const href of [...manifest.icons.map((i) => i.src), ...linked]) {
      const status = await page.evaluate((h) => fetch(h).then((r) => r.status), href);
      assert.equal(status, 200, href);
      if (!href.endsWith('.png')) continue;
      const { width, height } = decodePng(fs.readFileSync(path.join(site, href)));
      const claimed = manifest.icons.find((i) => i.src === href);
      if (claimed) assert.equal(`${width}x${height}`, claimed.sizes, href);
    }
    await page.close();
  });
}
