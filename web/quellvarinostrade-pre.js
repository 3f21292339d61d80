// Runs inside the game's module before it starts: the command line from the page's query
// string, and the user folder (config.ini, the save, screenshots) kept in IndexedDB.
(function () {
  'use strict';
  // Where the game keeps its writable files (HOME's data folder, as for an installed game).
  var userFolder = '/home/web_user/.local/share/quellvarinostrade';

  // ?autoplay&stage=3 -> --autoplay --stage 3; a comma separates the values of an option
  // that takes two (?screenshot-at=600,shot.png).
  var args = ['--data-dir', '/game'];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (!/^[a-z][a-z0-9-]*$/.test(key)) return;
    args.push('--' + key);
    if (value !== '') args.push.apply(args, value.split(','));
  });
  Module['arguments'] = args;

  // Writes are copied to IndexedDB after each file written there is closed or renamed into
  // place; one copy at a time, another after it when more was written meanwhile.
  var syncing = false, again = false;
  Module['userFilesState'] = 'loading';
  function syncUserFiles() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    Module['userFilesState'] = 'saving';
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) err('the user files could not be saved in the browser: ' + error);
      if (again) {
        again = false;
        syncUserFiles();
        return;
      }
      Module['userFilesState'] = error ? 'failed' : 'saved';
    });
  }
  Module['syncUserFiles'] = syncUserFiles;
  function inUserFolder(path) {
    return typeof path === 'string' && path.indexOf(userFolder + '/') === 0;
  }

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    FS.mkdirTree(userFolder);
    FS.mount(IDBFS, {}, userFolder);
    addRunDependency('user-files');
    FS.syncfs(true, function (error) {
      if (error) err('the saved user files could not be read: ' + error);
      Module['userFilesState'] = 'loaded';
      removeRunDependency('user-files');
    });
    var close = FS.close, rename = FS.rename;
    FS.close = function (stream) {
      var wrote = (stream.flags & 3) !== 0 && inUserFolder(stream.path);
      var result = close.apply(this, arguments);
      if (wrote) syncUserFiles();
      return result;
    };
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      if (inUserFolder(to)) syncUserFiles();
      return result;
    };
  });
})();
