// Runs inside the module before main: the records (the settings file of the data folder) kept
// in IndexedDB, shared by every tab of the site; and the hooks the page's tests read.
//
// The data folder lives in memory. The stored settings file is brought in before the game
// starts. The game's settings store holds its changes (engine/SettingsStore.h, held saves);
// after a frame that changed one, the page saves: in one read-write transaction of IndexedDB,
// which no other tab's can overlap, under a Web Lock where the browser has them, it brings the
// stored file in again, lets the store write only this tab's changed keys into it, and stores
// the result. So a tab opened long ago never rolls back what another tab saved since. A save
// that fails (storage blocked or full) leaves the changes pending for the next one; the page
// says once that records cannot be kept, and plays on.
// The page names the data folder it passes with --data-dir.
var ZELLIVAN_DATA_DIR = Module['zellivanDataDir'];

var zellivanRecordsStore = (function () {
  // The layout of emscripten's IDBFS, which kept the folder before: records kept then load.
  var DB_NAME = '/zellivan', DB_VERSION = 21, STORE = 'FILE_DATA';
  var FILE = ZELLIVAN_DATA_DIR + '/settings.plist';
  var LOCK = 'zellivan-records';
  var db = null;
  var saving = false, again = false, persistAsked = false;
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LOCK) : null;
  // Counts for the tests: saves begun, stored, failed; the last failure's reason.
  var counts = { saves: 0, stored: 0, failed: 0, lastError: '' };

  function reasonOf(error) {
    if (!error) return 'no reason given';
    if (error.name && error.message) return error.name + ': ' + error.message;
    return String(error.message || error.name || error);
  }

  function unavailable(what, error) {
    counts.failed++;
    counts.lastError = reasonOf(error);
    console.log('records: cannot ' + what + ' the best score and settings in this browser (' +
                counts.lastError + ')');
    if (Module['onRecordsUnavailable']) Module['onRecordsUnavailable'](counts.lastError);
  }

  // The one connection of this tab, opened again after a failure or a close.
  function openDatabase() {
    return new Promise(function (resolve, reject) {
      if (db) return resolve(db);
      var request;
      try {
        request = indexedDB.open(DB_NAME, DB_VERSION);
      } catch (e) {
        return reject(e);
      }
      request.onupgradeneeded = function () {
        var created = request.result;
        if (!created.objectStoreNames.contains(STORE)) {
          created.createObjectStore(STORE).createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      request.onsuccess = function () {
        db = request.result;
        db.onversionchange = db.onclose = function () {
          if (db) db.close();
          db = null;
        };
        resolve(db);
      };
      request.onerror = function () { reject(request.error); };
      request.onblocked = function () { reject(new Error('another tab holds an older version open')); };
    });
  }

  // The stored file replaces the folder's, as a new file (so the store sees it changed).
  function bringIn(entry) {
    if (FS.analyzePath(FILE).exists) FS.unlink(FILE);
    if (entry && entry.contents) FS.writeFile(FILE, new Uint8Array(entry.contents));
  }

  function entryOfFile() {
    return { timestamp: new Date(), mode: FS.stat(FILE).mode, contents: FS.readFile(FILE) };
  }

  // Reads the stored file into the folder; `done` runs either way.
  function load(done) {
    openDatabase().then(function (database) {
      var request = database.transaction(STORE, 'readonly').objectStore(STORE).get(FILE);
      request.onsuccess = function () {
        bringIn(request.result);
        done();
      };
      request.onerror = function () {
        unavailable('read', request.error);
        done();
      };
    }).catch(function (e) {
      unavailable('read', e);
      done();
    });
  }

  function withLock(body) {
    if (!navigator.locks || !navigator.locks.request) return body();
    var granted = false;
    return navigator.locks.request(LOCK, function () {
      granted = true;
      return body();
    }).catch(function (e) {
      if (granted) throw e;
      return body();  // no lock to be had: the transaction alone still keeps tabs apart
    });
  }

  // One save: resolves when stored or failed, never rejects.
  function saveOnce() {
    return openDatabase().then(function (database) {
      return new Promise(function (resolve) {
        var transaction = database.transaction(STORE, 'readwrite');
        var store = transaction.objectStore(STORE);
        var wrote = false;
        var request = store.get(FILE);
        request.onsuccess = function () {
          bringIn(request.result);
          // 0: nothing to save, 1: written into the folder, 2: not written.
          wrote = Module['_zellivan_save_records']() === 1;
          if (!wrote) return;
          try {
            store.put(entryOfFile(), FILE);
          } catch (e) {
            transaction.abort();
          }
        };
        transaction.oncomplete = function () {
          if (wrote) {
            Module['_zellivan_records_stored'](1);
            stored();
          }
          resolve();
        };
        transaction.onabort = function () {
          if (wrote) Module['_zellivan_records_stored'](0);
          unavailable('save', transaction.error || request.error);
          resolve();
        };
      });
    }).catch(function (e) {
      db = null;  // opened again by the next save
      unavailable('save', e);
    });
  }

  function stored() {
    counts.stored++;
    if (channel) channel.postMessage('stored');
    // Asked once a save has worked: the browser may keep the site's storage when space is low.
    if (!persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().catch(function () {});
    }
  }

  // After a frame that changed a setting; saves that come while one runs are made after it.
  function save() {
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    counts.saves++;
    withLock(saveOnce).then(function () {
      saving = false;
      if (again) {
        again = false;
        save();
      }
    });
  }

  // Another tab stored, or this one is shown again: what the game reads is the stored file.
  function refresh() {
    if (saving) return;  // a save brings the file in itself
    openDatabase().then(function (database) {
      var request = database.transaction(STORE, 'readonly').objectStore(STORE).get(FILE);
      request.onsuccess = function () {
        if (!saving) bringIn(request.result);
      };
    }).catch(function () {});
  }
  if (channel) channel.onmessage = refresh;
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') refresh();
  });

  return { load: load, save: save, counts: counts };
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(ZELLIVAN_DATA_DIR);
  addRunDependency('zellivan-records');
  zellivanRecordsStore.load(function () { removeRunDependency('zellivan-records'); });
});

