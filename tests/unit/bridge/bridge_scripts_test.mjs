// The rendered page scripts, run in a fake page: a node VM context whose
// global is the window, with a recorded fetch and web-message channel.
// Usage: node bridge_scripts_test.mjs <bridge_script_dump>
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { webcrypto } from 'node:crypto';
import inspector from 'node:inspector';
import vm from 'node:vm';

const dump = process.argv[2];
const never = () => new Promise(() => {});

function openPage(os, { fetch = never, flags = [] } = {}) {
  const { key, scripts } = JSON.parse(execFileSync(dump, [os, ...flags], { encoding: 'utf8' }));
  const seen = { warnings: [], errors: [], posted: [], requests: [], listeners: {} };
  const channel = { postMessage: (text) => seen.posted.push(text) };
  const context = vm.createContext({
    console: {
      warn: (...parts) => seen.warnings.push(parts.join(' ')),
      error: (...parts) => seen.errors.push(parts.join(' ')),
      log() {},
    },
    fetch: (url, init) => {
      seen.requests.push({ url, init });
      return fetch(url, init);
    },
    Headers,
    crypto: webcrypto,
    setInterval,
    clearInterval,
    document: { addEventListener: (type, listener) => (seen.listeners[type] = listener) },
    ...(os === 'windows' ? { chrome: { webview: channel } } : { webkit: { messageHandlers: { ipc: channel } } }),
  });
  const run = (code) => vm.runInContext(code, context);
  run('globalThis.window = globalThis; globalThis.Element = class Element {};');
  for (const script of scripts) run(script);
  return { key, scripts, seen, run, internals: run('window.__MIREL_INTERNALS__') };
}

// The objects and functions that a function's closure holds, read through the
// inspector: a function that no property names, but that an exposed function
// calls, is reached this way.
const session = new inspector.Session();
session.connect();
function post(method, params) {
  let failure;
  let outcome;
  session.post(method, { objectGroup: 'walk', ...params }, (error, result) => {
    failure = error;
    outcome = result;
  });
  if (failure) throw failure;
  return outcome;
}
function closureValues(fn) {
  globalThis.__inspected = fn;
  const { result } = post('Runtime.evaluate', { expression: 'globalThis.__inspected' });
  const { internalProperties = [] } = post('Runtime.getProperties', { objectId: result.objectId, ownProperties: true });
  const scopes = internalProperties.find((property) => property.name === '[[Scopes]]');
  const values = [];
  for (const scope of scopes ? post('Runtime.getProperties', { objectId: scopes.value.objectId }).result : []) {
    if (!scope.value || !scope.value.objectId || scope.value.description === 'Global') continue;
    for (const variable of post('Runtime.getProperties', { objectId: scope.value.objectId }).result) {
      if (!variable.value || !variable.value.objectId) continue;
      post('Runtime.callFunctionOn', {
        objectId: variable.value.objectId,
        functionDeclaration: 'function () { globalThis.__inspected = this; }',
      });
      values.push([variable.name, globalThis.__inspected]);
    }
  }
  post('Runtime.releaseObjectGroup', {});
  delete globalThis.__inspected;
  return values;
}

// Values from the page's realm compare by their JSON text.
const same = (actual, expected) => assert.equal(JSON.stringify(actual), JSON.stringify(expected));

const settle = (promise) =>
  promise.then(
    (value) => ({ resolved: value }),
    (reason) => ({ rejected: reason }),
  );

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

