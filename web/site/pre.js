// Runs inside the module before main: the data folder lives on IndexedDB and is read back
// before the game starts, and every save is written back (Module.zellivanPersist, called by
// the game after a frame that saved). Also the hooks the page's tests read.
var ZELLIVAN_DATA_DIR = '/zellivan';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(ZELLIVAN_DATA_DIR);
  FS.mount(IDBFS, {}, ZELLIVAN_DATA_DIR);
  addRunDependency('zellivan-records');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (some private windows) the game plays and remembers nothing.
    if (error) console.log('records: cannot read IndexedDB (' + error + '); nothing is kept');
    removeRunDependency('zellivan-records');
  });
});

(function () {
  var writing = false;
  var again = false;
  Module['zellivanPersist'] = function () {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) console.log('records: cannot write IndexedDB (' + error + ')');
      if (again) {
        again = false;
        Module['zellivanPersist']();
        return;
      }
      Module['zellivanPersisted'] = (Module['zellivanPersisted'] || 0) + 1;
    });
  };
})();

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

// The scene as the desktop's --dump writes it, and what the frames have cost so far.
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
