// Headless Chromium driven over its DevTools pipe, and a static server for
// the site on 127.0.0.1: what the page tests and the page's benchmark share.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

function findChromium() {
  if (process.env.QV_CHROMIUM) return process.env.QV_CHROMIUM;
  for (const dir of (process.env.PATH || "/usr/bin").split(":")) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* next */ }
    }
  }
  return null;
}

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".png": "image/png", ".webmanifest": "application/manifest+json",
};

// Serves a folder on 127.0.0.1 at a free port; resolves to the server.
function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
    const target = file.endsWith(path.sep) ? path.join(file, "index.html") : file;
    if (!target.startsWith(root + path.sep) && target !== root) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(target, (error, data) => {
      if (error) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": kTypes[path.extname(target)] || "application/octet-stream" });
      res.end(data);
    });
  });
  // Stops at once, open connections and all (a browser keeps some alive).
  server.stop = () => { server.close(); server.closeAllConnections(); };
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

class Browser {
  // Starts Chromium with a profile of its own (removed at close).
  static async start(binary, extraArgs = []) {
    const b = new Browser();
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), "qvane-browser-"));
    const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-quic",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--remote-debugging-pipe",
                  "--user-data-dir=" + b.profile, ...extraArgs];
    // Chromium refuses to start as root without this; users are not root.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    args.push("about:blank");
    // A process group of its own, so that closing ends its helpers too.
    b.child = spawn(binary, args,
                    { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"], detached: true });
    b.next = 1;
    b.waiting = new Map();
    b.listeners = [];
    let pending = Buffer.alloc(0);
    b.child.stdio[4].on("data", (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let nul; (nul = pending.indexOf(0)) >= 0;) {
        const message = JSON.parse(pending.subarray(0, nul).toString("utf8"));
        pending = pending.subarray(nul + 1);
        b.dispatch(message);
      }
    });
    b.exited = new Promise((resolve) => b.child.on("exit", resolve));
    return b;
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(JSON.stringify(message.error)));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  call(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(method + ": no reply in 30 s"));
      }, 30000);
      this.waiting.set(id, {
        resolve: (r) => { clearTimeout(timer); resolve(r); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // Opens a page of its own size and returns it; a touch page is a phone's
  // or a tablet's (a touch screen, no mouse).
  async open(url, width = 1280, height = 800, touch = false) {
    const { targetId } = await this.call("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.call("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.call("Emulation.setDeviceMetricsOverride",
                    { width, height, deviceScaleFactor: 1, mobile: touch });
    if (touch) {
      await page.call("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    }
    await page.call("Page.enable");
    await page.call("Runtime.enable");
    if (url) await page.go(url);
    return page;
  }

  async close() {
    try { process.kill(-this.child.pid, "SIGKILL"); } catch (e) { /* gone */ }
    await this.exited;
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// The US keyboard's key codes for the events a test sends.
const kVirtualKeys = {
  ShiftLeft: [16, "Shift", 1], ShiftRight: [16, "Shift", 2], ControlLeft: [17, "Control", 1],
  ControlRight: [17, "Control", 2], AltLeft: [18, "Alt", 1], Enter: [13, "Enter", 0],
  Escape: [27, "Escape", 0], Tab: [9, "Tab", 0], Backspace: [8, "Backspace", 0],
  ArrowDown: [40, "ArrowDown", 0], ArrowUp: [38, "ArrowUp", 0], Space: [32, " ", 0],
  Minus: [189, "-", 0], PageUp: [33, "PageUp", 0], F1: [112, "F1", 0], F2: [113, "F2", 0], F10: [121, "F10", 0], Delete: [46, "Delete", 0],
};
const kModifierBits = { AltLeft: 1, ControlLeft: 2, ControlRight: 2, ShiftLeft: 8, ShiftRight: 8 };

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.held = new Set();
    this.dialogs = [];
    browser.listeners.push((m) => {
      if (m.sessionId === sessionId && m.method === "Page.javascriptDialogOpening") {
        this.dialogs.push(m.params.message);
        this.call("Page.handleJavaScriptDialog", { accept: true });
      }
    });
  }

  call(method, params = {}) { return this.browser.call(method, params, this.sessionId); }

  async go(url) {
    await this.call("Page.navigate", { url });
  }

  async reload() {
    this.held.clear();
    await this.call("Page.reload", { ignoreCache: false });
  }

  async evaluate(expression) {
    const r = await this.call("Runtime.evaluate",
                              { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(expression + ": " + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  // Waits for an expression to be true (or gives up after seconds).
  async until(expression, seconds = 15) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      let value = false;
      try { value = await this.evaluate(expression); } catch (e) { /* page loading */ }
      if (value) return value;
      if (Date.now() > end) throw new Error("timed out waiting for " + expression);
      await sleep(50);
    }
  }

  screenText() {
    return this.evaluate("document.getElementById('screen-text').innerText");
  }

  // Waits for the screen's text to hold a string; returns the text.
  async untilScreen(needle, seconds = 15) {
    const quoted = JSON.stringify(needle);
    await this.until("document.getElementById('screen-text').textContent.includes(" + quoted + ")",
                     seconds);
    return this.screenText();
  }

  modifiers() {
    let bits = 0;
    for (const code of this.held) bits |= kModifierBits[code] || 0;
    return bits;
  }

  // A key by its code ("KeyS", "Enter", "ShiftLeft"); text for character keys.
  async key(type, code, text) {
    const params = { type, code, modifiers: this.modifiers() };
    if (kVirtualKeys[code]) {
      const [vk, key, location] = kVirtualKeys[code];
      Object.assign(params, { windowsVirtualKeyCode: vk, key, location });
    } else if (/^Key[A-Z]$/.test(code)) {
      const letter = code.slice(3);
      params.windowsVirtualKeyCode = letter.charCodeAt(0);
      params.key = text || letter.toLowerCase();
    } else if (/^Digit[0-9]$/.test(code)) {
      params.windowsVirtualKeyCode = code.charCodeAt(5);
      params.key = text || code.slice(5);
    }
    if (text) params.key = text;
    if (type === "keyDown" && text) params.text = text;
    if (type === "keyDown" && code === "Enter") params.text = "\r";
    await this.call("Input.dispatchKeyEvent", params);
  }

  async hold(code) {
    await this.key("rawKeyDown", code);
    this.held.add(code);
  }

  async release(code) {
    this.held.delete(code);
    await this.key("keyUp", code);
  }

  async press(code, text) {
    await this.key(text ? "keyDown" : "rawKeyDown", code, text);
    await this.key("keyUp", code, text);
  }

  async type(text) {
    for (const ch of text) {
      const upper = ch.toUpperCase();
      if (/[A-Za-z]/.test(ch)) {
        if (ch === upper) await this.hold("ShiftLeft");
        await this.press("Key" + upper, ch);
        if (ch === upper) await this.release("ShiftLeft");
      } else if (/[0-9]/.test(ch)) {
        await this.press("Digit" + ch, ch);
      } else if (ch === " ") {
        await this.press("Space", " ");
      } else {
        throw new Error("type: no key for " + ch);
      }
    }
  }

  // The centre of an element, in the page's CSS pixels.
  async centre(selector) {
    return this.evaluate(`(() => {
        const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      })()`);
  }

  // Touch points down (touchStart, touchMove: every point still down) or
  // lifted (touchEnd: the points lifted).
  touch(type, touchPoints) {
    return this.call("Input.dispatchTouchEvent", { type, touchPoints });
  }

  // A short tap on an element.
  async tap(selector, id = 1) {
    const p = await this.centre(selector);
    await this.touch("touchStart", [{ ...p, id }]);
    await this.touch("touchEnd", [{ ...p, id }]);
  }

  async screenshot() {
    const { data } = await this.call("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

module.exports = { findChromium, serve, Browser, Page, sleep };
