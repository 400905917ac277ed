// The host's path separator and path-list delimiter, for the path plugin.
(function () {
  'use strict';
  window.__MIREL_INTERNALS__.plugins.path = {
    sep: __TEMPLATE_path_sep__,
    delimiter: __TEMPLATE_path_delimiter__,
  };
})();
