#!/usr/bin/env node
// The web page in headless Chromium: start-up, keys, held Shift scoring,
// the tap keys, help, kept settings, the address's parameters, a damaged
// stored file, resetting, the end; on a touch screen the key bar and the
// pads; the screen's size in any window; the manifest and the offline copy.
//
//   page-test.js SITE [SCREENSHOT.png]
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, Browser, sleep } = require("./browser.js");
const { Board } = require("./board.js");
const { needChromium, check, expect, run } = require("./checks.js");

function fail(text) {
  console.error(text);
  process.exit(1);
}

const site = process.argv[2];
if (!site) fail("usage: page-test.js SITE [SCREENSHOT.png]");
if (!fs.existsSync(path.join(site, "index.html"))) {
  fail(site + " has no index.html: tools/build-web makes the site (./test runs it)");
}
const chromium = needChromium();

// The points a key held for seconds gives at a sensitivity: one at the
// press, then one each `sensitivity` of the clock's 18.2 ticks a second.
const kTicksPerSecond = 1193182 / 65536;
function pointsFor(seconds, sensitivity) {
  return 1 + Math.floor(seconds * kTicksPerSecond / sensitivity);
}

// Holds keys (codes) for about seconds; returns how long the page saw them
// held.
async function holdFor(page, codes, seconds) {
  await page.evaluate(`window.qvHeld = {};
    for (const type of ["keydown", "keyup"]) {
      document.addEventListener(type, (e) => { if (e.code === ${JSON.stringify(codes.at(-1))})
        window.qvHeld[type] = e.timeStamp; }, { once: type === "keyup" });
    } true`);
  for (const code of codes) await page.hold(code);
  await sleep(seconds * 1000);
  for (const code of [...codes].reverse()) await page.release(code);
  await page.until("window.qvHeld.keyup !== undefined");
  return page.evaluate("(window.qvHeld.keyup - window.qvHeld.keydown) / 1000");
}

async function boardNow(page) {
  return new Board(await page.screenText());
}

async function mainMenu(page) {
  await page.untilScreen("Quorvane");
  await page.press("Space", " ");
  await page.untilScreen("MAIN MENU");
}

// Holds touch points on elements (selectors) for about seconds; returns how
// long the page saw the first of them held (from its pointer events).
async function touchFor(page, selectors, seconds) {
  const first = JSON.stringify(selectors[0]);
  await page.evaluate(`window.qvTouched = {};
    for (const type of ["pointerdown", "pointerup"]) {
      document.querySelector(${first}).addEventListener(type, (e) => {
        window.qvTouched[type] = e.timeStamp; }, { once: true });
    } true`);
  const points = [];
  for (const [i, selector] of selectors.entries()) {
    points.push({ ...(await page.centre(selector)), id: i + 1 });
    await page.touch("touchStart", [...points]);
  }
  await sleep(seconds * 1000);
  await page.touch("touchEnd", points);
  await page.until("window.qvTouched.pointerup !== undefined");
  return page.evaluate("(window.qvTouched.pointerup - window.qvTouched.pointerdown) / 1000");
}

// Whether two boxes (DOMRects as plain objects) overlap.
function overlap(a, b) {
  return a.width > 0 && b.width > 0 && a.left < b.right && b.left < a.right &&
         a.top < b.bottom && b.top < a.bottom;
}

const kBoxes = `(() => {
    const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
               height: r.height }; };
    return { screen: box("screen"), keys: box("keys"), foot: box("foot"),
             width: innerWidth, height: innerHeight };
  })()`;

const kSensitivity = 3;  // the distribution's option file
const kRefusedKeyHz = 1000, kBeepMs = 50;  // the menu's beep

