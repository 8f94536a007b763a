// Touch pads: an element held down by one or more pointers (fingers, a pen,
// the mouse) is one key held down. A classic script; it defines
// window.QvPads:
//
//   const detach = QvPads.attach(element, { down() {...}, up() {...} });
//   QvPads.releaseAll();
//
// `down` comes once when the first pointer goes down on the pad, `up` once
// when the last one leaves it: lifted, cancelled, slid off the pad, or its
// capture lost. A hidden page or a window that loses the focus releases
// every pad, so no pad stays held. The pad takes no browser gesture:
// scrolling, zooming, selecting text and the context menu stay off it.
"use strict";
(function () {
  const kPrimaryButton = 0;
  const held = new Set();  // the release of every pad attached

  function outside(element, e) {
    const r = element.getBoundingClientRect();
    return e.clientX < r.left || e.clientX >= r.right || e.clientY < r.top || e.clientY >= r.bottom;
  }

  function attach(element, handlers) {
    const pointers = new Set();  // ids of the pointers down on the pad
    let down = false;

    function lift(id) {
      if (!pointers.delete(id) || pointers.size > 0 || !down) return;
      down = false;
      if (handlers.up) handlers.up();
    }
    function releaseNow() {
      pointers.clear();
      if (!down) return;
      down = false;
      if (handlers.up) handlers.up();
    }

    const on = {
      pointerdown(e) {
        if (e.pointerType === "mouse" && e.button !== kPrimaryButton) return;
        e.preventDefault();
        // Captured, the pad sees the pointer's moves off it and its end.
        try { element.setPointerCapture(e.pointerId); } catch (error) { /* gone already */ }
        if (pointers.has(e.pointerId)) return;
        pointers.add(e.pointerId);
        if (down) return;
        down = true;
        if (handlers.down) handlers.down();
      },
      pointermove(e) {
        if (pointers.has(e.pointerId) && outside(element, e)) lift(e.pointerId);
      },
      pointerup(e) { lift(e.pointerId); },
      pointercancel(e) { lift(e.pointerId); },
      pointerleave(e) { lift(e.pointerId); },
      lostpointercapture(e) { lift(e.pointerId); },
      contextmenu(e) { e.preventDefault(); },
      selectstart(e) { e.preventDefault(); },
      dragstart(e) { e.preventDefault(); },
      // Touches the page never turns into scrolling, zooming or a
      // long press (older browsers heed touch-action less).
      touchstart(e) { if (e.cancelable) e.preventDefault(); },
      touchmove(e) { if (e.cancelable) e.preventDefault(); },
    };
    const options = { passive: false };
    for (const type of Object.keys(on)) element.addEventListener(type, on[type], options);

    const style = element.style;
    style.touchAction = "none";
    style.userSelect = "none";
    style.webkitUserSelect = "none";
    style.webkitTouchCallout = "none";
    style.webkitTapHighlightColor = "transparent";

    held.add(releaseNow);
    return function detach() {
      for (const type of Object.keys(on)) element.removeEventListener(type, on[type], options);
      held.delete(releaseNow);
      releaseNow();
    };
  }

  function releaseAll() {
    for (const release of [...held]) release();
  }

  window.addEventListener("blur", releaseAll);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") releaseAll();
  });

  window.QvPads = Object.freeze({ attach, releaseAll });
})();
