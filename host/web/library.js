// The program's imports (host/web/bridge.h), handed to the page's object
// Module.page (page.js).
mergeInto(LibraryManager.library, {
  qv_page_sleep: function (ms, wakeOnInput) {
    return Asyncify.handleSleep(function (wake) {
      Module.page.sleep(ms, wakeOnInput !== 0, wake);
    });
  },
  qv_page_take_event: function (code, codeSize, key, keySize) {
    var e = Module.page.takeEvent();
    if (!e) return 0;
    stringToUTF8(e.code, code, codeSize);
    stringToUTF8(e.key, key, keySize);
    return e.bits;
  },
  qv_page_show: function (pixels, width, height, x0, y0, x1, y1) {
    Module.page.show(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height),
                     width, height, x0, y0, x1, y1);
  },
  qv_page_screen_text: function (text, length) {
    Module.page.screenText(UTF8ToString(text, length));
  },
  qv_page_announce: function (text, length) {
    Module.page.announce(UTF8ToString(text, length));
  },
  qv_page_problem: function (text, length) {
    Module.page.problem(UTF8ToString(text, length));
  },
  qv_page_speaker: function (atMicros, hz) {
    Module.page.speaker(atMicros, hz);
  },
  qv_page_keep_file: function (name, bytes, length) {
    Module.page.keepFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
  },
  qv_page_query: function (buffer, size) {
    stringToUTF8(Module.page.query(), buffer, size);
  },
  qv_page_live: function (live) {
    Module.page.live(live !== 0);
  },
  qv_page_ended: function (code) {
    Module.page.ended(code);
  },
});
