// The page around the game: checks the browser can run it, shows the loading progress and
// any failure, keeps the canvas at the game's shape in the middle of the viewport, and starts
// zellivan.js with the command line the desktop build would get.
(function () {
  'use strict';
  var DEVICE = { width: 750, height: 1334 };
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = loading.querySelector('.fill');
  var statusText = loading.querySelector('.status');
  var failed = false;

  function showError(why) {
    if (failed) return;
    failed = true;
    loading.style.display = 'none';
    var box = document.getElementById('error');
    box.querySelector('.why').textContent = why;
    box.style.display = 'flex';
    console.log('page error: ' + why);
  }

  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      return !!(probe.getContext('webgl2') || probe.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  // Letterboxed: the largest rectangle of the game's shape that fits; the rest stays black,
  // like the bars the game draws itself.
  function fitCanvas() {
    var w = window.innerWidth, h = window.innerHeight;
    var scale = Math.min(w / DEVICE.width, h / DEVICE.height);
    var cw = Math.floor(DEVICE.width * scale), ch = Math.floor(DEVICE.height * scale);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
  }

  // Options from the address: ?autoplay[=games], ?replay=NAME.rec (a recording beside the page,
  // played back), ?mute, ?verbose, ?draw-every-frame (benchmarks: even a frame that repeats the
  // last is drawn).
  var query = new URLSearchParams(window.location.search);
  // Only a plain file name: the recording comes from the page's own folder, nowhere else.
  var replay = query.get('replay');
  if (replay !== null && !/^[A-Za-z0-9][A-Za-z0-9._-]*\.rec$/.test(replay)) replay = null;

  function commandLine() {
    var args = ['--data-dir', '/zellivan', '--assets', '/assets'];
    if (replay) args.push('--replay', '/replay.rec');
    else if (query.has('autoplay')) args.push('--autoplay', '--games', query.get('autoplay') || '0');
    if (query.has('mute')) args.push('--mute');
    if (query.has('verbose')) args.push('--verbose');
    if (query.has('draw-every-frame')) args.push('--draw-every-frame');
    return args;
  }

  // Both big files count toward the bar: the program and the assets.
  var progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    var done = progress.wasm[0] + progress.data[0];
    var total = progress.wasm[1] + progress.data[1];
    if (total > 0) fill.style.width = Math.min(100, (100 * done) / total).toFixed(1) + '%';
  }

  function fetchWithProgress(url, part) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !total || response.headers.get('Content-Encoding')) {
        return response.arrayBuffer();
      }
      progress[part] = [0, total];
      var reader = response.body.getReader();
      var chunks = [], received = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var bytes = new Uint8Array(received), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          }
          chunks.push(step.value);
          received += step.value.length;
          progress[part][0] = received;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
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
  window.addEventListener('resize', fitCanvas);
  window.addEventListener('orientationchange', fitCanvas);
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
    if (/zellivan\.(data|wasm|js)/.test(what)) {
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

  window.zellivanPage = { startedAt: performance.now(), firstFrameAt: null };
  window.Module = {
    canvas: canvas,
    arguments: commandLine(),
    zellivanReplay: replay,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the assets come.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        progress.data = [Number(m[1]), Number(m[2])];
        showProgress();
      }
    },
    instantiateWasm: function (imports, done) {
      fetchWithProgress('zellivan.wasm', 'wasm')
        .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
        .then(function (result) { done(result.instance, result.module); })
        .catch(function (e) { showError('The game could not be loaded: ' + (e.message || e)); });
      return {};
    },
    onFirstFrame: function () {
      window.zellivanPage.firstFrameAt = performance.now();
      loading.style.display = 'none';
      canvas.focus();
    },
    onAbort: function (what) { showError('It stopped: ' + what); },
  };
  statusText.textContent = 'Loading…';
  var script = document.createElement('script');
  script.src = 'zellivan.js';
  script.onerror = function () { showError('The game could not be loaded (zellivan.js).'); };
  document.body.appendChild(script);
})();