Module['zellivanSaveRecords'] = zellivanRecordsStore.save;

// A replay's recording, fetched by the page before the game starts (?replay=URL).
var ZELLIVAN_REPLAY_FILE = '/replay.rec';
Module['preRun'].push(function () {
  if (typeof Module['zellivanReplayText'] === 'string') {
    FS.writeFile(ZELLIVAN_REPLAY_FILE, Module['zellivanReplayText']);
    delete Module['zellivanReplayText'];
  }
});

// The run is over (a replay's verdict, an autoplay's last game): 0, 1 when a replay parted
// from its recording, 2 when the recording was refused.
Module['zellivanRunEnded'] = function (exitCode) {
  window.zellivanExitCode = exitCode;
  if (Module['onRunEnded']) Module['onRunEnded'](exitCode);
};

Module['zellivanFirstFrame'] = function () {
  if (Module['onFirstFrame']) Module['onFirstFrame']();
};

// The scene as the desktop's --dump writes it, what the frames have cost so far, and the
// records' saves.
window.zellivanDump = function () {
  return UTF8ToString(Module['_zellivan_dump']());
};
window.zellivanState = function () {
  return JSON.parse(UTF8ToString(Module['_zellivan_state']()));
};
// The recording of a page opened with ?record, as a file would hold it if the run ended now;
// null without one.
window.zellivanRecording = function () {
  var text = UTF8ToString(Module['_zellivan_recording']());
  return text ? text : null;
};
window.zellivanFrameStats = function (reset) {
  return JSON.parse(UTF8ToString(Module['_zellivan_frame_stats'](reset ? 1 : 0)));
};
window.zellivanRecords = function () {
  return Object.assign({}, zellivanRecordsStore.counts);
};

// SDL asks whether its framebuffer is complete each time it changes render target; Chromium
// answers only once its GPU process has done everything queued before (a frame's drawing, some
// milliseconds to tens of them). A framebuffer holding the texture it was found complete with is
// complete again, until that texture is given new storage.
(function keepCompleteFramebuffers() {
  var COMPLETE = 0x8CD5, READ_FRAMEBUFFER = 0x8CA8, READ_BINDING = 0x8CAA, DRAW_BINDING = 0x8CA6;
  var COLOR_ATTACHMENT0 = 0x8CE0, OBJECT_NAME = 0x8CD1, TEXTURE_BINDING_2D = 0x8069;
  [window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (kind) {
    if (!kind) return;
    var proto = kind.prototype;
    var completeWith = new WeakMap();  // texture -> the framebuffers found complete holding it
    var check = proto.checkFramebufferStatus;
    proto.checkFramebufferStatus = function (target) {
      var framebuffer = this.getParameter(target === READ_FRAMEBUFFER ? READ_BINDING : DRAW_BINDING);
      var texture = framebuffer &&
        this.getFramebufferAttachmentParameter(target, COLOR_ATTACHMENT0, OBJECT_NAME);
      var known = texture && completeWith.get(texture);
      if (known && known.has(framebuffer)) return COMPLETE;
      var status = check.call(this, target);
      if (status === COMPLETE && texture) {
        if (!known) completeWith.set(texture, known = new WeakSet());
        known.add(framebuffer);
      }
      return status;
    };
    ['texImage2D', 'texStorage2D', 'copyTexImage2D'].forEach(function (name) {
      var respecify = proto[name];
      if (!respecify) return;
      proto[name] = function () {
        var texture = this.getParameter(TEXTURE_BINDING_2D);
        if (texture) completeWith.delete(texture);
        return respecify.apply(this, arguments);
      };
    });
  });
})();