for (const os of ['linux', 'windows']) {
  test(`${os}: the globals exist and cannot be replaced`, () => {
    const { run, internals } = openPage(os);
    for (const name of ['__MIREL__', '__MIREL_INTERNALS__', '__MIREL_EVENTS__', 'ipc']) {
      const descriptor = run(`Object.getOwnPropertyDescriptor(window, '${name}')`);
      assert.equal(descriptor.writable, false, name);
      assert.equal(descriptor.configurable, false, name);
      assert.throws(() => run(`'use strict'; window.${name} = 1;`), { name: 'TypeError' }, name);
      const before = run(`window.${name}`);
      run(`delete window.${name};`);
      assert.equal(run(`window.${name}`), before, name);
    }
    assert.equal(run('window.__MIREL__'), true);

    assert.equal(run('Object.isFrozen(window.ipc)'), true);
    same(run('Object.getOwnPropertyNames(window.ipc)'), ['postMessage']);
    same(run('Object.keys(window.__MIREL_EVENTS__)'), ['unregisterListener']);

    for (const name of ['ipc', 'postMessage', 'convertFileSrc', 'transformCallback', 'unregisterCallback',
                        'runCallback', 'invoke']) {
      assert.equal(typeof internals[name], 'function', name);
    }
    assert.equal(run('window.__MIREL_INTERNALS__.callbacks instanceof Map'), true);
    same(internals.metadata, { currentWindow: { label: 'main' }, currentWebview: { label: 'main' } });
    same(internals.plugins.path, os === 'windows' ? { sep: '\\', delimiter: ';' } : { sep: '/', delimiter: ':' });

    const pattern = internals.__MIREL_PATTERN__;
    same(pattern, { pattern: 'brownfield' });
    assert.equal(Object.isFrozen(pattern), true);
    assert.throws(() => run(`'use strict'; window.__MIREL_INTERNALS__.__MIREL_PATTERN__ = {};`), { name: 'TypeError' });
  });

  test(`${os}: the invoke key is in no property and no function's source`, async () => {
    const { key, run, seen } = openPage(os);
    // Pending calls, so that their handlers are registered while we look.
    run(`__MIREL_INTERNALS__.invoke('plugin:window|set_title', { title: 'x' })`);
    run(`__MIREL_INTERNALS__.invoke('greet')`);
    await tick();
    // The key did travel with the calls, so a leak would be there to find.
    assert.equal(seen.requests[0].init.headers.get('Mirel-Invoke-Key'), key);
    const isPageMap = run('(value) => value instanceof Map');
    const isPageFunction = run('(value) => value instanceof Function');

    const leaks = [];
    const visited = new Set();
    const visit = (value, path) => {
      if (typeof value === 'string') {
        if (value.includes(key)) leaks.push(path);
        return;
      }
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null || visited.has(value)) return;
      visited.add(value);
      if (typeof value === 'function') {
        if (Function.prototype.toString.call(value).includes(key)) leaks.push(`${path} (source)`);
        // Closures of the page's own functions; the key itself is meant to
        // sit in one as a string, so only functions and objects are followed.
        if (isPageFunction(value)) {
          for (const [name, held] of closureValues(value)) visit(held, `${path} [closure ${name}]`);
        }
      }
      for (const property of Reflect.ownKeys(value)) {
        const descriptor = Reflect.getOwnPropertyDescriptor(value, property);
        const at = `${path}.${String(property)}`;
        if ('value' in descriptor) visit(descriptor.value, at);
        visit(descriptor.get, `${at}[get]`);
        visit(descriptor.set, `${at}[set]`);
      }
      visit(Reflect.getPrototypeOf(value), `${path}.[[Prototype]]`);
      if (value instanceof Map || isPageMap(value)) {
        for (const [k, v] of Map.prototype.entries.call(value)) {
          visit(k, `${path}<${String(k)}>`);
          visit(v, `${path}<${String(k)}>.value`);
        }
      }
    };
    visit(run('globalThis'), 'window');
    visit(seen.listeners, 'document listeners');
    assert.deepEqual(leaks, []);

    // The walk itself finds a key where one is put.
    run(`window.__probe = { deep: [() => '${key}'] }`);
    visited.clear();
    visit(run('globalThis'), 'window');
    assert.deepEqual(leaks, ['window.__probe.deep.0 (source)']);
  });

  test(`${os}: convertFileSrc names the scheme in its served form`, () => {
    const cases = [
      [[], ['a b/c.png'], { linux: 'asset://localhost/a%20b%2Fc.png', windows: 'http://asset.localhost/a%20b%2Fc.png' }],
      [[], ['/index.html', 'mirel'], { linux: 'mirel://localhost/%2Findex.html', windows: 'http://mirel.localhost/%2Findex.html' }],
      [['https'], ['x', 'ipc'], { linux: 'ipc://localhost/x', windows: 'https://ipc.localhost/x' }],
    ];
    for (const [flags, args, expected] of cases) {
      assert.equal(openPage(os, { flags }).internals.convertFileSrc(...args), expected[os]);
    }
  });

  test(`${os}: calls travel over the ipc scheme with their headers and payload`, async () => {
    const address = os === 'windows' ? 'http://ipc.localhost/' : 'ipc://localhost/';
    const cases = [
      {
        payload: `{ a: new Map([['k', 1]]), b: new Uint8Array([1, 2]), c: new Uint8Array([3]).buffer,
                    d: { __MIREL_TO_IPC__: () => 'replaced' }, e: undefined }`,
        type: 'application/json',
        body: '{"a":{"k":1},"b":[1,2],"c":[3],"d":"replaced"}',
      },
      { payload: 'undefined', type: 'application/json', body: '{}' },
      { payload: `[1, 'two']`, type: 'application/json', body: '[1,"two"]' },
      { payload: 'null', type: 'application/json', body: 'null' },
      { payload: 'new Uint8Array([1, 2, 255])', type: 'application/octet-stream', bytes: [1, 2, 255] },
      { payload: 'new Uint16Array([258]).buffer', type: 'application/octet-stream', bytes: [2, 1] },
      { command: 'plugin:__mirel_channel__|fetch', payload: '{ x: 1 }', type: 'application/json', body: '' },
    ];
    for (const { command = 'plugin:window|set_title', payload, type, body, bytes } of cases) {
      const { key, run, seen, internals } = openPage(os);
      run(`__MIREL_INTERNALS__.invoke(${JSON.stringify(command)}, ${payload}, { headers: { 'X-Extra': 'v' } })`);
      await tick();
      const [{ url, init }] = seen.requests;
      assert.equal(url, address + encodeURIComponent(command));
      assert.equal(init.method, 'POST');
      assert.equal(init.headers.get('Content-Type'), type);
      assert.equal(init.headers.get('X-Extra'), 'v');
      assert.equal(init.headers.get('Mirel-Invoke-Key'), key);
      for (const header of ['Mirel-Callback', 'Mirel-Error']) {
        const id = init.headers.get(header);
        assert.match(id, /^\d+$/);
        assert.equal(internals.callbacks.has(Number(id)), true, header);
      }
      if (bytes) {
        const view = ArrayBuffer.isView(init.body) ? init.body : new Uint8Array(init.body);
        assert.deepEqual([...new Uint8Array(view.buffer, view.byteOffset, view.byteLength)], bytes);
      } else {
        assert.equal(init.body, body);
      }
      assert.deepEqual(seen.posted, []);
    }
  });

  test(`${os}: answers settle the call and release both handlers`, async () => {
    const cases = [
      { answer: ['{"a":1}', { 'Mirel-Response': 'ok', 'Content-Type': 'application/json' }], resolved: { a: 1 } },
      {
        answer: ['"Command plugin:window|set_title not allowed by ACL"',
                 { 'Mirel-Response': 'error', 'Content-Type': 'application/json' }],
        rejected: 'Command plugin:window|set_title not allowed by ACL',
      },
      { answer: ['missing Origin header', { 'Content-Type': 'text/plain' }, 500], rejected: 'missing Origin header' },
      { answer: ['[1]', { 'Mirel-Response': 'ok', 'Content-Type': 'application/json, text/plain' }], resolved: [1] },
      {
        answer: [new Uint8Array([7, 8]), { 'Mirel-Response': 'ok', 'Content-Type': 'application/octet-stream' }],
        resolvedBytes: [7, 8],
      },
    ];
    for (const { answer: [body, headers, status = 200], resolved, rejected, resolvedBytes } of cases) {
      const { run, internals } = openPage(os, { fetch: async () => new Response(body, { status, headers }) });
      const outcome = await settle(run(`__MIREL_INTERNALS__.invoke('plugin:window|set_title')`));
      if (resolvedBytes) {
        assert.deepEqual([...new Uint8Array(outcome.resolved)], resolvedBytes);
      } else if (rejected !== undefined) {
        assert.equal(outcome.rejected, rejected);
      } else {
        same(outcome.resolved, resolved);
      }
      assert.equal(internals.callbacks.size, 0);
    }
  });

  test(`${os}: a blocked ipc scheme falls back to post-message after one warning`, async () => {
    const { key, run, seen, internals } = openPage(os, {
      fetch: async () => {
        throw new TypeError('Load failed: blocked by Content Security Policy');
      },
    });
    const first = [
      run(`__MIREL_INTERNALS__.invoke('plugin:app|version', new Uint8Array([5]), { headers: { 'X-Extra': 'v' } })`),
      run(`__MIREL_INTERNALS__.invoke('plugin:app|name')`),
    ];
    await tick();
    await tick();
    assert.equal(seen.requests.length, 2);
    assert.equal(seen.warnings.length, 1);
    assert.match(seen.warnings[0], /post-message/);

    run(`__MIREL_INTERNALS__.invoke('plugin:app|identifier')`);
    assert.equal(seen.requests.length, 2, 'later calls go straight to post-message');
    assert.equal(seen.warnings.length, 1);

    const messages = seen.posted.map((text) => JSON.parse(text));
    assert.equal(messages.length, 3);
    const [version] = messages;
    assert.deepEqual(Object.keys(version).sort(),
                     ['__MIREL_INVOKE_KEY__', 'callback', 'command', 'error', 'options', 'payload']);
    assert.equal(version.command, 'plugin:app|version');
    assert.deepEqual(version.payload, [5]);
    assert.deepEqual(version.options, { headers: { 'x-extra': 'v' }, blocked: true });
    assert.equal(version.__MIREL_INVOKE_KEY__, key);
    assert.equal(internals.callbacks.has(version.callback), true);
    assert.equal(internals.callbacks.has(version.error), true);

    // The host answers by running this script in the page.
    run(`window.__MIREL_INTERNALS__.runCallback(${version.error}, "Command plugin:app|version not allowed by ACL")`);
    assert.deepEqual(await settle(first[0]), { rejected: 'Command plugin:app|version not allowed by ACL' });
    run(`window.__MIREL_INTERNALS__.runCallback(${messages[1].callback}, "Mirel")`);
    assert.deepEqual(await settle(first[1]), { resolved: 'Mirel' });
    assert.equal(internals.callbacks.size, 2, 'only the pending third call keeps its handlers');
    assert.deepEqual(seen.errors, []);
  });

  test(`${os}: a call that cannot be sent is rejected, not left pending`, async () => {
    const blocked = async () => {
      throw new TypeError('Load failed');
    };
    // Raw bytes go over the scheme as they are; by post-message they must be
    // JSON, which 64-bit integers cannot be.
    const cases = [
      [{}, `__MIREL_INTERNALS__.invoke('c', { big: 1n })`],
      [{ fetch: blocked }, `__MIREL_INTERNALS__.invoke('c', new BigInt64Array([1n]))`],
      [{}, `__MIREL_INTERNALS__.invoke('c', {}, { headers: { 'bad name': 'v' } })`],
    ];
    for (const [setup, call] of cases) {
      const { run, internals } = openPage(os, setup);
      const outcome = await settle(run(call));
      assert.equal(outcome.rejected?.name, 'TypeError', call);
      assert.equal(internals.callbacks.size, 0, call);
    }
  });

  test(`${os}: window.ipc posts to the engine's message channel`, () => {
    const { run, seen } = openPage(os);
    run(`window.ipc.postMessage('hello')`);
    assert.deepEqual(seen.posted, ['hello']);
  });
}

