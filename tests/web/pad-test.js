#!/usr/bin/env node
// The scoring pad (/pad) against the real program: QVANE on a terminal of
// its own with --overlay and --control, the pad in headless Chromium as a
// phone (412x915, touch). A held HOME pad scores and the board above it
// follows; a tap is one point; a page of another origin that tries to send
// a command gets nothing done.
//
//   pad-test.js BUILD_DIR [SCREENSHOT.png]
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { Browser, sleep } = require("./browser.js");
const { needChromium, check, expect, until, run } = require("./checks.js");

const build = process.argv[2];
const shot = process.argv[3];
if (!build || !fs.existsSync(path.join(build, "QVANE"))) {
  console.error("usage: pad-test.js BUILD_DIR [SCREENSHOT.png]");
  process.exit(1);
}
const chromium = needChromium();

// One request to the overlay; resolves to { status, body }.
function request(port, method, url, headers = {}, body = "") {
  return new Promise((resolve, reject) => {
    const r = http.request({ host: "127.0.0.1", port, method, path: url, headers }, (res) => {
      let text = "";
      res.on("data", (d) => { text += d; });
      res.on("end", () => resolve({ status: res.statusCode, body: text }));
    });
    r.on("error", reject);
    r.end(body);
  });
}

// QVANE on a pseudo terminal (script(1) gives it one), in a folder of its
// own with the distribution's option file.
function startProgram(dir) {
  fs.copyFileSync(path.join(build, "dist", "TOVIK.OPT"), path.join(dir, "TOVIK.OPT"));
  const command = [path.resolve(build, "QVANE"), "--host=term", "--overlay=0", "--control",
                   "--log=game.log"].join(" ");
  const child = spawn("script", ["-qfec", command, "/dev/null"], {
    cwd: dir, stdio: ["pipe", "ignore", "ignore"], detached: true,
    env: { ...process.env, XDG_DATA_HOME: path.join(dir, "data"), TERM: "xterm",
           COLUMNS: "100", LINES: "50" },
  });
  child.exited = new Promise((resolve) => child.on("exit", resolve));
  return child;
}

run(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qvane-pad-"));
  const program = startProgram(dir);
  const browser = await Browser.start(chromium);
  let other = null;
  try {
    const urlFile = path.join(dir, "data", "qvane", "pad-url.txt");
    const url = (await until(() => fs.existsSync(urlFile) && fs.readFileSync(urlFile, "utf8"), 10,
                             "pad-url.txt")).trim();
    const port = Number(new URL(url).port);
    const token = new URL(url).hash.replace("#token=", "");
    await sleep(700);
    program.stdin.write("x");  // on past the pairing notice
    const board = async () => JSON.parse((await request(port, "GET", "/board.json")).body);
    const command = (body) => request(port, "POST", "/control", {
      "Authorization": "Bearer " + token, "Content-Type": "application/json",
    }, JSON.stringify(body));
    for (let i = 0; i < 6 && !(await board()).live; i++) {
      await command({ key: "enter" });
      await until(async () => (await board()).live, 1.5, "the scoreboard").catch(() => {});
    }
    expect((await board()).live, "the scoreboard did not open");

    const page = await browser.open(url, 412, 915, true);
    await page.until(`typeof QvPads === "object" && document.querySelector("#home-pad") !== null`);
    await page.evaluate(`document.getElementById("label").value = "referee 1";
      document.getElementById("label").dispatchEvent(new Event("change")); true`);
    const box = JSON.parse(await page.evaluate(
      `JSON.stringify(document.getElementById("home-pad").getBoundingClientRect())`));
    const point = { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1 };
    const touch = (type, points) => page.call("Input.dispatchTouchEvent", { type, touchPoints: points });
    const shown = async () => Number(await page.evaluate(`document.getElementById("home-score").textContent`));

    await check("the token leaves the address bar and the board shows", async () => {
      expect(!(await page.evaluate("location.href")).includes(token), "the token stays in the address");
      await page.until(`!document.getElementById("board").classList.contains("stale")`);
    });

    await check("a held HOME pad scores as a held Shift key, and the board follows", async () => {
      await touch("touchStart", [point]);
      await sleep(2000);
      await touch("touchEnd", [point]);
      await sleep(400);
      const home = (await board()).home;
      // Two seconds less the quarter second a tap may take: at sensitivity
      // 3 about twelve points.
      expect(home >= 8 && home <= 15, "held ~2 s, home has " + home);
      await until(async () => (await shown()) === home, 3, "the pad's board shows " + home);
      await sleep(1000);
      expect((await board()).home === home, "home still scores after the pad was let go");
      const log = fs.readFileSync(path.join(dir, "game.log"), "utf8");
      expect(log.includes("pad 'referee 1': home held"), log);
      expect(log.includes("pad 'referee 1': home released"), log);
    });

    await check("a short tap is one point", async () => {
      const before = (await board()).home;
      await touch("touchStart", [point]);
      await sleep(80);
      await touch("touchEnd", [point]);
      await until(async () => (await board()).home === before + 1, 3, "one point");
      await sleep(900);
      expect((await board()).home === before + 1, "more than one point");
    });

    if (shot) fs.writeFileSync(shot, await page.screenshot());

    await check("a page of another origin gets no command through", async () => {
      const before = await board();
      const logBefore = fs.readFileSync(path.join(dir, "game.log"), "utf8");
      other = http.createServer((req, res) => {
        res.writeHead(200, { "Content-Type": "text/html" });
        res.end("<!doctype html><title>elsewhere</title>");
      });
      await new Promise((resolve) => other.listen(0, "127.0.0.1", resolve));
      // "localhost" is another origin than "127.0.0.1" and passes the Host check.
      const elsewhere = await browser.open(`http://localhost:${other.address().port}/`);
      const target = `http://127.0.0.1:${port}/control`;
      const tries = await elsewhere.evaluate(`(async () => {
        const said = [];
        const body = JSON.stringify({ key: "home-tap" });
        const attempts = [
          { method: "POST", headers: { "Authorization": "Bearer ${token}",
                                       "Content-Type": "application/json" }, body },
          { method: "POST", headers: { "Content-Type": "application/json" }, body },
          { method: "POST", headers: { "Content-Type": "text/plain" }, body },
          { method: "POST", mode: "no-cors", headers: { "Content-Type": "text/plain" }, body },
        ];
        for (const a of attempts) {
          try {
            const r = await fetch(${JSON.stringify(target)}, a);
            said.push(r.type + " " + r.status);
          } catch (e) { said.push("refused"); }
        }
        return JSON.stringify(said);
      })()`);
      await sleep(1500);
      const after = await board();
      expect(after.home === before.home && after.visitors === before.visitors,
             "the score changed: " + tries);
      const logAfter = fs.readFileSync(path.join(dir, "game.log"), "utf8");
      expect(logAfter === logBefore, "the log has a new line: " + logAfter.slice(logBefore.length));
      const said = JSON.parse(tries);
      expect(said[0] === "refused" && said[1] === "refused", "preflighted requests went out: " + tries);
    });
  } finally {
    if (other) other.close();
    await browser.close();
    try { process.kill(-program.pid, "SIGTERM"); } catch (e) { /* gone */ }
    await Promise.race([program.exited, sleep(3000)]);
    try { process.kill(-program.pid, "SIGKILL"); } catch (e) { /* gone */ }
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
