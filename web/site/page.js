// The page around the game: checks the browser can run it, shows the loading progress and
// any failure, gives the game the viewport's shape at its device pixels, says when records
// cannot be kept, registers the service worker for offline play, and starts zellivan.js with
// the command line the desktop build would get.
(function () {
  'use strict';
  // The screens the runner accepts (runner/Options.h): each side 64 to 8192 pixels, the longer at
  // most 4 times the shorter.
  var DEVICE_LIMITS = { min: 64, max: 8192, aspect: 4 };
  // The art is drawn upright at 750 x 1334: a viewport wider than tall gets that shape.
  var ART = { width: 750, height: 1334 };
  // The game's data folder in the module's memory; pre.js keeps its records file in IndexedDB.
  var DATA_DIR = '/zellivan';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = loading.querySelector('.fill');
  var statusText = loading.querySelector('.status');
  var failed = false;
  // The game's screen in device pixels, fixed when it starts.
  var device = null;

  function reasonOf(error) {
    if (!error) return 'no reason given';
    if (error.name && error.message) return error.name + ': ' + error.message;
    return String(error.message || error.name || error);
  }

  function showError(why) {
    if (failed) return;
    failed = true;
    loading.style.display = 'none';
    var box = document.getElementById('error');
    box.querySelector('.why').textContent = why;
    box.style.display = 'flex';
    console.log('page error: ' + why);
  }

  // Said once per page, however many saves fail after it; it fades and lets touches through.
  var noticeShown = false;
  function showRecordsNotice() {
    if (noticeShown) return;
    noticeShown = true;
    var notice = document.getElementById('notice');
    notice.textContent = 'This browser does not let Zellivan keep your best score and settings, ' +
      'so they will be forgotten when the page closes. You can play on.';
    notice.hidden = false;
    setTimeout(function () { notice.classList.add('gone'); }, 8000);
  }

  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      return !!(probe.getContext('webgl2') || probe.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  // --- The screen -----------------------------------------------------------------------

  // The viewport less the notch and rounded corners, in whole CSS pixels.
  function usableArea() {
    var inset = getComputedStyle(document.getElementById('safe-area'));
    var top = parseFloat(inset.paddingTop) || 0, right = parseFloat(inset.paddingRight) || 0;
    var bottom = parseFloat(inset.paddingBottom) || 0, left = parseFloat(inset.paddingLeft) || 0;
    return {
      left: Math.ceil(left), top: Math.ceil(top),
      width: Math.max(1, Math.floor(window.innerWidth - left - right)),
      height: Math.max(1, Math.floor(window.innerHeight - top - bottom)),
    };
  }

  // The largest box of the given width / height ratio in the area, centred, in whole CSS pixels.
  function boxIn(area, ratio) {
    var w = area.width, h = area.height;
    if (w > h * ratio) w = Math.max(1, Math.round(h * ratio));
    else h = Math.max(1, Math.round(w / ratio));
    return {
      left: area.left + Math.floor((area.width - w) / 2),
      top: area.top + Math.floor((area.height - h) / 2), width: w, height: h,
    };
  }

  // At the start: an upright viewport is used whole, whatever the phone's shape; a wider one
  // gets the art's upright shape, as tall as it is.
  function startingBox(area) {
    var ratio = area.width > area.height ? ART.width / ART.height : area.width / area.height;
    return boxIn(area, Math.min(Math.max(ratio, 1 / DEVICE_LIMITS.aspect), DEVICE_LIMITS.aspect));
  }

  // The box's size in device pixels, within the runner's limits (where they cut it, the game
  // is scaled to the box).
  function deviceFor(box) {
    var ratio = window.devicePixelRatio || 1;
    var w = Math.floor(box.width * ratio), h = Math.floor(box.height * ratio);
    var shrink = Math.min(1, DEVICE_LIMITS.max / Math.max(w, h));
    w = Math.floor(w * shrink);
    h = Math.floor(h * shrink);
    var grow = Math.max(1, DEVICE_LIMITS.min / Math.min(w, h));
    w = Math.ceil(w * grow);
    h = Math.ceil(h * grow);
    w = Math.max(w, Math.ceil(h / DEVICE_LIMITS.aspect));
    h = Math.max(h, Math.ceil(w / DEVICE_LIMITS.aspect));
    return { width: w, height: h };
  }

  function placeCanvas(box) {
    canvas.style.left = box.left + 'px';
    canvas.style.top = box.top + 'px';
    canvas.style.width = box.width + 'px';
    canvas.style.height = box.height + 'px';
  }

  // A resize or a rotation while the game runs keeps the game's shape and fits it to the new
  // viewport: the game's layout, and with it what a held finger points at, never changes
  // under the finger. The next start takes the new shape.
  function fitCanvas() {
    var area = usableArea();
    placeCanvas(device ? boxIn(area, device.width / device.height) : startingBox(area));
  }

  // --- Starting the game ----------------------------------------------------------------

  // Options from the address: ?autoplay[=games], ?mute, ?verbose, ?draw-every-frame
  // (benchmarks: even a frame that repeats the last is drawn); the screen from the viewport.
  function commandLine() {
    var args = ['--data-dir', DATA_DIR, '--assets', '/assets',
      '--device', device.width + 'x' + device.height];
    var query = new URLSearchParams(window.location.search);
    if (query.has('autoplay')) args.push('--autoplay', '--games', query.get('autoplay') || '0');
    if (query.has('mute')) args.push('--mute');
    if (query.has('verbose')) args.push('--verbose');
    if (query.has('draw-every-frame')) args.push('--draw-every-frame');
    recordingArguments(query, args);
    return args;
  }

  // ?record: the game is recorded as the desktop's --record does, and after a game the page
  // offers the recording as a file (window.zellivanRecording() returns its text). ?replay=URL:
  // a recording from this site plays back, in a data folder of its own, so that the player's
  // records are left alone.
  var RECORDING_FILE = '/recording.rec';
  var REPLAY_FILE = '/replay.rec';
  var MAX_REPLAY_BYTES = 256 * 1024 * 1024;
  var recordingLink = null;

  var replayDevice = null;

  function recordingArguments(query, args) {
    if (query.has('replay')) {
      // The recording says the screen, and the replay keeps to a folder of its own.
      ['--data-dir', '--device'].forEach(function (option) {
        if (args.indexOf(option) >= 0) args.splice(args.indexOf(option), 2);
      });
      args.push('--replay', REPLAY_FILE);
    } else if (query.has('record')) {
      args.push('--record', RECORDING_FILE);
    }
  }

  function offerRecording() {
    if (recordingLink || !window.zellivanRecording) return;
    recordingLink = document.createElement('a');
    recordingLink.id = 'recording';
    recordingLink.href = '#';
    recordingLink.textContent = 'Save the recording';
    recordingLink.style.cssText = 'position:absolute;top:8px;left:8px;z-index:2;padding:6px 10px;' +
      'background:rgba(0,0,0,.6);color:#e8b64c;border-radius:4px;font-size:14px;';
    // The file is made when it is asked for, so it holds the game up to that moment.
    recordingLink.addEventListener('click', function () {
      var text = window.zellivanRecording();
      if (!text) return;
      if (recordingLink.href.indexOf('blob:') === 0) URL.revokeObjectURL(recordingLink.href);
      recordingLink.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      recordingLink.download = 'zellivan-' + new Date().toISOString().replace(/[:.]/g, '-') + '.rec';
    });
    document.body.appendChild(recordingLink);
  }

  // A game is over when its popup shows; the game says so on its standard output.
  function watchForGameEnd(text) {
    if (text === 'Showing Gameover popup!' && new URLSearchParams(window.location.search).has('record')) {
      offerRecording();
    }
  }

  // A recording refused before its first frame (cut short, edited, too much input in a frame)
  // says why on the page, not only in the console; the game never started.
  var lastErrorLine = '';
  function showRefusedReplay(exitCode) {
    var address = new URLSearchParams(window.location.search).get('replay');
    if (address === null || exitCode !== 2) return;
    var why = lastErrorLine.indexOf(REPLAY_FILE) === 0 ?
      address + lastErrorLine.slice(REPLAY_FILE.length) : lastErrorLine;
    showError('The recording cannot be replayed: ' + why);
  }

  // Only a recording of this site plays: a page that fetched any address a link gave it would
  // let any site make it play (and ask for) whatever it liked.
  function fetchReplay(address) {
    var url;
    try {
      url = new URL(address, window.location.href);
    } catch (e) {
      return Promise.reject(new Error('"' + address + '" is not an address'));
    }
    if (url.origin !== window.location.origin) {
      return Promise.reject(new Error('a recording is replayed only from this site (' +
        window.location.origin + '), and ' + url.href + ' is from ' + url.origin));
    }
    return fetch(url.href, { credentials: 'same-origin', redirect: 'error' }).then(function (response) {
      if (!response.ok) throw new Error(url.href + ': ' + response.status + ' ' + response.statusText);
      if (Number(response.headers.get('Content-Length')) > MAX_REPLAY_BYTES) {
        throw new Error(url.href + ' is larger than ' + MAX_REPLAY_BYTES + ' bytes');
      }
      return response.text();
    });
  }

  // What the first frame waits for, the program and the first screen's assets, counts toward the
  // bar by the sizes zellivan.files.json gives: the bytes as they come out of the response, after
  // any decompression, against the files' own sizes (a host's Content-Length counts compressed
  // bytes).
  var FIRST_FILES = ['zellivan.wasm', 'zellivan.data'];
  var received = {};
  var sizes = null;
  function showProgress() {
    if (!sizes) return;
    var done = 0, total = 0;
    FIRST_FILES.forEach(function (name) {
      done += Math.min(received[name] || 0, sizes[name]);
      total += sizes[name];
    });
    if (total > 0) fill.style.width = Math.min(100, (100 * done) / total).toFixed(1) + '%';
    showLaterProgress();
  }

  function fileFailed(url, why) {
    showError('A file of the game failed to load (' + url + ': ' + why + '). Reload the page to ' +
              'try again.');
  }

  function get(url) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response;
    });
  }

  // The whole body, its bytes counted under `name` as they arrive.
  function readCounting(response, name) {
    received[name] = 0;
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (buffer) {
        received[name] = buffer.byteLength;
        showProgress();
        return buffer;
      });
    }
    var reader = response.body.getReader();
    var chunks = [];
    function pump() {
      return reader.read().then(function (step) {
        if (step.done) {
          var bytes = new Uint8Array(received[name]), at = 0;
          chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
          return bytes.buffer;
        }
        chunks.push(step.value);
        received[name] += step.value.length;
        showProgress();
        return pump();
      });
    }
    return pump();
  }

  function fetchCounting(url) {
    return get(url).then(function (response) { return readCounting(response, url); });
  }

  // A touch before the rest of the game has arrived waits for it (the game holds it); a line
  // under the game says what it waits for.
  var laterName = null;
  var laterNote = null;
  var touchedEarly = false;
  function showLaterProgress() {
    if (!laterNote) return;
    var total = laterName && sizes ? sizes[laterName] : 0;
    var done = laterName ? received[laterName] || 0 : 0;
    laterNote.textContent = 'Loading the rest of the game' +
      (total ? '… ' + Math.min(100, Math.floor((100 * done) / total)) + ' %' : '…');
  }
  function noteEarlyTouch() {
    if (touchedEarly || window.zellivanPage.laterAt !== null) return;
    touchedEarly = true;
    laterNote = document.createElement('div');
    laterNote.id = 'later';
    laterNote.setAttribute('role', 'status');
    laterNote.style.cssText = 'position:absolute;left:0;right:0;bottom:max(1em,env(safe-area-inset-bottom));' +
      'text-align:center;color:#fff;text-shadow:0 0 4px #000;pointer-events:none';
    document.body.appendChild(laterNote);
    showLaterProgress();
  }
  function laterArrived() {
    window.zellivanPage.laterAt = performance.now();
    if (laterNote) laterNote.remove();
    laterNote = null;
    beforeTheWorker();
  }

  // The offline worker is registered once the first frame is drawn and the rest of the assets
  // are in: its install then finds every file in the browser's cache, and its downloads share
  // the network with neither.
  var waitsBeforeTheWorker = 2;
  function beforeTheWorker() {
    if (--waitsBeforeTheWorker === 0) registerServiceWorker();
  }

  // Every fetch starts at once but the rest of the assets, which waits until the first frame's
  // files are in, so as not to share the network with them.
  function startLoading() {
    var index = get('zellivan.files.json').then(function (response) {
      return response.json();
    }).then(function (files) {
      sizes = {};
      sizes[files.wasm.name] = files.wasm.bytes;
      files.packs.forEach(function (pack) { sizes[pack.name] = pack.bytes; });
      showProgress();
      return files;
    });
    index.catch(function (e) { fileFailed('zellivan.files.json', e.message || e); });
    var wasm = get('zellivan.wasm').then(function (response) {
      // The copy is read now, for the bar and for browsers without streaming compilation; the
      // response itself goes to the compiler when zellivan.js asks for it.
      return { response: response, bytes: readCounting(response.clone(), 'zellivan.wasm') };
    });
    var wasmBytes = wasm.then(function (w) { return w.bytes; });
    wasmBytes.catch(function (e) { fileFailed('zellivan.wasm', e.message || e); });
    var first = fetchCounting('zellivan.data');
    first.catch(function (e) { fileFailed('zellivan.data', e.message || e); });
    var later = Promise.all([index, first, wasmBytes]).then(function (got) {
      laterName = got[0].packs[1].name;
      return fetchCounting(laterName).catch(function (e) {
        fileFailed(laterName, e.message || e);
        throw e;
      });
    });
    later.then(laterArrived, function () {});
    return { index: index, first: first, later: later, wasm: wasm };
  }

  function instantiate(wasm, imports) {
    return wasm.then(function (w) {
      var type = w.response.headers.get('Content-Type') || '';
      if (WebAssembly.instantiateStreaming && /^application\/wasm\b/.test(type)) {
        return WebAssembly.instantiateStreaming(w.response, imports);
      }
      return w.bytes.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    });
  }

  // Offline play: the worker keeps this version of the site whole in the browser's cache.
  // Registered once the game runs, so that its downloads never slow the first frame.
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function (e) {
      // Only https and localhost may have one, and not where storage is blocked.
      console.log('offline play is not available here (' + reasonOf(e) + ')');
    });
  }

  // The installed game opens upright where the phone lets a page choose.
  function lockPortrait() {
    var standalone = window.matchMedia &&
      window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (standalone && screen.orientation && screen.orientation.lock) {
      screen.orientation.lock('portrait').catch(function () {});
    }
  }

  if (typeof WebAssembly !== 'object') {
    showError('This browser has no WebAssembly, which the game needs. Try a current browser.');
    return;
  }
  if (!hasWebGL()) {
    showError('This browser cannot draw with WebGL, which the game needs. Turn on hardware ' +
              'acceleration or try another browser.');
    return;
  }

  fitCanvas();
  // Registered before SDL's own resize handler, so that it reads the canvas's new size.
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('orientationchange', fitCanvas);
  lockPortrait();
  // No menus, selection, pinch or double-tap zoom: the page is the game.
  ['contextmenu', 'selectstart', 'gesturestart', 'dblclick'].forEach(function (name) {
    document.addEventListener(name, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  // Escape quits the desktop game, which here would leave a dead page; F11 is the browser's own
  // full screen. Neither reaches the game (this listener runs before SDL's).
  window.addEventListener('keydown', function (e) {
    if (e.key === 'Escape' || e.key === 'F11') e.stopImmediatePropagation();
  }, true);
  window.addEventListener('error', function (e) {
    var what = String(e.message || e.error || 'an error in the page').replace(/^Uncaught (Error: )?/, '');
    // The asset loader reports a failed download by throwing with the file's address.
    if (/zellivan[\w.-]*\.(data|wasm|js|json)/.test(what)) {
      showError('A file of the game failed to load (' + what + '). Reload the page to try again.');
    } else {
      showError('It stopped: ' + what);
    }
  });
  window.addEventListener('unhandledrejection', function (e) {
    showError('It stopped: ' + (e.reason && e.reason.message ? e.reason.message : e.reason));
  });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showError('The browser took the drawing context away. Reload the page to play on.');
  });

  window.zellivanPage = {
    startedAt: performance.now(), firstFrameAt: null, laterAt: null, device: null,
  };
  var args = [];
  var loads = startLoading();
  canvas.addEventListener('pointerdown', noteEarlyTouch, { passive: true });
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); watchForGameEnd(text); },
    printErr: function (text) { console.log(text); lastErrorLine = text; },
    zellivanAssets: loads,
    zellivanDataDir: DATA_DIR,
    zellivanWholeAssets: new URLSearchParams(window.location.search).has('record') ||
      new URLSearchParams(window.location.search).has('replay'),
    instantiateWasm: function (imports, done) {
      instantiate(loads.wasm, imports)
        .then(function (result) { done(result.instance, result.module); })
        .catch(function (e) { showError('The game could not be loaded: ' + (e.message || e)); });
      return {};
    },
    // Right before main: the screen is read as late as it can be, in case the phone turned
    // while the files came (main takes this very array).
    onRuntimeInitialized: function () {
      // A replay plays on the screen it was recorded on.
      device = replayDevice || deviceFor(startingBox(usableArea()));
      window.zellivanPage.device = device;
      fitCanvas();
      args.push.apply(args, commandLine());
    },
    onFirstFrame: function () {
      window.zellivanPage.firstFrameAt = performance.now();
      loading.style.display = 'none';
      canvas.focus();
      beforeTheWorker();
    },
    onRecordsUnavailable: showRecordsNotice,
    onAbort: function (what) { showError('It stopped: ' + what); },
    onRunEnded: function (exitCode) {
      if (new URLSearchParams(window.location.search).has('record')) offerRecording();
      showRefusedReplay(exitCode);
    },
  };
  statusText.textContent = 'Loading…';
  function startGame() {
    var script = document.createElement('script');
    script.src = 'zellivan.js';
    script.onerror = function () { showError('The game could not be loaded (zellivan.js).'); };
    document.body.appendChild(script);
  }
  var replay = new URLSearchParams(window.location.search).get('replay');
  if (replay === null) {
    startGame();
  } else {
    fetchReplay(replay).then(function (text) {
      var screen = /^device (\d+) (\d+)$/m.exec(text.slice(0, 200));
      if (screen) replayDevice = { width: Number(screen[1]), height: Number(screen[2]) };
      window.Module.zellivanReplayText = text;
      startGame();
    }).catch(function (e) { showError('The recording cannot be replayed: ' + (e.message || e)); });
  }
})();
