// The service worker: the whole site, one version at a time, so that the game plays without a
// network once it has been opened. The build writes VERSION (a hash over the site's files) and
// FILES (each file's SHA-256) into this file, so that every new site is a new worker.
//
// A version is installed whole or not at all: each file must have the bytes the version lists
// (a host half way through an upload, or a stale copy on the way, fails the install, and the
// version before stays). A page is served by one version from its first file to its last: a new
// version waits until no page of the old one is open, then takes over at the next launch and
// deletes the old cache. The records are in IndexedDB and never touched here.
'use strict';

const VERSION = '@SITE_VERSION@';
const FILES = @SITE_FILES@;
const PREFIX = 'zellivan-site-';
const CACHE = PREFIX + VERSION;

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file's bytes as this version lists them: from the browser's HTTP cache when it has them,
// else from the host itself.
async function fetchChecked(name) {
  for (const cache of ['default', 'reload']) {
    const response = await fetch(name, { cache });
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    const bytes = await response.arrayBuffer();
    if (await sha256(bytes) === FILES[name]) {
      const type = response.headers.get('Content-Type') || 'application/octet-stream';
      return new Response(bytes, {
        headers: { 'Content-Type': type, 'Content-Length': String(bytes.byteLength) },
      });
    }
  }
  throw new Error(`${name} is not the file of version ${VERSION}`);
}

async function install() {
  const names = Object.keys(FILES);
  try {
    const responses = await Promise.all(names.map(fetchChecked));
    const cache = await caches.open(CACHE);
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

async function activate() {
  for (const key of await caches.keys()) {
    if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
  }
  // The first visit's page is served from here too from now on: it is of this same version.
  await self.clients.claim();
}

self.addEventListener('install', (event) => event.waitUntil(install()));
self.addEventListener('activate', (event) => event.waitUntil(activate()));

// The name of one of the site's files for a request, or null: the page at the site's address
// (with any query) is index.html.
function siteFileOf(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || 'index.html';
  } catch {
    return null;
  }
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

async function fromCache(name, request) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(name);
  // A cache the browser has cleared: the network, as without a worker.
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const name = siteFileOf(event.request);
  if (name) event.respondWith(fromCache(name, event.request));
});
