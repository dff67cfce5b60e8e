// LighthouseBench: Lighthouse's mobile audits of the browser build (accessibility, best
// practices, SEO; performance for reference), in Debian's chromium. It measures; it never fails
// on a score. Each site folder given is served on 127.0.0.1 in turn (the built site by
// default); --url audits a page already served elsewhere instead (./play --web). The reports
// go to build/web/bench-output/lighthouse-<n>.json.
//
//   node bench/web/LighthouseBench.mjs [--site DIR]... [--url URL]   (bench/web/lighthouse
//   installs the pinned Lighthouse and builds first)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { CHROMIUM, serveSite } from '../../tests/web/lib.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const output = path.join(root, 'build/web/bench-output');
const CATEGORIES = ['accessibility', 'best-practices', 'seo', 'performance'];

function valuesOf(name) {
  const values = [];
  for (let i = 2; i < process.argv.length - 1; i++) {
    if (process.argv[i] === name) values.push(process.argv[i + 1]);
  }
  return values;
}

async function audit(url, report) {
  const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({ chromePath: CHROMIUM, chromeFlags: flags });
  try {
    const result = await lighthouse(url, {
      port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES,
      formFactor: 'mobile',
    });
    fs.writeFileSync(report, result.report);
    return result.lhr;
  } finally {
    await chrome.kill();
  }
}

// The scores, then each scored audit that did not pass, with what Lighthouse says of it.
function print(what, lhr, report) {
  console.log(`${what}  (${path.relative(root, report)}, Lighthouse ${lhr.lighthouseVersion})`);
  console.log('  ' + CATEGORIES.map((c) => `${c} ${Math.round(100 * (lhr.categories[c].score ?? 0))}`).join('   '));
  for (const category of CATEGORIES.slice(0, 3)) {
    for (const ref of lhr.categories[category].auditRefs) {
      const audit = lhr.audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
        console.log(`  ${category}: ${ref.id} (${audit.title}): ${audit.displayValue || audit.score}`);
      }
    }
  }
}

fs.mkdirSync(output, { recursive: true });
const urls = valuesOf('--url');
const sites = valuesOf('--site');
if (!urls.length && !sites.length) sites.push(path.join(root, 'build/web/site'));
let n = 0;
for (const url of urls) {
  const report = path.join(output, `lighthouse-${++n}.json`);
  print(url, await audit(url, report), report);
}
for (const site of sites) {
  const server = await serveSite(path.resolve(site));
  try {
    const report = path.join(output, `lighthouse-${++n}.json`);
    print(site, await audit(server.url, report), report);
  } finally {
    await server.close();
  }
}
