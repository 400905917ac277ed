// Page listeners of host events. The host registers a listener by adding
// { eventId, handlerId } under the event's name in the listeners object; the
// event delivery function of the main bridge script runs their handlers.
(function () {
  'use strict';
  const internals = window.__MIREL_INTERNALS__;
  if (!Object.prototype.hasOwnProperty.call(internals, 'eventListeners')) {
    Object.defineProperty(internals, 'eventListeners', { value: Object.create(null) });
  }
  const listeners = internals.eventListeners;

  function unregisterListener(event, eventId) {
    const list = listeners[event];
    if (!list) return;
    const index = list.findIndex((listener) => listener.eventId === eventId);
    if (index < 0) return;
    const [removed] = list.splice(index, 1);
    internals.unregisterCallback(removed.handlerId);
  }

  if (!Object.prototype.hasOwnProperty.call(window, '__MIREL_EVENTS__')) {
    Object.defineProperty(window, '__MIREL_EVENTS__', { value: { unregisterListener } });
  }
})();
