#!/usr/bin/env node
// The wall's page in headless Chromium at 1920x1080 for SECONDS, then the
// delays from each court's board (its "made") to the page's tiles, as the
// page measured them (window.wallDelays), in ms: count median p99 max.
//
//   wall-latency.js URL SECONDS
"use strict";
const { findChromium, Browser, sleep } = require("../tests/web/browser.js");

async function main() {
  const [url, seconds] = process.argv.slice(2);
  const chromium = findChromium();
  if (!chromium) throw new Error("no chromium on PATH");
  const browser = await Browser.start(chromium);
  try {
    const page = await browser.open(url, 1920, 1080);
    await page.until("document.querySelectorAll('.tile').length === 24", 30);
    await sleep(2000);  // past the first pictures
    await page.evaluate("window.wallDelays.length = 0, true");
    console.log("ready");
    await sleep(Number(seconds) * 1000);
    const d = await page.evaluate("window.wallDelays.slice().sort((a, b) => a - b)");
    const at = (q) => d[Math.min(d.length - 1, Math.floor(q * d.length))];
    console.log(d.length + " " + at(0.5) + " " + at(0.99) + " " + d[d.length - 1]);
  } finally {
    await browser.close();
  }
}
main().catch((e) => { console.error(e.stack || e); process.exit(1); });
