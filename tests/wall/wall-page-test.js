#!/usr/bin/env node
// The wall's page in headless Chromium at 1920x1080: 30 courts on a broker
// of its own, 24 of them legible on the first page, the rest on a second
// that comes by itself; tiles follow the clocks, and show a court that
// went offline and two programs on one prefix.
//
//   wall-page-test.js BUILD [SCREENSHOT.png]
"use strict";
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");
const { Browser, sleep } = require("../web/browser.js");
const { missing, needChromium, expect } = require("../web/checks.js");

const build = process.argv[2] && path.resolve(process.argv[2]);
const shot = process.argv[3];
if (!build) {
  console.error("usage: wall-page-test.js BUILD [SCREENSHOT.png]");
  process.exit(2);
}
const chromium = needChromium();
const broker = ["/usr/sbin/mosquitto", "/usr/bin/mosquitto"].find((p) => fs.existsSync(p));
if (!broker) missing("mosquitto is not installed");

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qvane-wall-page-"));
const children = [];

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts a program; resolves with it once its standard output holds text.
function start(file, args, text) {
  const child = spawn(file, args, { cwd: dir, stdio: ["ignore", "pipe", "pipe"] });
  children.push(child);
  let out = "", err = "";
  child.stdout.on("data", (d) => { out += d; });
  child.stderr.on("data", (d) => { err += d; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(file + " did not start: " + out + err)), 10000);
    const look = () => {
      if (!out.includes(text)) return;
      clearTimeout(timer);
      child.stdout.off("data", look);
      resolve({ child, out: () => out });
    };
    child.stdout.on("data", look);
    child.on("exit", (code) => reject(new Error(file + " ended with " + code + ": " + err)));
  });
}

async function startBroker() {
  for (let attempt = 0; attempt < 5; ++attempt) {
    const port = await freePort();
    fs.writeFileSync(path.join(dir, "broker.conf"),
                     "listener " + port + " 127.0.0.1\nallow_anonymous true\n" +
                     "user " + os.userInfo().username + "\n");
    const child = spawn(broker, ["-c", path.join(dir, "broker.conf")], { stdio: "ignore" });
    children.push(child);
    for (let i = 0; i < 100; ++i) {
      const up = await new Promise((resolve) => {
        const s = net.connect(port, "127.0.0.1", () => { s.destroy(); resolve(true); });
        s.on("error", () => resolve(false));
      });
      if (up) return port;
      await sleep(50);
    }
    child.kill("SIGKILL");
  }
  throw new Error("the broker did not start");
}

const sim = path.join(build, "qv-court-sim");
const courts = (port, count, first, more = []) =>
  start(sim, [String(port), "hall", String(count), "--first=" + first, ...more], "ready\n");

async function main() {
  const port = await startBroker();
  fs.writeFileSync(path.join(dir, "courts.txt"),
                   "court1 Centre Court http://127.0.0.1:1/report\ncourt2 Show Court\n");
  const wall = await start(path.join(build, "qvane-wall"),
                           ["--mqtt=mqtt://127.0.0.1:" + port + "/hall", "--port=0",
                            "--courts=courts.txt"], "/\n");
  const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(wall.out())[0];
  await courts(port, 22, 1);
  const leaving = await courts(port, 2, 23);
  await courts(port, 6, 25);
  // A second program on court 5's prefix.
  await courts(port, 1, 5, ["--instance-every=1000"]);
  leaving.child.kill("SIGTERM");

  const browser = await Browser.start(chromium);
  try {
    const page = await browser.open(address, 1920, 1080);
    await page.until("document.querySelectorAll('.tile').length === 24 && " +
                     "document.getElementById('page').textContent === 'page 1 of 2'");
    await page.until("document.querySelector('[data-court=court23]').classList.contains('offline')");
    await page.until("document.querySelector('[data-court=court5]').classList.contains('conflict')",
                     20);
    const look = await page.evaluate(`(() => {
      const tiles = [...document.querySelectorAll('.tile')];
      const boxes = tiles.map((t) => t.getBoundingClientRect());
      const px = (e) => parseFloat(getComputedStyle(e).fontSize);
      return {
        inside: boxes.every((b) => b.left >= 0 && b.top >= 0 && b.right <= innerWidth &&
                                   b.bottom <= innerHeight),
        overlap: boxes.some((a, i) => boxes.some((b, j) => i < j && a.left < b.right &&
                   b.left < a.right && a.top < b.bottom && b.top < a.bottom)),
        score: Math.min(...tiles.map((t) => px(t.querySelector('.score')))),
        name: Math.min(...tiles.map((t) => px(t.querySelector('.name')))),
        court: Math.min(...tiles.map((t) => px(t.querySelector('.court')))),
        clipped: tiles.filter((t) => { const s = t.querySelector('.score');
                   return s.scrollWidth > s.clientWidth + 1; }).length,
        first: tiles[0].querySelector('.court').textContent,
        second: tiles[1].querySelector('.court').textContent,
        third: tiles[2].dataset.court,
      };
    })()`);
    console.log("look: " + JSON.stringify(look));
    expect(look.inside && !look.overlap, "the tiles do not fit the screen side by side");
    // Across a hall: scores about 6 cm high on a 55-inch screen.
    expect(look.score >= 60, "scores of " + look.score + " px");
    expect(look.name >= 24 && look.court >= 24, "names of " + look.name + "/" + look.court + " px");
    expect(look.clipped === 0, look.clipped + " scores do not fit their tiles");
    // Sorted by shown name, letters without case and numbers as numbers:
    // Centre Court, court3 ... court30, Show Court.
    expect(look.first === "Centre Court", "first tile " + look.first);
    expect(look.second === "court3", "second tile " + look.second);
    // The tiles follow the running clocks.
    const clock = () => page.evaluate(
      "document.querySelector('[data-court=court10] .clock').textContent");
    const before = await clock();
    await page.until("document.querySelector('[data-court=court10] .clock').textContent !== " +
                     JSON.stringify(before), 5);
    if (shot) fs.writeFileSync(shot, await page.screenshot());
    // The second page comes by itself, with the other six.
    await page.until("document.getElementById('page').textContent === 'page 2 of 2'", 15);
    const rest = await page.evaluate("document.querySelectorAll('.tile').length");
    expect(rest === 6, rest + " tiles on the second page");
    const delays = await page.evaluate("window.wallDelays.length");
    expect(delays > 0, "no board's delay was measured");
    console.log("ok   the wall's page at 1920x1080");
  } finally {
    await browser.close();
  }
}

main().then(() => 0, (e) => { console.error("FAIL " + (e.stack || e)); return 1; })
  .then((code) => {
    for (const c of children) { try { c.kill("SIGKILL"); } catch (e) { /* gone */ } }
    fs.rmSync(dir, { recursive: true, force: true });
    process.exit(code);
  });