test('an answer for an unknown identifier only warns', () => {
  const { internals, seen } = openPage('linux');
  internals.runCallback(12345, 'late');
  assert.equal(seen.warnings.length, 1);
  assert.match(seen.warnings[0], /12345/);
});

test('an unrecognised pattern drops the call with an error', async () => {
  const { run, seen } = openPage('linux', { flags: ['pattern=isolation'] });
  const call = settle(run(`__MIREL_INTERNALS__.invoke('plugin:app|version')`));
  await tick();
  assert.deepEqual(seen.requests, []);
  assert.deepEqual(seen.posted, []);
  assert.equal(seen.errors.length, 1);
  assert.match(seen.errors[0], /isolation/);
  assert.equal(await Promise.race([call, tick().then(() => 'pending')]), 'pending');
});

test('events reach their listeners until unregistered', () => {
  const { run } = openPage('linux');
  run(`
    window.got = [];
    const internals = window.__MIREL_INTERNALS__;
    window.handler = internals.transformCallback((event) => window.got.push(event.payload));
    internals.eventListeners.tick = [{ eventId: 1, handlerId: window.handler }];
    internals.deliverEvent({ event: 'tick', id: 1, payload: 5 });
    window.__MIREL_EVENTS__.unregisterListener('tick', 1);
    internals.deliverEvent({ event: 'tick', id: 1, payload: 6 });
  `);
  same(run('window.got'), [5]);
  assert.equal(run('window.__MIREL_INTERNALS__.callbacks.has(window.handler)'), false);
});

