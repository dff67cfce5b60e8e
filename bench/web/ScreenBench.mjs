// ScreenBench: how much of a phone's screen the game uses, in headless chromium with each
// shape's viewport, pixel ratio and touch: the share of a screenshot not taken by black bars,
// with the canvas's box and the game's screen. It measures; it never fails on a figure. Each
// site folder given is measured in turn (the built site by default), so that two builds are
// compared in one run; screenshots go to build/web/bench-output/screen-<site>-<shape>.png.
//
//   node bench/web/ScreenBench.mjs [--site DIR]...   (bench/web/screens builds first)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { blackBars, openGame, serveSite, sleep, startBrowser } from '../../tests/web/lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const output = path.join(root, 'build/web/bench-output');
export const SHAPES = [
  { name: '390x844', width: 390, height: 844, deviceScaleFactor: 3 },
  { name: '360x800', width: 360, height: 800, deviceScaleFactor: 3 },
  { name: '412x915', width: 412, height: 915, deviceScaleFactor: 2.625 },
  { name: '820x1180', width: 820, height: 1180, deviceScaleFactor: 2 },
  { name: '844x390', width: 844, height: 390, deviceScaleFactor: 3 },
];

const sites = [];
for (let i = 2; i < process.argv.length - 1; i++) {
  if (process.argv[i] === '--site') sites.push(path.resolve(process.argv[i + 1]));
}
if (!sites.length) sites.push(path.join(root, 'build/web/site'));

fs.mkdirSync(output, { recursive: true });
const { browser, close } = await startBrowser();
try {
  for (const [index, site] of sites.entries()) {
    const server = await serveSite(site);
    console.log(`${site}:`);
    console.log('  shape            used     bars t/b/l/r (px)     canvas (CSS px)   game screen');
    try {
      for (const shape of SHAPES) {
        const context = await browser.createBrowserContext();
        const viewport = { ...shape, isMobile: true, hasTouch: true };
        const page = await openGame(context, server.url + '?mute', [], { viewport });
        await sleep(1500);
        const shot = await page.screenshot({
          path: path.join(output, `screen-${index + 1}-${shape.name}.png`),
        });
        const bars = blackBars(shot);
        const canvas = await page.evaluate(() => {
          const r = document.getElementById('canvas').getBoundingClientRect();
          const state = window.zellivanState();
          return { box: `${r.width} x ${r.height}`, game: state.screen ? `${state.screen.width} x ${state.screen.height}` : '750 x 1334' };
        });
        console.log(`  ${`${shape.name} @${shape.deviceScaleFactor}`.padEnd(16)} ` +
          `${(100 * bars.used).toFixed(1).padStart(5)} %  ` +
          `${[bars.top, bars.bottom, bars.left, bars.right].join('/').padEnd(20)}  ` +
          `${canvas.box.padEnd(16)}  ${canvas.game}`);
        await context.close();
      }
    } finally {
      await server.close();
    }
  }
} finally {
  await close();
}
