// The player's profile folder in the page (linked into the loader ahead of the
// program, --pre-js). A page has no disk: the folder lives in the page's
// memory, mounted on IndexedDB (emscripten's IDBFS), so that a reload or a
// later visit continues where the player left off.
// - Before the program starts, the stored folder is read back; the game then
//   opens the profile from it as it would from a disk (a damaged or foreign
//   database is salvaged or refused there, as natively). A folder that cannot
//   be read stops the page with a message: starting on an empty profile would
//   overwrite the stored progress at the first copy.
// - After each commit that changed a file (profileFilesChanged), and when the
//   page is hidden or left, the files that changed are copied to IndexedDB.
//   At most one copy runs at a time; a change during a copy asks for one more
//   after it.
// - A second tab of the game would overwrite the first one's progress: where the
//   browser has Web Locks (secure pages), a second tab is refused.
// In node (the headless build's bot) the folder named by --profile is the real
// folder of that name on the disk, as for the native game; without --profile
// the profile lives in memory for the run.
(function () {
  var folder = '/profile';  // the game's profile folder is <folder>/ringrise (XDG_DATA_HOME)
  var state = {
    mounted: false,
    running: false,  // a copy is under way
    again: false,    // something changed during it
    copies: 0,       // copies finished, for the page's tests
    failure: '',     // why the last copy failed, empty once one succeeds
    sync: function () {}
  };
  Module.ringriseProfile = state;

  function problem(text) {
    console.error('ringrise: ' + text);
    if (typeof Module.showProblem === 'function') Module.showProblem(text);
  }

  // What IndexedDB holds: each path's modification time as last stored.
  var stored = {};
  var storedOf = function (local) {
    var times = {};
    Object.keys(local.entries).forEach(function (path) {
      times[path] = local.entries[path].timestamp.getTime();
    });
    return times;
  };

  // One transaction with the files changed since the last copy (and the
  // removal of those that went), in IDBFS's own format so that the next
  // visit reads them back with FS.syncfs. A player may close the tab any
  // moment after a clear: the copy goes out at once, with no reading of what
  // the store holds first (FS.syncfs would), and commits as soon as its
  // writes are done.
  function copyOut() {
    if (!state.mounted) return;
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    state.again = false;
    var finish = function (error, times) {
      state.running = false;
      state.copies += 1;
      if (error) {
        var why = String(error && (error.message || error.name || error.errno) || error);
        if (!state.failure) problem('progress could not be kept in this browser (' + why + '); will retry');
        state.failure = why;
        state.again = true;  // the next change or hiding tries again, with everything since
      } else {
        stored = times;
        if (state.failure) {
          console.warn('ringrise: progress kept in this browser again');
          state.failure = '';
        }
      }
      if (state.again && !error) copyOut();
    };
    var mount = FS.lookupPath(folder).node.mount;
    IDBFS.getLocalSet(mount, function (error, local) {
      if (error) return finish(error);
      var times = storedOf(local);
      var changed = Object.keys(times).filter(function (path) { return stored[path] !== times[path]; });
      var gone = Object.keys(stored).filter(function (path) { return !(path in times); });
      if (!changed.length && !gone.length) return finish(null, times);
      IDBFS.getDB(folder, function (error, db) {
        if (error) return finish(error);
        var transaction;
        try {
          transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return finish(e);
        }
        var files = transaction.objectStore(IDBFS.DB_STORE_NAME);
        transaction.oncomplete = function () { finish(null, times); };
        transaction.onabort = function () { finish(transaction.error || 'the copy was aborted'); };
        try {
          // Folders first, so that a later visit makes them before their files.
          changed.sort().forEach(function (path) {
            IDBFS.loadLocalEntry(path, function (error, entry) {
              if (error) throw error;
              files.put(entry, path);
            });
          });
          gone.forEach(function (path) { files.delete(path); });
          if (transaction.commit) transaction.commit();
        } catch (e) {
          try { transaction.abort(); } catch (ignored) { /* already ended */ }
        }
      });
    });
  }

  function mountInBrowser() {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    ENV.XDG_DATA_HOME = folder;
    addRunDependency('ringrise-profile');
    var readBack = function () {
      FS.syncfs(true, function (error) {
        if (error) {
          problem('the saved progress cannot be read in this browser (' +
                  String(error.message || error.name || error) + '), so the game does not start');
          return;  // the program never starts
        }
        state.mounted = true;
        state.sync = copyOut;
        IDBFS.getLocalSet(FS.lookupPath(folder).node.mount, function (error, local) {
          if (!error) stored = storedOf(local);
        });
        var hidden = function () { if (document.visibilityState === 'hidden') copyOut(); };
        document.addEventListener('visibilitychange', hidden);
        window.addEventListener('pagehide', copyOut);
        removeRunDependency('ringrise-profile');
      });
    };
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request('ringrise-profile', { ifAvailable: true }, function (lock) {
        if (!lock) {
          problem('Ringrise is already open in another tab of this browser; close this one');
          return undefined;
        }
        readBack();
        return new Promise(function () {});  // held while the page lives
      });
    } else {
      readBack();
    }
  }

  function mountInNode() {
    var args = typeof arguments_ !== 'undefined' ? arguments_ : [];
    var dir = '';
    for (var i = 0; i < args.length; ++i) {
      if (args[i] === '--profile' && i + 1 < args.length) dir = args[i + 1];
      else if (args[i].indexOf('--profile=') === 0) dir = args[i].slice(10);
    }
    if (!dir) return;
    var path = require('path');
    var real = path.resolve(dir);
    require('fs').mkdirSync(real, { recursive: true });
    // The program sees the folder under the name it was given (relative to '/').
    var inside = dir.charAt(0) === '/' ? dir : '/' + dir;
    FS.mkdirTree(inside);
    FS.mount(NODEFS, { root: real }, inside);
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    if (typeof ENVIRONMENT_IS_NODE !== 'undefined' && ENVIRONMENT_IS_NODE) {
      mountInNode();
    } else if (typeof indexedDB !== 'undefined') {
      mountInBrowser();
    } else {
      problem('this browser offers no storage (IndexedDB), so progress cannot be kept and the game does not start');
      addRunDependency('ringrise-profile');
    }
  });
})();
