// Probes of the page bridge as a page of the service sees it. Each probe
// reports what it observed to the service, which the test then checks.
"use strict";

const REPORT = (window.PROBE_REPORT_BASE || "") + "/report/";
function report(name, data) {
  return fetch(REPORT + name, { method: "POST", body: JSON.stringify(data) });
}
function settle(promise) {
  return promise.then((value) => ({ ok: value }), (error) => ({ err: String(error) }));
}
function within(promise, ms) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve("pending"), ms))]);
}
function describe(name) {
  const d = Object.getOwnPropertyDescriptor(window, name);
  return d ? { writable: !!d.writable, configurable: !!d.configurable, hasSetter: !!d.set } : null;
}

// The bridge sends each call with the page's fetch; watching it shows the
// key that the bridge attaches, so that the probes can look for it.
let capturedKey = null;
const pageFetch = window.fetch;
window.fetch = function (input, init) {
  if (init && init.headers) {
    const key = new Headers(init.headers).get("Mirel-Invoke-Key");
    if (key) capturedKey = key;
  }
  return pageFetch.apply(this, arguments);
};

const warnings = [];
const pageWarn = console.warn;
console.warn = function (...args) {
  warnings.push(args.map(String).join(" "));
  return pageWarn.apply(this, args);
};

function ipcUrl(command) {
  return window.__MIREL_INTERNALS__.convertFileSrc(command, "ipc");
}

async function rawIpc(method, command, headers, body) {
  try {
    const r = await pageFetch(ipcUrl(command), { method, headers, body });
    return { status: r.status, type: r.headers.get("Content-Type"), response: r.headers.get("Mirel-Response"),
             body: await r.text() };
  } catch (e) {
    return { failed: String(e) };
  }
}

function findKey(key) {
  // Every value reachable from the page's globals, a few levels deep.
  const seen = new Set();
  const hits = [];
  function visit(value, path, depth) {
    if (value === null || value === undefined) return;
    if (typeof value === "string") {
      if (value.includes(key)) hits.push(path);
      return;
    }
    if (typeof value !== "object" && typeof value !== "function") return;
    if (seen.has(value) || depth > 4) return;
    seen.add(value);
    if (typeof value === "function") {
      let source = "";
      try { source = Function.prototype.toString.call(value); } catch (e) {}
      if (source.includes(key)) hits.push(path + "()");
    }
    let names = [];
    try { names = Object.getOwnPropertyNames(value); } catch (e) {}
    for (const n of names) {
      if (value === window && /^(document|frames|self|window|parent|top|opener|localStorage|sessionStorage|indexedDB)$/.test(n)) continue;
      let child;
      try { child = value[n]; } catch (e) { continue; }
      visit(child, path + "." + n, depth + 1);
    }
  }
  visit(window, "window", 0);
  for (const s of document.scripts) if (s.textContent.includes(key)) hits.push("script element");
  return hits;
}

async function probeBridge() {
  const I = window.__MIREL_INTERNALS__;
  const out = {};
  out.marker = window.__MIREL__;
  try { window.__MIREL__ = false; } catch (e) {}
  try { window.__MIREL_INTERNALS__ = null; } catch (e) {}
  out.markerAfterAssign = window.__MIREL__;
  out.internalsKept = window.__MIREL_INTERNALS__ === I;
  out.descriptors = {
    marker: describe("__MIREL__"), internals: describe("__MIREL_INTERNALS__"),
    events: describe("__MIREL_EVENTS__"), ipc: describe("ipc"),
  };
  out.ipcFrozen = Object.isFrozen(window.ipc);
  out.ipcMembers = Object.keys(window.ipc);
  out.pattern = I.__MIREL_PATTERN__ && I.__MIREL_PATTERN__.pattern;
  out.patternFrozen = Object.isFrozen(I.__MIREL_PATTERN__);
  out.members = ["plugins", "metadata", "ipc", "postMessage", "convertFileSrc", "transformCallback",
                 "unregisterCallback", "runCallback", "callbacks", "invoke"].filter((m) => !(m in I));
  out.metadata = I.metadata;
  out.eventsUnregister = typeof (window.__MIREL_EVENTS__ || {}).unregisterListener;

  const commands = ["plugin:window|title", "plugin:app|version", "plugin:event|listen",
                    "plugin:webview|print", "plugin:tray|new", "plugin:log|log", "greet", "plugin:"];
  out.invoke = {};
  for (const c of commands) out.invoke[c] = await within(settle(I.invoke(c, {})), 5000);
  out.channel = await within(settle(I.invoke("plugin:__mirel_channel__|fetch", {})), 5000);
  out.warningsAfterInvoke = warnings.length;

  const json = { "Content-Type": "application/json" };
  const key = capturedKey;
  out.keyCaptured = typeof key === "string" && key.length === 20;
  const calls = { "Mirel-Callback": "1", "Mirel-Error": "2" };
  out.transport = {
    options: await rawIpc("OPTIONS", "plugin:window|title"),
    get: await rawIpc("GET", "plugin:window|title"),
    noCallback: await rawIpc("POST", "plugin:window|title", { ...json, "Mirel-Invoke-Key": key, "Mirel-Error": "2" }, "{}"),
    badCallback: await rawIpc("POST", "plugin:window|title", { ...json, "Mirel-Invoke-Key": key, "Mirel-Callback": "abc", "Mirel-Error": "2" }, "{}"),
    noKey: await rawIpc("POST", "plugin:window|title", { ...json, ...calls }, "{}"),
    textPlain: await rawIpc("POST", "plugin:window|title", { "Content-Type": "text/plain", "Mirel-Invoke-Key": key, ...calls }, "x"),
    badJson: await rawIpc("POST", "plugin:window|title", { ...json, "Mirel-Invoke-Key": key, ...calls }, "{"),
    emptyJson: await rawIpc("POST", "plugin:window|title", { ...json, "Mirel-Invoke-Key": key, ...calls }, ""),
  };
  out.wrongKey = await within(rawIpc("POST", "plugin:window|title", { ...json, "Mirel-Invoke-Key": "00000000000000000000", ...calls }, "{}"), 2000);

  out.local = {};
  for (const path of ["/", "/index.html", "/missing.js", "/picture.svg"]) {
    try {
      const r = await pageFetch("mirel://localhost" + path);
      out.local[path] = { status: r.status, type: r.headers.get("Content-Type"), body: await r.text() };
    } catch (e) {
      out.local[path] = { failed: String(e) };
    }
  }
  out.keyFound = key ? findKey(key) : ["no key captured"];
  return out;
}
