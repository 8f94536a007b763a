#!/usr/bin/env node
// The touch pads (data/pads.js) in headless Chromium with touch emulation:
// one down and one up per hold however many fingers, both pads at once, a
// finger sliding off, a cancelled touch, a blurred or hidden page, the
// mouse, and no browser gesture on a pad.
//
//   pads-test.js PADS.js
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, Browser } = require("./browser.js");
const { needChromium, check, expect, run } = require("./checks.js");

const pads = process.argv[2];
if (!pads || !fs.existsSync(pads)) {
  console.error("usage: pads-test.js PADS.js");
  process.exit(1);
}
const chromium = needChromium();

// Pads "a" at x 0..99 and "b" at 200..299, both y 0..99.
const A = { x: 50, y: 50 }, B = { x: 250, y: 50 }, OFF = { x: 150, y: 50 };
const at = (p, id) => ({ x: p.x, y: p.y, id });

// Each case: touches (or other steps) and the log they leave.
const cases = [
  ["a tap is one down and one up", async (t) => {
    await t.start([at(A, 1)]);
    await t.end([at(A, 1)]);
  }, "a+,a-"],
  ["two fingers on one pad: down with the first, up with the last", async (t) => {
    await t.start([at(A, 1)]);
    await t.start([at(A, 1), at(A, 2)]);
    await t.end([at(A, 1)]);
    await t.mark();
    await t.end([at(A, 2)]);
  }, "a+,|,a-"],
  ["both pads held at once", async (t) => {
    await t.start([at(A, 1)]);
    await t.start([at(A, 1), at(B, 2)]);
    await t.mark();
    await t.end([at(A, 1)]);
    await t.end([at(B, 2)]);
  }, "a+,b+,|,a-,b-"],
  ["a finger sliding off the pad ends the hold, and sliding back does not start it", async (t) => {
    await t.start([at(A, 1)]);
    await t.move([at({ x: 90, y: 50 }, 1)]);
    await t.mark();
    await t.move([at(OFF, 1)]);
    await t.mark();
    await t.move([at(A, 1)]);
    await t.end([at(A, 1)]);
  }, "a+,|,a-,|"],
  ["a cancelled touch ends the hold", async (t) => {
    await t.start([at(A, 1), at(B, 2)]);
    await t.cancel();
  }, "a+,b+,a-,b-"],
  ["a window that loses the focus releases every pad", async (t) => {
    await t.start([at(A, 1), at(B, 2)]);
    await t.page.evaluate("window.dispatchEvent(new Event('blur')), true");
    await t.mark();
    await t.end([at(A, 1), at(B, 2)]);
  }, "a+,b+,a-,b-,|"],
  ["a hidden page releases every pad", async (t) => {
    await t.start([at(B, 1)]);
    await t.page.evaluate(`Object.defineProperty(document, "visibilityState",
        { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      delete document.visibilityState; true`);
    await t.end([at(B, 1)]);
  }, "b+,b-"],
  ["releaseAll releases every pad once", async (t) => {
    await t.start([at(A, 1)]);
    await t.page.evaluate("QvPads.releaseAll(), QvPads.releaseAll(), true");
    await t.end([at(A, 1)]);
  }, "a+,a-"],
  ["the mouse's left button holds a pad, leaving it lets go; the right button does not", async (t) => {
    await t.mouse("mousePressed", A, "left");
    await t.mouse("mouseMoved", OFF, "left");
    await t.mouse("mouseReleased", OFF, "left");
    await t.mark();
    await t.mouse("mousePressed", B, "right");
    await t.mouse("mouseReleased", B, "right");
  }, "a+,a-,|"],
  ["a detached pad that was held lets go, and then says nothing", async (t) => {
    await t.start([at(A, 1)]);
    await t.page.evaluate("detach.a(), true");
    await t.end([at(A, 1)]);
    await t.start([at(A, 3)]);
    await t.end([at(A, 3)]);
  }, "a+,a-"],
];

run(async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "qvane-pads-"));
  fs.copyFileSync(pads, path.join(root, "pads.js"));
  fs.copyFileSync(path.join(__dirname, "pads-fixture.html"), path.join(root, "index.html"));
  const server = await serve(root);
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const browser = await Browser.start(chromium);
  try {
    const page = await browser.open(null, 412, 915);
    await page.call("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    const touch = (type, touchPoints) => page.call("Input.dispatchTouchEvent", { type, touchPoints });
    const t = {
      page,
      start: (points) => touch("touchStart", points),
      move: (points) => touch("touchMove", points),
      end: (points) => touch("touchEnd", points),  // the points lifted
      cancel: async () => {
        const before = await page.evaluate("cancels");
        await touch("touchCancel", []);
        await page.until("cancels > " + before);
      },
      mark: () => page.evaluate("log.push('|'), true"),
      mouse: (type, p, button) => page.call("Input.dispatchMouseEvent",
                                            { type, x: p.x, y: p.y, button, clickCount: 1 }),
    };
    const fresh = async () => {
      await page.go(url);
      await page.until("window.log && document.readyState === 'complete'");
    };
    for (const [name, steps, want] of cases) {
      await check(name, async () => {
        await fresh();
        await steps(t);
        const got = await page.evaluate("log.join()");
        expect(got === want, "got " + got + ", want " + want);
      });
    }

    await check("a pad takes no browser gesture", async () => {
      await fresh();
      const gestures = await page.evaluate(`(() => {
        const pad = document.getElementById("a");
        const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
        const select = new Event("selectstart", { bubbles: true, cancelable: true });
        pad.dispatchEvent(menu);
        pad.dispatchEvent(select);
        return [getComputedStyle(pad).touchAction, getComputedStyle(pad).userSelect,
                menu.defaultPrevented, select.defaultPrevented].join();
      })()`);
      expect(gestures === "none,none,true,true", "got " + gestures);
    });
    await check("a drag that starts on a pad does not scroll the page", async () => {
      await t.start([at(A, 1)]);
      await t.move([at({ x: 50, y: 90 }, 1)]);
      await t.move([at({ x: 50, y: 400 }, 1)]);
      await t.end([at({ x: 50, y: 400 }, 1)]);
      const scrolled = await page.evaluate("window.scrollY");
      expect(scrolled === 0, "scrollY " + scrolled);
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});
