// What the browser tests share around the browser: skipping where a tool is
// missing, named checks that go on past a failure, waiting for a condition,
// and the exit status.
"use strict";
const { findChromium, sleep } = require("./browser.js");

const kMissing = 77;  // ctest's skip code, outside CI

// Ends the test as skipped; under CI, where the set-up installs every tool,
// as failed.
function missing(text) {
  console.error(text);
  process.exit(process.env.CI === "true" ? 1 : kMissing);
}

// Chromium's path; ends the test where there is none.
function needChromium() {
  const chromium = findChromium();
  if (!chromium) missing("no chromium on PATH (tools/setup-deps --for-tests installs it)");
  return chromium;
}

// The names of the checks that failed.
const failures = [];

// Runs one named check and says how it went; a failure is kept, and the
// checks after it still run.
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

// Waits for test() to give something true (or throws after seconds);
// returns what it gave.
async function until(test, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out: " + what);
    await sleep(50);
  }
}

// Runs the test's body; exits 1 when it throws or a check failed.
function run(body) {
  body().then(() => {
    if (!failures.length) return;
    console.error(failures.length + " failed: " + failures.join("; "));
    process.exit(1);
  }, (e) => {
    console.error(e.stack || String(e));
    process.exit(1);
  });
}

module.exports = { missing, needChromium, failures, check, expect, until, run };
