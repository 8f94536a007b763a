// The page around the program: the canvas, the keys, the sound, the
// stored option file, and the buttons. The program calls in through
// Module.page (host/web/library.js).
"use strict";
(function () {
  const kFolder = "/QVANE";
  const kDistribution = ["QVANE.HXQ", "TOVIK.OPT"];  // in files/, copied into the folder
  const kKept = "TOVIK.OPT";                         // kept in the browser's database
  const kStoreName = "qvane", kStoreVersion = 1, kFiles = "files";
  const kAspectWidth = 4, kAspectHeight = 3;
  const kVolume = 0.18;          // the speaker's square wave, of full scale
  const kSoundLatency = 0.05;    // seconds between a change and its sound
  const kSoundAhead = 0.5;       // a change scheduled further ahead starts anew
  const kSoundIdleMs = 3000;     // silence after which the sound device rests
  const kMaxEvents = 256;
  const kEvent = { down: 1, up: 2, focusLost: 3, repeat: 0x10, altGraph: 0x20,
                   capsLock: 0x40, numLock: 0x80, scrollLock: 0x100 };

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen"), screenText = $("screen-text"), announcer = $("announce");
  const status = $("status"), bar = $("bar");
  const view = canvas.getContext("2d", { alpha: false });
  const picture = document.createElement("canvas");  // the screen at its own size
  const pictureContext = picture.getContext("2d", { alpha: false });
  let imageData = null, words = null, stepX = 1, stepY = 1, shownOnce = false;

  function say(text) { status.textContent = text; }

  // --- the picture ---------------------------------------------------------

  // Whole steps across, the PC's 4:3 shape, centred (the page is black).
  function layout() {
    const w = picture.width, h = picture.height;
    if (!imageData) return;
    const dpr = window.devicePixelRatio || 1;
    const roomW = Math.floor(window.innerWidth * dpr), roomH = Math.floor(window.innerHeight * dpr);
    const scale = Math.min(Math.floor(roomW / w),
                           Math.floor(roomH * kAspectWidth / (kAspectHeight * w)));
    const tw = scale > 0 ? w * scale
                         : Math.max(1, Math.min(roomW, Math.floor(roomH * kAspectWidth / kAspectHeight)));
    const th = Math.max(1, Math.floor(tw * kAspectHeight / kAspectWidth));
    stepX = Math.max(1, scale);
    stepY = Math.max(1, Math.ceil(th / h));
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

  function key(e, down) {
    const onButton = e.target instanceof HTMLButtonElement;
    if (onButton && (e.key === "Enter" || e.key === " ")) return;
    e.preventDefault();
    startSound();
    if (e.code === "F11") {
      if (down && !e.repeat) toggleFullScreen();
      return;
    }
    let bits = down ? kEvent.down : kEvent.up;
    if (e.repeat) bits |= kEvent.repeat;
    if (e.getModifierState("AltGraph")) bits |= kEvent.altGraph;
    if (e.getModifierState("CapsLock")) bits |= kEvent.capsLock;
    if (e.getModifierState("NumLock")) bits |= kEvent.numLock;
    if (e.getModifierState("ScrollLock")) bits |= kEvent.scrollLock;
    push({ code: e.code, key: e.key, bits: bits });
  }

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

  const again = $("again");
  function ended(code) {
    say(code === 0 ? "The program has ended." : "The program ended with code " + code + ".");
    again.hidden = false;
    bar.classList.add("attention");
  }
  again.addEventListener("click", () => {
    again.hidden = true;
    bar.classList.remove("attention");
    say("");
    Module.ccall("qv_run_again", null, [], [], { async: true });
  });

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
    ended: ended,
  };

  window.Module = {
    page: page,
    preRun: [installFiles],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => say("The program stopped: " + what),
  };
})();
