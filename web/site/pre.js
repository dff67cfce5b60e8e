// Runs inside the module before main: the data folder lives on IndexedDB and is read back
// before the game starts, and every save is written back (Module.zellivanPersist, called by
// the game after a frame that saved). Also the hooks the page's tests read.
var ZELLIVAN_DATA_DIR = '/zellivan';

Module['preRun'] = Module['preRun'] || [];
// A recording the page was asked to play back (?replay=NAME.rec), fetched from the page's folder.
Module['preRun'].push(function () {
  var name = Module['zellivanReplay'];
  if (!name) return;
  addRunDependency('zellivan-replay');
  fetch(name, { credentials: 'same-origin' })
    .then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    })
    .then(function (bytes) {
      FS.writeFile('/replay.rec', new Uint8Array(bytes));
      removeRunDependency('zellivan-replay');
    })
    .catch(function (error) {
      // The game then says it cannot open the recording.
      console.log('replay: ' + (error.message || error));
      removeRunDependency('zellivan-replay');
    });
});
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
window.zellivanFrameStats = function (reset) {
  return JSON.parse(UTF8ToString(Module['_zellivan_frame_stats'](reset ? 1 : 0)));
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