// A phone (or tablet) of a size: the scoreboard with the key bar alone.
async function touchChecks(browser, url, width, height) {
  const at = width + "x" + height + ": ";
  const page = await browser.open(null, width, height, true);
  try {
    await page.go(url);
    await check(at + "a touch screen shows the key bar and its first-visit line", async () => {
      await page.untilScreen("Quorvane");
      await page.evaluate("localStorage.clear(), true");  // a first visit
      await page.go(url);
      await page.untilScreen("Quorvane");
      const b = await page.evaluate(kBoxes);
      expect(b.keys.width > 0 && !overlap(b.screen, b.keys), JSON.stringify(b));
      const line = await page.evaluate("document.getElementById('hint').textContent");
      expect(line.includes("HOME"), "hint: " + line);
    });

    await check(at + "the key bar opens the scoreboard and Enter starts the clock", async () => {
      await page.tap("[data-code=Enter]");
      await page.untilScreen("MAIN MENU");
      await page.tap("[data-code=Enter]");
      await page.untilScreen("VISITORS");
      const before = (await boardNow(page)).clock();
      await page.tap("[data-code=Enter]");
      await sleep(1500);
      expect((await boardNow(page)).clock() !== before, "the clock stayed at " + before);
    });

    await check(at + "HOME held a second scores as the sensitivity says", async () => {
      const start = await boardNow(page);
      const held = await touchFor(page, ["#home-pad"], 1);
      await sleep(300);
      const b = await boardNow(page);
      const want = start.home() + pointsFor(held, kSensitivity);
      expect(Math.abs(b.home() - want) <= 1 && b.visitors() === start.visitors(),
             `held ${held} s: home ${b.home()}, visitors ${b.visitors()}, want about ${want}`);
    });

    await check(at + "a 100 ms tap of VISITORS is one point", async () => {
      const start = await boardNow(page);
      await sleep(700);  // past the lockout of the point before
      const held = await touchFor(page, ["#visitors-pad"], 0.1);
      await sleep(300);
      const b = await boardNow(page);
      const want = start.visitors() + pointsFor(held, kSensitivity);
      expect(b.visitors() === want && b.home() === start.home(),
             `held ${held} s: visitors ${start.visitors()} then ${b.visitors()}, want ${want}`);
    });

    // Both Shift keys held score for neither side, as on the keyboard: the
    // pads, held apart by two fingers, give the program both keys at once.
    await check(at + "both pads held at once are both Shift keys held", async () => {
      const start = await boardNow(page);
      await sleep(700);
      const home = await page.centre("#home-pad"), visitors = await page.centre("#visitors-pad");
      await page.touch("touchStart", [{ ...home, id: 1 }]);
      await sleep(1000);
      await page.touch("touchStart", [{ ...home, id: 1 }, { ...visitors, id: 2 }]);
      await sleep(300);
      const alone = await boardNow(page);
      await sleep(700);
      const both = await boardNow(page);
      const bothHeld = await page.evaluate("document.querySelectorAll('#pads .held').length");
      await page.touch("touchEnd", [{ ...home, id: 1 }]);
      await sleep(1000);
      await page.touch("touchEnd", [{ ...visitors, id: 2 }]);
      await sleep(300);
      const end = await boardNow(page);
      const scores = [start, alone, both, end].map((b) => b.home() + "-" + b.visitors()).join(", ");
      expect(bothHeld === 2, bothHeld + " pads shown held; " + scores);
      expect(alone.home() - start.home() >= pointsFor(1, kSensitivity) - 1 &&
             alone.visitors() === start.visitors(), "HOME alone: " + scores);
      expect(both.home() === alone.home() && both.visitors() === alone.visitors(),
             "both held: " + scores);
      expect(end.home() === both.home() &&
             end.visitors() - both.visitors() >= pointsFor(1, kSensitivity) - 1, "VISITORS alone: " + scores);
    });

    await check(at + "a touch that slides off a pad ends the hold", async () => {
      const start = await boardNow(page);
      await sleep(700);
      const pad = await page.centre("#home-pad"), off = await page.centre("#screen");
      await page.touch("touchStart", [{ ...pad, id: 1 }]);
      await page.touch("touchMove", [{ ...off, id: 1 }]);
      const slid = Date.now();
      await sleep(1000);
      await page.touch("touchEnd", [{ ...off, id: 1 }]);
      await sleep(300);
      const b = await boardNow(page);
      const heldAtMost = (Date.now() - slid) / 1000 - 1;  // the hold ended before the second
      expect(b.home() - start.home() <= 1 + pointsFor(Math.max(heldAtMost, 0.1), kSensitivity) &&
             b.home() - start.home() < pointsFor(1, kSensitivity),
             `home ${start.home()} then ${b.home()}`);
      const held = await page.evaluate("document.getElementById('home-pad').classList.contains('held')");
      expect(!held, "the pad still shows held");
    });

    await check(at + "Ctrl on the bar takes the next pad's point away", async () => {
      const start = await boardNow(page);
      await sleep(700);
      await page.tap("#ctrl");
      const latched = await page.evaluate("document.getElementById('ctrl').getAttribute('aria-pressed')");
      expect(latched === "true", "Ctrl not latched");
      await touchFor(page, ["#home-pad"], 0.05);
      await sleep(300);
      const b = await boardNow(page);
      expect(b.home() === start.home() - 1, `home ${start.home()} then ${b.home()}`);
      const after = await page.evaluate("document.getElementById('ctrl').getAttribute('aria-pressed')");
      expect(after === "false", "Ctrl still latched");
    });

    await check(at + "a team name typed from the page shows on the board", async () => {
      await page.tap("[data-code='NumpadSubtract']");
      await page.tap("[data-code='AltLeft KeyX']");
      await page.untilScreen("MAIN MENU");
      await page.tap("#type");
      await page.call("Input.insertText", { text: "c" });
      await page.untilScreen("Home Team Name");
      for (let i = 0; i < 6; i++) await page.tap("[data-code=ArrowDown]");
      await page.call("Input.insertText", { text: "TIGERS" });
      await page.untilScreen("TIGERS");
      await page.tap("[data-code=Escape]");
      await page.untilScreen("MAIN MENU");
      await page.call("Input.insertText", { text: "s" });
      const text = await page.untilScreen("VISITORS");
      expect(text.includes("TIGERS"), text);
      const box = await page.evaluate("document.getElementById('type').value");
      expect(box === "\u200b", "the box holds " + JSON.stringify(box));
    });

    await check(at + "after the end a tap on the screen starts the program again", async () => {
      await page.tap("[data-code='AltLeft KeyX']");
      await page.untilScreen("MAIN MENU");
      await page.tap("[data-code=Escape]");
      await page.untilScreen("Thank you for keeping score");
      await page.tap("[data-code=Enter]");
      await page.until("!document.getElementById('again').hidden");
      await page.tap("#screen");
      await page.untilScreen("Quorvane");
    });

    const shot = process.env.QV_WEB_SHOTS;
    if (shot) fs.writeFileSync(path.join(shot, `touch-${width}x${height}.png`), await page.screenshot());
  } finally {
    await page.call("Page.close").catch(() => {});
  }
}

