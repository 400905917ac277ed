// The bridge marker and the bridge internals object, which every other bridge
// script relies on. Both are read-only properties of the window; the internals
// object is kept when it already exists.
(function () {
  'use strict';
  const own = (name) => Object.prototype.hasOwnProperty.call(window, name);
  if (!own('__MIREL__')) {
    Object.defineProperty(window, '__MIREL__', { value: true });
  }
  if (!own('__MIREL_INTERNALS__')) {
    Object.defineProperty(window, '__MIREL_INTERNALS__', { value: { plugins: {} } });
  }
})();
