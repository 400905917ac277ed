// Drag regions: a left press on an element marked with data-mirel-drag-region
// asks the host to move the window (one click) or to toggle its maximised
// state (double click).
(function () {
  'use strict';
  const attribute = 'data-mirel-drag-region';
  const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const interactiveRoles = new Set([
    'button', 'checkbox', 'combobox', 'gridcell', 'link', 'listbox', 'menuitem', 'menuitemcheckbox',
    'menuitemradio', 'option', 'radio', 'scrollbar', 'searchbox', 'slider', 'spinbutton', 'switch', 'tab',
    'textbox', 'treeitem',
  ]);

  function isClickable(element) {
    if (clickableTags.has(element.tagName.toUpperCase())) return true;
    if (element.isContentEditable) return true;
    const tabIndex = element.getAttribute('tabindex');
    if (tabIndex !== null && tabIndex.trim() !== '-1') return true;
    const role = element.getAttribute('role');
    return role !== null && interactiveRoles.has(role.trim().toLowerCase());
  }

  // Walks from the pressed element to the root. The nearest marked element
  // decides: "false" blocks, "deep" covers its whole subtree, "" and "true"
  // cover that element alone. A clickable element without the attribute on the
  // way blocks the press, so controls inside a region keep working.
  function isDragRegion(target) {
    for (let element = target; element; element = element.parentElement) {
      const value = element.getAttribute(attribute);
      if (value === 'false') return false;
      if (value === 'deep') return true;
      if (value === '' || value === 'true') return element === target;
      if (isClickable(element)) return false;
    }
    return false;
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    if (!(event.target instanceof Element) || !isDragRegion(event.target)) return;
    event.preventDefault();
    const command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
    // Refused in this program; a drag region then does nothing, quietly.
    window.__MIREL_INTERNALS__.invoke(`plugin:window|${command}`).catch(() => {});
  });
})();
