// Runs inside the module before main: the assets reach the file system from the two packs the
// page fetches (page.js, Module.zellivanAssets, described by zellivan.files.json). The first
// screen's pack is written before the game starts; the other whenever it arrives, and then the
// game, which was told the names on their way, hears that they are there.
(function () {
  var later = null;
  var laterWritten = false;
  var gameWaits = false;

  // Each file is a view of the pack's bytes, as emscripten's own packager leaves them.
  function writePack(pack, buffer) {
    var bytes = new Uint8Array(buffer);
    if (bytes.length !== pack.bytes) {
      throw new Error(pack.name + ' has ' + bytes.length + ' bytes, not ' + pack.bytes);
    }
    pack.files.forEach(function (file) {
      var path = '/assets/' + file.path;
      var slash = path.lastIndexOf('/');
      FS.mkdirTree(path.substring(0, slash));
      FS.createDataFile(path.substring(0, slash), path.substring(slash + 1),
                        bytes.subarray(file.start, file.end), true, true, true);
    });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var assets = Module['zellivanAssets'];
    addRunDependency('zellivan-assets');
    // A game recorded or replayed (?record, ?replay) starts with every file there: what it
    // shows never depends on when one arrived, and the recording's fingerprint of them is whole.
    var whole = !!Module['zellivanWholeAssets'];
    Promise.all([assets.index, assets.first]).then(function (got) {
      writePack(got[0].packs[0], got[1]);
      later = got[0].packs[1];
      // The packs hold the game's files repacked: a recording names the folder they came from.
      Module['zellivanAssetsFingerprint'] = got[0].fingerprint || '';
      if (!whole) removeRunDependency('zellivan-assets');
      return assets.later;
    }).then(function (buffer) {
      writePack(later, buffer);
      laterWritten = true;
      if (whole) removeRunDependency('zellivan-assets');
      else if (gameWaits) Module['_zellivan_assets_arrived']();
    });
  });

  // Asked once by the game before it starts: the bare names it must wait for, a name a line.
  Module['zellivanFilesOnTheirWay'] = function () {
    if (laterWritten || !later) return '';
    gameWaits = true;
    return later.files.map(function (file) {
      return file.path.substring(file.path.lastIndexOf('/') + 1);
    }).join('\n');
  };
})();
