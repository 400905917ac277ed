// The labels of the window and webview that show this page.
(function () {
  'use strict';
  window.__MIREL_INTERNALS__.metadata = {
    currentWindow: { label: __TEMPLATE_window_label__ },
    currentWebview: { label: __TEMPLATE_webview_label__ },
  };
})();