test('drag regions ask to move or maximise the window', async () => {
  // Each case: the tree from the root down to the pressed element, as
  // [tag, attributes, contentEditable]; the press; the command sent, if any.
  const region = (value) => ({ 'data-mirel-drag-region': value });
  const cases = [
    { path: [['DIV', region('')]], detail: 1, command: 'start_dragging' },
    { path: [['DIV', region('')]], detail: 2, command: 'internal_toggle_maximize' },
    { path: [['DIV', region('')]], detail: 3 },
    { path: [['DIV', region('')]], detail: 1, button: 2 },
    { path: [['DIV', region('true')]], detail: 1, command: 'start_dragging' },
    { path: [['DIV', region('')], ['SPAN', {}]], detail: 1 },
    { path: [['DIV', region('true')], ['SPAN', {}]], detail: 1 },
    { path: [['DIV', region('deep')], ['P', {}], ['SPAN', {}]], detail: 1, command: 'start_dragging' },
    { path: [['DIV', region('deep')], ['BUTTON', {}]], detail: 1 },
    { path: [['DIV', region('deep')], ['BUTTON', {}], ['SPAN', {}]], detail: 1 },
    { path: [['DIV', region('deep')], ['BUTTON', region('')]], detail: 1, command: 'start_dragging' },
    { path: [['DIV', region('deep')], ['a', {}]], detail: 1 },
    { path: [['DIV', region('deep')], ['DIV', { tabindex: '0' }]], detail: 1 },
    { path: [['DIV', region('deep')], ['DIV', { tabindex: '-1' }]], detail: 1, command: 'start_dragging' },
    { path: [['DIV', region('deep')], ['DIV', { role: 'Button' }]], detail: 1 },
    { path: [['DIV', region('deep')], ['DIV', {}, true]], detail: 1 },
    { path: [['DIV', region('deep')], ['DIV', region('false')], ['SPAN', {}]], detail: 1 },
    { path: [['DIV', region('deep')], ['DIV', region('yes')]], detail: 1, command: 'start_dragging' },
    { path: [['SECTION', {}]], detail: 1 },
  ];
  for (const { path, detail, button = 0, command } of cases) {
    const { run, seen } = openPage('linux');
    const build = run(`(path) => path.reduce((parent, [tagName, attributes, editable]) => {
      const element = new Element();
      Object.assign(element, { tagName, parentElement: parent, isContentEditable: !!editable });
      element.getAttribute = (name) => (name in attributes ? attributes[name] : null);
      return element;
    }, null)`);
    let prevented = false;
    seen.listeners.mousedown({ button, detail, target: build(path), preventDefault: () => (prevented = true) });
    await tick();
    const sent = seen.requests.map(({ url }) => decodeURIComponent(url.slice('ipc://localhost/'.length)));
    const label = JSON.stringify({ path, detail, button });
    assert.deepEqual(sent, command ? [`plugin:window|${command}`] : [], label);
    assert.equal(prevented, !!command, label);
  }
});

test('the prototype is frozen only when asked', () => {
  assert.equal(openPage('linux').run('Object.isFrozen(Object.prototype)'), false);
  assert.equal(openPage('linux', { flags: ['freeze-prototype'] }).run('Object.isFrozen(Object.prototype)'), true);
});
