#!/usr/bin/env node
// The web page in headless Chromium: start-up, keys, held Shift scoring,
// help, kept settings, the address's parameters, a damaged stored file,
// resetting, and the end.
//
//   page-test.js SITE [SCREENSHOT.png]
"use strict";
const fs = require("fs");
const path = require("path");
const { findChromium, serve, Browser, sleep } = require("./browser.js");
const { Board } = require("./board.js");

const kMissing = 77;  // ctest's skip code, outside CI

function fail(text) {
  console.error(text);
  process.exit(1);
}

const site = process.argv[2];
if (!site) fail("usage: page-test.js SITE [SCREENSHOT.png]");
if (!fs.existsSync(path.join(site, "index.html"))) {
  fail(site + " has no index.html: tools/build-web makes the site (./test runs it)");
}
const chromium = findChromium();
if (!chromium) {
  console.error("no chromium on PATH (tools/setup-deps --for-tests installs it)");
  process.exit(process.env.CI === "true" ? 1 : kMissing);
}

const failures = [];
async function check(name, body) {
  try {
    await body();
    console.log("ok   " + name);
  } catch (e) {
    failures.push(name);
    console.log("FAIL " + name + "\n     " + (e.stack || e));
  }
}
function expect(condition, text) {
  if (!condition) throw new Error(text);
}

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

const kSensitivity = 3;  // the distribution's option file
const kRefusedKeyHz = 1000, kBeepMs = 50;  // the menu's beep

(async () => {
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
      await page.evaluate(`(() => {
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
      const ms = (tones[0].stop - tones[0].start) * 1000;
      expect(ms >= kBeepMs - 1 && ms < kBeepMs + 30, "the tone lasts " + ms + " ms");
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
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) fail(failures.length + " failed: " + failures.join("; "));
})().catch((e) => fail(e.stack || String(e)));
