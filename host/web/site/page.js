// The page around the program: the canvas, the keys (and the touch keys),
// the sound, the stored option file, the buttons and the offline copy. The program calls in through
// Module.page (host/web/library.js).
"use strict";
(function () {
  const kFolder = "/QVANE";
  const kDistribution = ["QVANE.HXQ", "TOVIK.OPT"];  // in files/, copied into the folder
  const kKept = "TOVIK.OPT";                         // kept in the browser's database
  const kStoreName = "qvane", kStoreVersion = 1, kFiles = "files";
  const kAspectWidth = 4, kAspectHeight = 3;
  // Whole steps are kept while they fill this share of the room; below it
  // the screen is scaled to fit.
  const kWholeStepShare = 0.85;
  // The touch keys' least room: a band below the screen, or a column beside.
  const kKeysBelowMin = 200, kKeysBesideMin = 250, kKeysBelowMax = 0.55;
  const kPadsSideBySideMin = 340;  // the narrowest key column with the pads side by side
  const kRepeatDelayMs = 500, kRepeatMs = 60;  // a held arrow key repeats
  const kSeenKey = "qvane-seen";               // localStorage: the hint was read
  const kVolume = 0.18;          // the speaker's square wave, of full scale
  const kSoundLatency = 0.05;    // seconds between a change and its sound
  const kSoundAhead = 0.5;       // a change scheduled further ahead starts anew
  const kSoundIdleMs = 3000;     // silence after which the sound device rests
  const kMaxEvents = 256;
  const kEvent = { down: 1, up: 2, focusLost: 3, repeat: 0x10, altGraph: 0x20,
                   capsLock: 0x40, numLock: 0x80, scrollLock: 0x100 };

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen"), screenText = $("screen-text"), announcer = $("announce");
  const status = $("status"), bar = $("bar"), stage = $("stage"), screenBox = $("screen-box");
  const keysPanel = $("keys");
  const view = canvas.getContext("2d", { alpha: false });
  const picture = document.createElement("canvas");  // the screen at its own size
  const pictureContext = picture.getContext("2d", { alpha: false });
  let imageData = null, words = null, stepX = 1, stepY = 1, shownOnce = false;

  function say(text) { status.textContent = text; }

  // --- the picture ---------------------------------------------------------

  // The width of the largest 4:3 screen in a room.
  function fitWidth(roomW, roomH) {
    return Math.max(0, Math.min(roomW, roomH * kAspectWidth / kAspectHeight));
  }

  // The touch keys go below the screen or beside it, where the screen is
  // the larger, and take all the room the screen leaves.
  function placeKeys() {
    if (keysPanel.hidden) {
      keysPanel.style.flexBasis = "";
      return;
    }
    const W = stage.clientWidth, H = stage.clientHeight;
    const belowKeys = Math.max(kKeysBelowMin, Math.min(H * kKeysBelowMax,
                                                       H - fitWidth(W, H) * kAspectHeight / kAspectWidth));
    const belowW = fitWidth(W, H - belowKeys), besideW = fitWidth(W - kKeysBesideMin, H);
    const below = belowW >= besideW;
    stage.classList.toggle("below", below);
    stage.classList.toggle("beside", !below);
    keysPanel.style.flexBasis = below
        ? Math.floor(H - belowW * kAspectHeight / kAspectWidth) + "px"
        : Math.floor(W - besideW) + "px";
    // A narrow column beside the screen stacks the pads.
    keysPanel.classList.toggle("narrow", !below && W - besideW < kPadsSideBySideMin);
  }

  // The PC's 4:3 shape, centred (the page is black): whole steps where they
  // fill most of the room, else the largest fit, drawn at the nearest whole
  // step and scaled without blur.
  function layout() {
    placeKeys();
    const w = picture.width, h = picture.height;
    if (!imageData) return;
    const dpr = window.devicePixelRatio || 1;
    const roomW = Math.floor(screenBox.clientWidth * dpr);
    const roomH = Math.floor(screenBox.clientHeight * dpr);
    const fitW = Math.max(1, Math.floor(fitWidth(roomW, roomH)));
    const scale = Math.floor(fitW / w);
    const whole = scale > 0 && w * scale >= kWholeStepShare * fitW;
    const tw = whole ? w * scale : fitW;
    const th = Math.max(1, Math.floor(tw * kAspectHeight / kAspectWidth));
    stepX = Math.max(1, Math.round(tw / w));
    stepY = Math.max(1, Math.round(th / h));
    canvas.width = w * stepX;
    canvas.height = h * stepY;
    canvas.style.width = tw / dpr + "px";
    canvas.style.height = th / dpr + "px";
    draw(0, 0, w, h);
  }

  function draw(x0, y0, x1, y1) {
    view.imageSmoothingEnabled = false;
    view.drawImage(picture, x0, y0, x1 - x0, y1 - y0,
                   x0 * stepX, y0 * stepY, (x1 - x0) * stepX, (y1 - y0) * stepY);
  }

  function show(pixels, w, h, x0, y0, x1, y1) {
    if (!imageData || picture.width !== w || picture.height !== h) {
      picture.width = w;
      picture.height = h;
      imageData = pictureContext.createImageData(w, h);
      words = new Uint32Array(imageData.data.buffer);
      x0 = 0; y0 = 0; x1 = w; y1 = h;
      fillAll(pixels);
      pictureContext.putImageData(imageData, 0, 0);
      layout();
      if (!shownOnce) performance.mark("qvane-first-screen");  // for bench/web-cost
      shownOnce = true;
      return;
    }
    for (let y = y0; y < y1; y++) {
      for (let i = y * w + x0, end = y * w + x1; i < end; i++) words[i] = rgba(pixels[i]);
    }
    pictureContext.putImageData(imageData, 0, 0, x0, y0, x1 - x0, y1 - y0);
    draw(x0, y0, x1, y1);
  }

  function fillAll(pixels) {
    for (let i = 0; i < words.length; i++) words[i] = rgba(pixels[i]);
  }

  // 0xRRGGBB as the canvas's bytes R, G, B, A (little-endian words).
  function rgba(p) {
    return 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >>> 16) & 0xFF);
  }

  // --- text for people and tests --------------------------------------------

  let shownLines = [];  // what the rows of #screen-text hold

  function showScreenText(text) {
    const lines = text.split("\n");
    while (screenText.children.length > lines.length) screenText.lastChild.remove();
    while (screenText.children.length < lines.length) {
      screenText.appendChild(document.createElement("div"));
    }
    for (let i = 0; i < lines.length; i++) {
      if (shownLines[i] !== lines[i]) screenText.children[i].textContent = lines[i];
    }
    shownLines = lines;
  }

  // --- keys --------------------------------------------------------------

  const events = [];
  let waker = null;

  function push(event) {
    if (events.length >= kMaxEvents) events.shift();
    events.push(event);
    if (waker) waker();
  }

  // The lock lights as the last key event had them, for the touch keys.
  let locks = 0;

  function key(e, down) {
    const onButton = e.target instanceof HTMLButtonElement;
    if (onButton && (e.key === "Enter" || e.key === " ")) return;
    // The system's on-screen keyboard types through the text box (its
    // input events), not through key events it cannot name.
    if (e.target === typeBox && (e.isComposing || e.keyCode === 229 || e.key === "Unidentified")) {
      return;
    }
    e.preventDefault();
    startSound();
    if (e.code === "F11") {
      if (down && !e.repeat) toggleFullScreen();
      return;
    }
    if (finished) {
      if (down && !e.repeat) runAgain();
      return;
    }
    let bits = down ? kEvent.down : kEvent.up;
    if (e.repeat) bits |= kEvent.repeat;
    if (e.getModifierState("AltGraph")) bits |= kEvent.altGraph;
    if (e.getModifierState("CapsLock")) bits |= kEvent.capsLock;
    if (e.getModifierState("NumLock")) bits |= kEvent.numLock;
    if (e.getModifierState("ScrollLock")) bits |= kEvent.scrollLock;
    locks = bits & (kEvent.capsLock | kEvent.numLock | kEvent.scrollLock);
    push({ code: e.code, key: e.key, bits: bits });
  }

  // --- touch keys ------------------------------------------------------------

  const kCtrl = { code: "ControlLeft", key: "Control" };
  const typeBox = $("type"), ctrlKey = $("ctrl");
  let ctrlLatched = false;

  function pushKey(k, down, repeat) {
    let bits = (down ? kEvent.down : kEvent.up) | locks;
    if (repeat) bits |= kEvent.repeat;
    push({ code: k.code, key: k.key, bits: bits });
  }

  function latchCtrl(on) {
    ctrlLatched = on;
    ctrlKey.setAttribute("aria-pressed", String(on));
  }

  // A key of the bar, or a pad: held while a finger (or the mouse) holds
  // it, with Ctrl when Ctrl was latched before it.
  function touchKey(button) {
    const codes = button.dataset.code.split(" ");
    const keys = (button.dataset.key || button.dataset.code).split(" ");
    const strokes = codes.map((code, i) => ({ code: code, key: keys[i] || code }));
    let pressed = [], repeater = 0;
    QvPads.attach(button, {
      down() {
        startSound();
        if (finished) {
          runAgain();
          return;
        }
        pressed = ctrlLatched ? [kCtrl, ...strokes] : strokes;
        latchCtrl(false);
        for (const k of pressed) pushKey(k, true, false);
        button.classList.add("held");
        if (button.hasAttribute("data-repeat")) {
          const last = pressed[pressed.length - 1];
          repeater = setTimeout(function again() {
            pushKey(last, true, true);
            repeater = setTimeout(again, kRepeatMs);
          }, kRepeatDelayMs);
        }
      },
      up() {
        clearTimeout(repeater);
        button.classList.remove("held");
        for (const k of [...pressed].reverse()) pushKey(k, false, false);
        pressed = [];
      },
    });
  }
  for (const button of keysPanel.querySelectorAll("button[data-code]")) touchKey(button);
  QvPads.attach(ctrlKey, { down() { latchCtrl(!ctrlLatched); } });

  // Text typed in the box (the system's keyboard, a paste, dictation) goes
  // to the program a character at a time. While it has the focus the box
  // holds one invisible character, so that the system's keyboard always has
  // something to delete and Backspace always arrives.
  const kKeep = "\u200b";
  function typeText(text) {
    for (const ch of text) {
      const k = ch === "\n" ? { code: "Enter", key: "Enter" } : { code: "", key: ch };
      pushKey(k, true, false);
      pushKey(k, false, false);
    }
  }
  typeBox.addEventListener("beforeinput", (e) => {
    const named = { deleteContentBackward: "Backspace", deleteContentForward: "Delete",
                    insertLineBreak: "Enter", insertParagraph: "Enter" }[e.inputType];
    if (!named) return;
    e.preventDefault();
    pushKey({ code: named, key: named }, true, false);
    pushKey({ code: named, key: named }, false, false);
  });
  function keepOne() {
    typeBox.value = kKeep;
    typeBox.setSelectionRange(1, 1);
  }
  typeBox.addEventListener("input", () => {
    const value = typeBox.value;
    if (!finished) {
      if (!value.startsWith(kKeep)) {
        pushKey({ code: "Backspace", key: "Backspace" }, true, false);
        pushKey({ code: "Backspace", key: "Backspace" }, false, false);
      }
      typeText(value.split(kKeep).join(""));
    }
    keepOne();
  });
  typeBox.addEventListener("focus", keepOne);
  typeBox.addEventListener("blur", () => { typeBox.value = ""; });

  // The touch keys show on a touch screen, with ?keys=1, or by the button.
  const showKeysButton = $("show-keys");
  const touchScreen = window.matchMedia("(pointer: coarse)").matches ||
                      navigator.maxTouchPoints > 0;
  function showKeys(on) {
    keysPanel.hidden = !on;
    showKeysButton.setAttribute("aria-pressed", String(on));
    if (!on) QvPads.releaseAll();
    layout();
  }
  const keysAsked = new URLSearchParams(location.search).get("keys");
  showKeys(keysAsked === "1" || (keysAsked !== "0" && touchScreen));
  showKeysButton.addEventListener("click", () => showKeys(keysPanel.hidden));

  // A click on a key leaves the focus where it was (the keys, or the box).
  keysPanel.addEventListener("mousedown", (e) => { if (e.target !== typeBox) e.preventDefault(); });
  // No browser gesture starts on the screen; a tap there after the end
  // starts the program again.
  stage.addEventListener("contextmenu", (e) => e.preventDefault());
  screenBox.addEventListener("pointerdown", (e) => {
    if (finished) runAgain();
  });

  // --- the first visit's hint --------------------------------------------

  const hint = $("hint");
  function seen() {
    try { return localStorage.getItem(kSeenKey) === "1"; } catch (e) { return false; }
  }
  function showHint() {
    if (seen()) return;
    hint.textContent = keysPanel.hidden
        ? "Enter: scoreboard · hold left/right Shift to score · F1: keys"
        : "Enter: scoreboard · hold HOME or VISITORS to score · F1: keys";
    hint.hidden = false;
  }
  // The first game began: the hint has done its work, here and later.
  function live(on) {
    if (!on || hint.hidden) return;
    hint.hidden = true;
    try { localStorage.setItem(kSeenKey, "1"); } catch (e) { /* not kept: shown again */ }
    layout();
  }
  showHint();
  showKeysButton.addEventListener("click", () => { if (!hint.hidden) showHint(); });

  document.addEventListener("keydown", (e) => key(e, true));
  document.addEventListener("keyup", (e) => key(e, false));
  window.addEventListener("blur", () => push({ code: "", key: "", bits: kEvent.focusLost }));

  // --- sound -------------------------------------------------------------

  let audio = null, master = null, tone = null, offset = null, idle = null, muted = false;

  // Browsers allow sound only after a key or a click.
  function startSound() {
    if (audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    master = audio.createGain();
    master.gain.value = muted ? 0 : kVolume;
    master.connect(audio.destination);
    restSoon();
  }

  // A running audio device costs processor time even when silent: it rests
  // while the speaker is off, and wakes for the next tone.
  function restSoon() {
    clearTimeout(idle);
    idle = setTimeout(() => { offset = null; audio.suspend(); }, kSoundIdleMs);
  }

  // The speaker changes at host time atMicros; changes keep their spacing.
  function speaker(atMicros, hz) {
    if (!audio) return;
    if (audio.state === "suspended") audio.resume();
    const at = atMicros / 1e6, now = audio.currentTime;
    let when = offset === null ? -1 : at + offset;
    if (when < now || when > now + kSoundAhead) {
      offset = now + kSoundLatency - at;
      when = at + offset;
    }
    if (tone) tone.stop(when);
    tone = null;
    clearTimeout(idle);
    if (hz > 0) {
      tone = audio.createOscillator();
      tone.type = "square";
      tone.frequency.value = hz;
      tone.connect(master);
      tone.start(when);
    } else {
      restSoon();
    }
  }

  $("mute").addEventListener("click", (e) => {
    muted = !muted;
    if (master) master.gain.value = muted ? 0 : kVolume;
    e.currentTarget.setAttribute("aria-pressed", String(muted));
    e.currentTarget.textContent = muted ? "Sound off" : "Mute";
  });

  // --- full screen -------------------------------------------------------

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    const root = document.documentElement;
    if (!root.requestFullscreen) return;
    root.requestFullscreen().then(() => {
      // In full screen a page may also take Ctrl-W, Ctrl-T, Ctrl-N and Esc.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }, () => {});
  }

  $("full").addEventListener("click", toggleFullScreen);
  window.addEventListener("resize", layout);
  // The line under the screen may wrap or clear.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);
  document.addEventListener("fullscreenchange", layout);
  // A button clicked leaves the keys to the program.
  for (const b of bar.querySelectorAll("button")) {
    b.addEventListener("click", () => b.blur());
  }

  // --- files that last ---------------------------------------------------

  function openStore() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(kStoreName, kStoreVersion);
      request.onupgradeneeded = () => request.result.createObjectStore(kFiles);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function storeRequest(mode, act) {
    return openStore().then((db) => new Promise((resolve, reject) => {
      const t = db.transaction(kFiles, mode);
      const request = act(t.objectStore(kFiles));
      t.oncomplete = () => { db.close(); resolve(request.result); };
      t.onerror = t.onabort = () => { db.close(); reject(t.error); };
    }));
  }

  const store = {
    get: (name) => storeRequest("readonly", (s) => s.get(name)),
    put: (name, bytes) => storeRequest("readwrite", (s) => s.put(bytes, name)),
    remove: (name) => storeRequest("readwrite", (s) => s.delete(name)),
  };

  let keeping = Promise.resolve(), kept = null, resetting = false;
  function keepFile(name, bytes) {
    kept = bytes;
    // One write after the other, so the last change is the one kept.
    keeping = keeping.then(() => store.put(name, bytes)).catch((error) => {
      say("The settings could not be kept in this browser (" + error + ").");
    });
  }

  // The program hands changes over a quarter of a second after they are
  // made; a page closed sooner keeps its last save all the same.
  function keepNow() {
    const FS = Module.FS, name = kFolder + "/" + kKept;
    if (resetting || !FS || !FS.analyzePath(name).exists || !FS.isFile(FS.stat(name).mode)) return;
    const bytes = FS.readFile(name);
    if (kept && bytes.length === kept.length && bytes.every((b, i) => b === kept[i])) return;
    keepFile(kKept, bytes);
  }
  window.addEventListener("pagehide", keepNow);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") keepNow();
  });

  function fetchFile(name) {
    return fetch("files/" + name).then((r) => {
      if (!r.ok) throw new Error("files/" + name + ": " + r.status + " " + r.statusText);
      return r.arrayBuffer();
    }).then((b) => new Uint8Array(b));
  }

  // The distribution, and the stored option file in place of its own:
  // undefined when none is stored, null when what is stored is unreadable.
  const distribution = Promise.all(kDistribution.map(fetchFile));
  const stored = store.get(kKept).then((value) => {
    if (value === undefined) return undefined;
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    return null;
  }, (error) => {
    say("Settings are not kept in this browser (" + error + ").");
    return undefined;
  });

  function installFiles() {
    Module.addRunDependency("files");
    Promise.all([distribution, stored]).then(([files, found]) => {
      const FS = Module.FS;
      FS.mkdir(kFolder);
      kDistribution.forEach((name, i) => {
        if (name !== kKept || found === undefined) FS.writeFile(kFolder + "/" + name, files[i]);
        if (name === kKept) kept = files[i];
      });
      if (found instanceof Uint8Array) {
        FS.writeFile(kFolder + "/" + kKept, found);
        kept = found;
      } else if (found === null) {
        // A file that cannot be read, as a PC would have it: the program
        // says so and never writes over it.
        FS.mkdir(kFolder + "/" + kKept);
        problem("The stored settings are damaged: \"Reset settings\" puts the distribution's back.");
      }
      say("");
      Module.removeRunDependency("files");
    }, (error) => {
      say("The program's files could not be loaded: " + error.message);
    });
  }

  $("reset").addEventListener("click", () => {
    if (!window.confirm("Forget the stored configuration and palette and start again " +
                        "with the distribution's settings?")) return;
    resetting = true;
    keeping.then(() => store.remove(kKept)).then(() => location.reload(), (error) => {
      say("The settings could not be reset (" + error + ").");
    });
  });

  // --- the program's end -------------------------------------------------

  // After the end any key or tap starts the program again.
  const again = $("again");
  let finished = false;
  function ended(code) {
    say((code === 0 ? "The program has ended." : "The program ended with code " + code + ".") +
        " Any key starts it again.");
    again.hidden = false;
    bar.classList.add("attention");
    finished = true;
    QvPads.releaseAll();
    layout();
  }
  function runAgain() {
    if (!finished) return;
    finished = false;
    again.hidden = true;
    bar.classList.remove("attention");
    say("");
    events.length = 0;
    Module.ccall("qv_run_again", null, [], [], { async: true });
  }
  again.addEventListener("click", runAgain);

  function problem(text) {
    const item = document.createElement("li");
    item.textContent = text;
    $("problems").appendChild(item);
  }

  // The program's sleep: what wakes it, and its timers (one for the time,
  // one when events already wait; 0 when none). The program sleeps at every
  // clock tick, so a sleep makes no closure and a timer that fired is not
  // cleared again.
  const sleeping = { wake: null, timer: 0, soon: 0 };

  function wakeProgram() {
    const wake = sleeping.wake;
    if (!wake) return;
    if (sleeping.timer) clearTimeout(sleeping.timer);
    if (sleeping.soon) clearTimeout(sleeping.soon);
    sleeping.wake = null;
    sleeping.timer = sleeping.soon = 0;
    waker = null;
    wake();
  }
  function timeUp() {
    sleeping.timer = 0;
    wakeProgram();
  }
  function eventsWait() {
    sleeping.soon = 0;
    wakeProgram();
  }

  const page = {
    sleep(ms, wakeOnInput, wake) {
      sleeping.wake = wake;
      sleeping.timer = setTimeout(timeUp, ms);
      if (wakeOnInput) {
        waker = wakeProgram;
        if (events.length) sleeping.soon = setTimeout(eventsWait, 0);
      }
    },
    takeEvent: () => events.shift(),
    show: show,
    screenText: showScreenText,
    announce(text) { announcer.textContent = text; },
    problem: problem,
    speaker: speaker,
    keepFile: keepFile,
    query: () => location.search,
    live: live,
    ended: ended,
  };

  // --- the offline copy ---------------------------------------------------

  // The service worker keeps the whole site, so the page opens with the
  // server gone; a new version it finds takes the place of the old one for
  // the next load.
  if ("serviceWorker" in navigator) {
    const controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (controlled) say("A new version of QVANE was installed: it starts at the next load.");
    });
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((error) => {
        console.warn("no offline copy: " + error);
      });
    });
  }

  window.Module = {
    page: page,
    preRun: [installFiles],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => say("The program stopped: " + what),
  };
})();
