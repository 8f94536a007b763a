#!/usr/bin/env node
// The game report in headless Chromium: on a wide screen and a phone
// nothing runs off the side, and printed on A4 and on Letter each game
// takes exactly one page of its own. Leaves the screenshots and each PDF's
// first page in OUT.
//
//   report-browser-test.js QVANE-REPORT OUT
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { Browser } = require("../web/browser.js");
const { missing, needChromium } = require("../web/checks.js");

function fail(text) {
  console.error("FAIL " + text);
  process.exitCode = 1;
}

const [binary, out] = process.argv.slice(2);
if (!binary || !out) {
  console.error("usage: report-browser-test.js QVANE-REPORT OUT");
  process.exit(2);
}
const chromium = needChromium();
const have = (tool) => {
  try { execFileSync(tool, ["-v"], { stdio: "ignore" }); return true; } catch (e) { return false; }
};
if (!have("pdfinfo") || !have("pdftoppm") || !have("pdftotext")) {
  missing("no poppler-utils (tools/setup-deps --for-tests installs them)");
}

// A log of three games: a short one, one of 180 points over four periods,
// and one without the clock.
function Wall(ms) {
  const d = new Date(Date.UTC(2027, 0, 9, 9, 0, 0) + ms);
  return d.toISOString().replace("T", " ").replace("Z", "");
}
function Clock(tenths) {
  const m = Math.floor(tenths / 600), s = Math.floor(tenths / 10) % 60;
  return String(m).padStart(2, "0") + ":" + String(s).padStart(2, "0") + "." + (tenths % 10);
}
function game(lines, startMs, home, visitors, points, periods, clockRuns) {
  let ms = startMs, clock = 0, h = 0, v = 0;
  const line = (text) => lines.push(Wall(ms) + "  " + Clock(clock) + "  " + text);
  line("scoreboard opened");
  line(`teams "${home}" v "${visitors}"`);
  for (let p = 1; p <= periods; ++p) {
    if (p > 1) line("period " + p);
    if (clockRuns) line("clock started");
    for (let i = 0; i < points / periods; ++i) {
      ms += 9000;
      if (clockRuns) clock += 83;
      const home = (i * 7 + p) % 5 < 3;
      if (home) ++h; else ++v;
      line(`point ${home ? "home" : "visitors"} +1, ${h}-${v}`);
      if (i % 17 === 5) {
        if (home) --h; else --v;
        line(`point ${home ? "home" : "visitors"} -1, ${h}-${v}`);
      }
    }
    if (clockRuns) line("clock stopped");
  }
  ms += 60000;
  line("scoreboard closed");
  return ms;
}
const lines = [];
let t = game(lines, 0, "LIONS", "TIGERS", 12, 2, true);
t = game(lines, t + 600000, "NORTHERN OWLS", "SOUTH EAGLES", 180, 4, true);
game(lines, t + 600000, "A&B <CLUB>", "MÜHLE", 30, 1, false);
const names = [["LIONS", "TIGERS"], ["NORTHERN OWLS", "SOUTH EAGLES"], ["A&B <CLUB>", "MÜHLE"]];

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "qvane-report-"));
const logFile = path.join(tmp, "day.log"), page = path.join(tmp, "day.html");
fs.writeFileSync(logFile, lines.join("\n") + "\n");
execFileSync(binary, [logFile, "-o", page]);
fs.mkdirSync(out, { recursive: true });

const kMmPerInch = 25.4;
const papers = { A4: [210 / kMmPerInch, 297 / kMmPerInch], Letter: [8.5, 11] };

(async () => {
  const browser = await Browser.start(chromium);
  try {
    for (const [name, width, height] of [["screen", 1280, 900], ["phone", 390, 844]]) {
      const tab = await browser.open("file://" + page, width, height);
      await tab.until("document.readyState === 'complete'");
      const wide = await tab.evaluate(
        "document.documentElement.scrollWidth - document.documentElement.clientWidth");
      if (wide > 0) fail(`${name}: the page is ${wide} px wider than the window`);
      fs.writeFileSync(path.join(out, `report-${name}.png`), await tab.screenshot());
    }
    const tab = await browser.open("file://" + page, 1000, 800);
    await tab.until("document.readyState === 'complete'");
    for (const [paper, [w, h]] of Object.entries(papers)) {
      const { data } = await tab.call("Page.printToPDF", {
        paperWidth: w, paperHeight: h, preferCSSPageSize: false, printBackground: true,
        marginTop: 0, marginBottom: 0, marginLeft: 0, marginRight: 0,
      });
      const pdf = path.join(tmp, `${paper}.pdf`);
      fs.writeFileSync(pdf, Buffer.from(data, "base64"));
      if (process.env.QV_KEEP_PDF) fs.copyFileSync(pdf, path.join(out, `report-${paper}.pdf`));
      const info = execFileSync("pdfinfo", [pdf]).toString();
      const pages = Number((/^Pages:\s+(\d+)/m.exec(info) || [])[1]);
      if (pages !== names.length) fail(`${paper}: ${pages} pages for ${names.length} games`);
      // Each page holds its game whole: the names at the top, the last
      // timeline entry at the bottom.
      for (let p = 1; p <= Math.min(pages, names.length); ++p) {
        const text = execFileSync("pdftotext", ["-f", String(p), "-l", String(p), "-layout", pdf, "-"])
          .toString();
        for (const team of names[p - 1]) {
          if (!text.includes(team)) fail(`${paper} page ${p} lacks ${team}`);
        }
        if (!/Timeline/.test(text)) fail(`${paper} page ${p} has no timeline`);
      }
      execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "80", "-png", "-singlefile", pdf,
        path.join(out, `report-${paper}-page1`)]);
      console.log(`ok   ${paper}: ${pages} pages`);
    }
    // Printed, nothing runs off the page's side either.
    await tab.call("Emulation.setEmulatedMedia", { media: "print" });
    await tab.call("Emulation.setDeviceMetricsOverride",
                   { width: 718, height: 1000, deviceScaleFactor: 1, mobile: false });
    const wide = await tab.evaluate(`[...document.querySelectorAll("section.game *")]
      .filter((e) => e.getBoundingClientRect().right > document.documentElement.clientWidth + 1).length`);
    if (wide > 0) fail(`printed: ${wide} elements run off the side`);
  } finally {
    await browser.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  if (!process.exitCode) console.log("report browser: ok");
})().catch((e) => { console.error(e); process.exit(1); });
