// The main bridge script: the pattern and its dispatcher, the invoke
// transport, the core functions and the event delivery function.
//
// The invoke key is written only here, in the body of this outer function,
// which nothing keeps after it has run. Every function that stays reachable is
// defined inside it and names the key by the variable alone, so neither a
// property nor the source text of any function a page can reach shows it.
(function () {
  'use strict';
  const invokeKey = __TEMPLATE_invoke_key__;
  const osName = __TEMPLATE_os_name__;
  const useHttpsScheme = __TEMPLATE_use_https_scheme__;
  const fetchChannelDataCommand = __TEMPLATE_channel_fetch_command__;
  const callbackHeader = __TEMPLATE_callback_header__;
  const errorHeader = __TEMPLATE_error_header__;
  const invokeKeyHeader = __TEMPLATE_invoke_key_header__;
  const responseHeader = __TEMPLATE_response_header__;
  const invokeKeyField = __TEMPLATE_invoke_key_field__;

  const internals = window.__MIREL_INTERNALS__;
  const own = (object, name) => Object.prototype.hasOwnProperty.call(object, name);

  // Pattern and pattern dispatcher.
  function deepFreeze(object) {
    for (const value of Object.values(object)) {
      if (value && typeof value === 'object') deepFreeze(value);
    }
    return Object.freeze(object);
  }
  if (!own(internals, '__MIREL_PATTERN__')) {
    Object.defineProperty(internals, '__MIREL_PATTERN__', {
      value: deepFreeze({ pattern: __TEMPLATE_pattern__ }),
      enumerable: true,
    });
  }
  internals.ipc = function ipc(message) {
    const pattern = internals.__MIREL_PATTERN__.pattern;
    if (pattern === 'brownfield') {
      sendCall(message);
    } else {
      console.error(`[mirel] unrecognised bridge pattern "${pattern}": the call to ${message.command} is dropped`);
    }
  };

  // Invoke transport.
  let customSchemeFailed = false;

  function schemeUrl(protocol, path) {
    const encoded = encodeURIComponent(path);
    if (osName === 'windows') {
      return `${useHttpsScheme ? 'https' : 'http'}://${protocol}.localhost/${encoded}`;
    }
    return `${protocol}://localhost/${encoded}`;
  }

  function toIpcValue(key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value && typeof value === 'object' && typeof value.__MIREL_TO_IPC__ === 'function') {
      return value.__MIREL_TO_IPC__();
    }
    return value;
  }

  function serialize(value) {
    return JSON.stringify(value, toIpcValue);
  }

  // Buffers go as they are. Everything else, arrays included, goes as JSON: a
  // plain array given to fetch as a body would arrive as its comma-joined
  // text, not as bytes.
  function encodeBody(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      return { body: payload, contentType: 'application/octet-stream' };
    }
    return { body: serialize(payload), contentType: 'application/json' };
  }

  function plainHeaders(headers) {
    return headers ? Object.fromEntries(new Headers(headers)) : {};
  }

  function sendByScheme(message) {
    const { command, callback, error, payload, options } = message;
    // A channel fetch names its channel in a header and carries no payload.
    const { body, contentType } =
      command === fetchChannelDataCommand ? { body: '', contentType: 'application/json' } : encodeBody(payload);
    const headers = new Headers((options && options.headers) || undefined);
    headers.set('Content-Type', contentType);
    headers.set(callbackHeader, String(callback));
    headers.set(errorHeader, String(error));
    headers.set(invokeKeyHeader, invokeKey);
    fetch(schemeUrl('ipc', command), { method: 'POST', body, headers }).then(
      (response) => {
        const target = response.headers.get(responseHeader) === 'ok' ? callback : error;
        const type = (response.headers.get('Content-Type') || '').split(',')[0];
        const read =
          type === 'application/json' ? response.json() : type === 'text/plain' ? response.text() : response.arrayBuffer();
        return read.then(
          (data) => runCallback(target, data),
          (reason) => runCallback(error, reason),
        );
      },
      (reason) => {
        if (!customSchemeFailed) {
          console.warn(
            `[mirel] the bridge's custom-scheme request failed (${reason}); ` +
              'calls go through the post-message interface from now on',
          );
          customSchemeFailed = true;
        }
        try {
          sendCall(message);
        } catch (failure) {
          runCallback(error, failure);
        }
      },
    );
  }

  function sendByPostMessage(message) {
    const { command, callback, error, payload, options } = message;
    const outgoing = {
      command,
      callback,
      error,
      payload,
      options: { ...options, headers: plainHeaders(options && options.headers), blocked: customSchemeFailed },
      [invokeKeyField]: invokeKey,
    };
    window.ipc.postMessage(serialize(outgoing));
  }

  function sendCall(message) {
    if (customSchemeFailed) {
      sendByPostMessage(message);
    } else {
      sendByScheme(message);
    }
  }

  // Core functions.
  function convertFileSrc(filePath, protocol = 'asset') {
    return schemeUrl(protocol, filePath);
  }

  const callbacks = new Map();

  function freshId() {
    const id = new Uint32Array(1);
    do {
      crypto.getRandomValues(id);
    } while (callbacks.has(id[0]));
    return id[0];
  }

  function transformCallback(callback, once = false) {
    const id = freshId();
    callbacks.set(id, (data) => {
      if (once) unregisterCallback(id);
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(`[mirel] no callback is registered under id ${id} (was the page reloaded during the call?)`);
    }
  }

  const waiting = [];
  let waitTimer = null;

  // Runs `send` once the pattern dispatcher exists, in the order of the calls.
  function whenDispatcherReady(send) {
    if (typeof internals.ipc === 'function' && waiting.length === 0) {
      send();
      return;
    }
    waiting.push(send);
    if (waitTimer !== null) return;
    waitTimer = setInterval(() => {
      if (typeof internals.ipc !== 'function') return;
      clearInterval(waitTimer);
      waitTimer = null;
      for (const next of waiting.splice(0)) next();
    }, 50);
  }

  function invoke(command, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((data) => {
        resolve(data);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((data) => {
        reject(data);
        unregisterCallback(callback);
      }, true);
      whenDispatcherReady(() => {
        try {
          internals.ipc({ command, callback, error, payload, options });
        } catch (failure) {
          unregisterCallback(callback);
          unregisterCallback(error);
          reject(failure);
        }
      });
    });
  }

  Object.assign(internals, {
    postMessage: sendCall,
    convertFileSrc,
    transformCallback,
    unregisterCallback,
    runCallback,
    callbacks,
    invoke,
  });

  // Event delivery: runs the handler of every page listener of the event.
  internals.deliverEvent = function deliverEvent(event) {
    const listeners = internals.eventListeners && internals.eventListeners[event.event];
    if (!listeners) return;
    for (const listener of listeners.slice()) runCallback(listener.handlerId, event);
  };
})();