run(async () => {
  const server = await serve(path.resolve(site));
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const browser = await Browser.start(chromium);
  const page = await browser.open(url);
  try {
    await check("the splash shows, and a key passes it to the main menu", async () => {
      await mainMenu(page);
    });

    await check("F1 shows the help viewer, Esc leaves it", async () => {
      await page.press("F1");
      await page.untilScreen("topic with the arrow keys");
      await page.press("Escape");
      await page.until("!document.getElementById('screen-text').textContent.includes('topic with')");
    });

    await check("a refused key beeps through Web Audio, its tone as long as the program's",
                async () => {
      // What the program asked the page for (speaker changes at its times),
      // and what the page asked Web Audio for.
      await page.evaluate(`(() => {
          window.qvAsked = [];
          const speaker = Module.page.speaker;
          Module.page.speaker = (at, hz) => { window.qvAsked.push({ at, hz }); speaker(at, hz); };
          window.qvTones = [];
          const start = OscillatorNode.prototype.start, stop = OscillatorNode.prototype.stop;
          OscillatorNode.prototype.start = function (when) {
            this.qvTone = { hz: this.frequency.value, start: when };
            window.qvTones.push(this.qvTone);
            return start.call(this, when);
          };
          OscillatorNode.prototype.stop = function (when) {
            if (this.qvTone) this.qvTone.stop = when;
            return stop.call(this, when);
          };
          return true;
        })()`);
      await page.press("PageUp");  // the main menu has no page before
      const tones = await page.until("window.qvTones.length && window.qvTones[0].stop !== undefined " +
                                     "&& window.qvTones");
      expect(tones.length === 1 && tones[0].hz === kRefusedKeyHz, JSON.stringify(tones));
      const asked = await page.evaluate("window.qvAsked");
      expect(asked.length === 2 && asked[0].hz === kRefusedKeyHz && asked[1].hz === 0,
             JSON.stringify(asked));
      // The program's tone is at least its beep (a late wake makes it
      // longer); the page plays it as long as it was asked to.
      const askedMs = (asked[1].at - asked[0].at) / 1000;
      const ms = (tones[0].stop - tones[0].start) * 1000;
      expect(askedMs >= kBeepMs - 1, "the program's tone lasts " + askedMs + " ms");
      expect(Math.abs(ms - askedMs) < 1, "the tone lasts " + ms + " ms, asked " + askedMs + " ms");
    });

    await check("the scoreboard opens and Enter starts its clock", async () => {
      await page.press("KeyS", "s");
      await page.untilScreen("VISITORS");
      const before = (await boardNow(page)).clock();
      await page.press("Enter");
      await sleep(1500);
      const after = (await boardNow(page)).clock();
      expect(before !== after, "the clock stayed at " + before);
    });

    await check("left Shift held a second scores for home as the sensitivity says", async () => {
      const held = await holdFor(page, ["ShiftLeft"], 1);
      await sleep(300);
      const b = await boardNow(page);
      const want = pointsFor(held, kSensitivity);
      expect(Math.abs(b.home() - want) <= 1 && b.visitors() === 0,
             `held ${held} s: home ${b.home()}, visitors ${b.visitors()}, want about ${want}\n` +
             b.text);
      const said = await page.evaluate("document.getElementById('announce').textContent");
      expect(said === `HOME ${b.home()}, VISITORS 0`, "announced: " + said);
    });

    await check("right Shift scores for the visitors, and Ctrl takes a point away", async () => {
      const home = (await boardNow(page)).home();
      const held = await holdFor(page, ["ShiftRight"], 1);
      await sleep(300);
      const up = await boardNow(page);
      const want = pointsFor(held, kSensitivity);
      expect(Math.abs(up.visitors() - want) <= 1 && up.home() === home,
             `held ${held} s: visitors ${up.visitors()}, want about ${want}`);
      await holdFor(page, ["ControlLeft", "ShiftRight"], 0.05);
      await sleep(300);
      const down = await boardNow(page);
      expect(down.visitors() < up.visitors() && down.home() === home,
             `visitors ${up.visitors()} then ${down.visitors()} with Ctrl`);
      fs.writeFileSync(process.argv[3] || path.join(require("os").tmpdir(), "qvane-page.png"),
                       await page.screenshot());
    });

    await check("- stops the clock and Alt-X leaves the scoreboard", async () => {
      await page.press("Minus", "-");
      await page.until("!document.getElementById('screen-text').textContent.includes('to stop')");
      await page.hold("AltLeft");
      await page.press("KeyX");
      await page.release("AltLeft");
      await page.untilScreen("MAIN MENU");
    });

    await check("a home team name entered in the configuration is kept across a reload",
                async () => {
      await page.press("KeyC", "c");
      await page.untilScreen("Home Team Name");
      for (let i = 0; i < 6; i++) await page.press("ArrowDown");
      await page.type("LIONS");
      await page.press("F1");  // the field's help, deep in the program's calls
      await page.untilScreen("Esc=Exit");
      await page.press("Escape");
      await page.press("Escape");
      await page.untilScreen("MAIN MENU");
      await page.until(`new Promise((resolve) => {
          const r = indexedDB.open("qvane");
          r.onsuccess = () => {
            const get = r.result.transaction("files").objectStore("files").get("TOVIK.OPT");
            get.onsuccess = () => { r.result.close();
              resolve(!!get.result && new TextDecoder().decode(get.result).includes("LIONS")); };
          };
        })`);
      await page.reload();
      await mainMenu(page);
      await page.press("KeyC", "c");
      const text = await page.untilScreen("Home Team Name");
      expect(/Home Team Name[ .]*LIONS/.test(text), text);
      await page.press("Escape");
      await page.untilScreen("MAIN MENU");
    });

    await check("?lines=50 starts with 50 rows", async () => {
      await page.go(url + "?lines=50");
      await page.untilScreen("Quorvane");
      const rows = await page.evaluate("document.getElementById('screen-text').children.length");
      expect(rows === 50, rows + " rows");
    });

    await check("bad address values get a line each and the defaults", async () => {
      await page.go(url + "?lines=7&adapter=xga");
      await page.untilScreen("Quorvane");
      const problems = await page.evaluate("document.getElementById('problems').innerText");
      expect(problems.includes("lines=7") && problems.includes("adapter=xga"), problems);
      const rows = await page.evaluate("document.getElementById('screen-text').children.length");
      expect(rows === 25, rows + " rows");
    });

    await check("?adapter=mda shows the monochrome screen", async () => {
      await page.go(url + "?adapter=mda");
      await page.untilScreen("Quorvane");
      const size = await page.evaluate("[document.getElementById('screen').width, " +
                                       "document.getElementById('screen').height]");
      expect(size[0] % 720 === 0 && size[1] % 350 === 0, "canvas " + size);
    });

    await check("a damaged stored option file gets the program's message", async () => {
      await page.evaluate(`new Promise((resolve) => {
          const r = indexedDB.open("qvane");
          r.onsuccess = () => {
            const t = r.result.transaction("files", "readwrite");
            t.objectStore("files").put("not an option file", "TOVIK.OPT");
            t.oncomplete = () => { r.result.close(); resolve(true); };
          };
        })`);
      await page.go(url);
      await page.untilScreen("Error 5, File access denied");
      const problems = await page.evaluate("document.getElementById('problems').innerText");
      expect(problems.includes("Reset settings"), problems);
    });

    await check("Reset settings brings back the distribution's settings", async () => {
      await page.evaluate("document.getElementById('reset').click(), true");
      await page.until("document.getElementById('problems').innerText === ''");
      await mainMenu(page);
      await page.press("KeyC", "c");
      const text = await page.untilScreen("Home Team Name");
      expect(/Home Team Name[ .]*HOME/.test(text), text);
      expect(page.dialogs.length === 1, "dialogs: " + page.dialogs);
      await page.press("Escape");
      await page.untilScreen("MAIN MENU");
    });

    await check("the end keeps the closing screen and offers Start again", async () => {
      await page.press("Escape");
      await page.untilScreen("Thank you for keeping score");
      await page.press("Space", " ");
      await page.until("!document.getElementById('again').hidden");
      const text = await page.screenText();
      expect(text.includes("Thank you for keeping score"), text);
      await page.evaluate("document.getElementById('again').click(), true");
      await mainMenu(page);
    });

    await check("Z and N score one point each on the scoreboard, Ctrl-Z takes one away",
                async () => {
      await page.press("KeyS", "s");
      await page.untilScreen("VISITORS");
      const before = await boardNow(page);
      await page.press("KeyZ", "z");
      await page.press("KeyN", "n");
      await page.until(`document.getElementById('announce').textContent ===
                        "HOME ${before.home() + 1}, VISITORS ${before.visitors() + 1}"`);
      await sleep(700);  // taps come 0.6 s apart
      await page.hold("ControlLeft");
      await page.press("KeyZ", "z");
      await page.release("ControlLeft");
      await page.until(`document.getElementById('announce').textContent ===
                        "HOME ${before.home()}, VISITORS ${before.visitors() + 1}"`);
      await page.hold("AltLeft");
      await page.press("KeyX");
      await page.release("AltLeft");
      await page.untilScreen("MAIN MENU");
    });

    await check("after the end any key starts the program again", async () => {
      await page.press("Escape");
      await page.untilScreen("Thank you for keeping score");
      await page.press("Space", " ");
      await page.until("!document.getElementById('again').hidden");
      await page.press("KeyQ", "q");
      await page.untilScreen("Quorvane");
      const hidden = await page.evaluate("document.getElementById('again').hidden");
      expect(hidden, "Start again still offered");
    });

    await check("the keyboard's first-visit line says what to press, and goes with the first game",
                async () => {
      await page.evaluate("localStorage.clear(), true");
      await page.go(url);
      await page.untilScreen("Quorvane");
      const line = await page.evaluate("document.getElementById('hint').hidden ? '' : " +
                                       "document.getElementById('hint').textContent");
      expect(line.includes("Enter: scoreboard") && line.includes("Shift"), "hint: " + line);
      const keys = await page.evaluate("document.getElementById('keys').hidden");
      expect(keys, "the key bar shows without a touch screen");
      await mainMenu(page);
      await page.press("KeyS", "s");
      await page.untilScreen("VISITORS");
      await page.until("document.getElementById('hint').hidden");
      await page.go(url);
      await page.untilScreen("Quorvane");
      const again = await page.evaluate("document.getElementById('hint').hidden");
      expect(again, "the hint is back on a later visit");
    });

    await check("the screen fills the window and nothing covers it, 320x480 to 3840x2160",
                async () => {
      const sizes = [[320, 480], [480, 320], [412, 915], [915, 412], [768, 1024], [1024, 768],
                     [1280, 800], [1920, 950], [1920, 1080], [2160, 3840], [3840, 2160]];
      for (const keys of [false, true]) {
        await page.go(url + (keys ? "?keys=1" : ""));
        await page.untilScreen("Quorvane");
        for (const [w, h] of sizes) {
          await page.call("Emulation.setDeviceMetricsOverride",
                          { width: w, height: h, deviceScaleFactor: 1, mobile: false });
          await page.until(`(() => { const r = document.getElementById("screen")
              .getBoundingClientRect(); return r.right <= ${w} + 0.5 && r.bottom <= ${h} + 0.5; })()`);
          await sleep(50);
          const b = await page.evaluate(kBoxes);
          const where = `${w}x${h}${keys ? " with keys" : ""}: ` + JSON.stringify(b);
          expect(!overlap(b.screen, b.foot) && !overlap(b.screen, b.keys), "covered at " + where);
          expect(b.screen.left >= 0 && b.screen.top >= 0 && b.screen.right <= w + 0.5 &&
                 b.screen.bottom <= h + 0.5, "off the window at " + where);
          expect(Math.abs(b.screen.width * 3 - b.screen.height * 4) <= 4, "not 4:3 at " + where);
          if (!keys) {
            // Nearly all the room the line under the screen leaves.
            const roomH = b.foot.top, fit = Math.min(w, roomH * 4 / 3);
            expect(b.screen.width >= 0.85 * fit, "small at " + where);
          }
          if (!keys && w === 1920 && h === 950) {
            expect(b.screen.height >= 0.85 * h, "under 85% of the height at " + where);
          }
          const size = await page.evaluate("[document.getElementById('screen').width, " +
                                           "getComputedStyle(document.getElementById('screen'))" +
                                           ".imageRendering]");
          expect(size[0] % 640 === 0 && size[1] === "pixelated", "canvas " + size + " at " + where);
        }
      }
      await page.call("Emulation.setDeviceMetricsOverride",
                      { width: 1280, height: 800, deviceScaleFactor: 1, mobile: false });
    });

    await check("the manifest names the page, its icons and a standalone display", async () => {
      const m = await page.evaluate(`fetch(document.querySelector("link[rel=manifest]").href)
          .then((r) => r.json())`);
      expect(m.name && m.short_name && m.start_url && m.display === "standalone" &&
             /^#[0-9a-f]{6}$/i.test(m.theme_color) && m.background_color, JSON.stringify(m));
      for (const size of [192, 512]) {
        const icon = m.icons.find((i) => i.sizes === size + "x" + size && i.type === "image/png");
        expect(icon, "no " + size + " icon: " + JSON.stringify(m.icons));
        const got = await page.evaluate(`new Promise((resolve) => {
            const image = new Image();
            image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
            image.onerror = () => resolve(null);
            image.src = ${JSON.stringify(icon.src)};
          })`);
        expect(got && got[0] === size && got[1] === size, icon.src + ": " + got);
      }
      const errors = await page.call("Page.getAppManifest");
      expect(errors.errors.length === 0, JSON.stringify(errors.errors));
    });
    await check("a new version of the site replaces the offline copy at the next load, and says so",
                async () => {
      const copy = fs.mkdtempSync(path.join(require("os").tmpdir(), "qvane-site-"));
      const other = await serve(copy);
      try {
        fs.cpSync(path.resolve(site), copy, { recursive: true });
        const at = "http://127.0.0.1:" + other.address().port + "/";
        await page.go(at);
        await page.untilScreen("Quorvane");
        await page.until("navigator.serviceWorker.controller !== null");
        // A new build: another file, another worker.
        fs.appendFileSync(path.join(copy, "page.css"), "\n/* the next version */\n");
        const worker = path.join(copy, "sw.js");
        fs.writeFileSync(worker, fs.readFileSync(worker, "utf8")
          .replace(/const kVersion = "[^"]*"/, 'const kVersion = "next"'));
        await page.reload();
        await page.untilScreen("Quorvane");
        await page.until("document.getElementById('status').textContent.includes('new version')");
        await page.reload();
        await page.untilScreen("Quorvane");
        const css = await page.evaluate("fetch('page.css').then((r) => r.text())");
        expect(css.includes("the next version"), "the old page.css is still served");
        const caches = await page.evaluate("caches.keys()");
        expect(caches.length === 1 && caches[0] === "qvane-next", "caches: " + caches);
      } finally {
        other.stop();
        fs.rmSync(copy, { recursive: true, force: true });
      }
    });

    await touchChecks(browser, url, 412, 915);
    await touchChecks(browser, url, 915, 412);

    await check("with the server gone the page opens from its offline copy and plays",
                async () => {
      await page.go(url);
      await page.untilScreen("Quorvane");
      await page.until("navigator.serviceWorker.controller !== null");
      server.stop();
      const gone = await page.evaluate("fetch('index.html', { cache: 'no-store' })" +
                                       ".then(() => 'served', () => 'gone')");
      await page.reload();
      await mainMenu(page);
      await page.press("KeyS", "s");
      await page.untilScreen("VISITORS");
      expect(await page.evaluate("navigator.onLine !== undefined"), "no page");
      expect(gone === "served", "a fetch past the copy: " + gone);  // the worker answers it
    });
  } finally {
    await browser.close();
    server.stop();
  }
});
