// What the page offers the program (host/web/library.js); the page holds
// the canvas, the sound, the key queue and the stored files.
#pragma once
#include <cstdint>

extern "C" {
// Sleeps up to ms, waking early on a page event when wakeOnInput; gives
// the browser its turn (an asynchronous import).
void qv_page_sleep(double ms, int wakeOnInput);
// Takes the oldest page event into the buffers (its code and key, NUL
// ended); returns its kind and flags (qv_event_* bits), 0 when none waits.
int qv_page_take_event(char* code, int codeSize, char* key, int keySize);
// Shows picture pixels x0..x1-1, y0..y1-1 of a width x height picture
// (0xRRGGBB each); a new size redraws everything.
void qv_page_show(const std::uint32_t* pixels, int width, int height, int x0, int y0, int x1,
                  int y1);
void qv_page_screen_text(const char* utf8, int length);
void qv_page_announce(const char* utf8, int length);
void qv_page_problem(const char* utf8, int length);
// The speaker changes at host time atMicros: hz > 0 on, 0 off.
void qv_page_speaker(double atMicros, int hz);
// The option file changed: its bytes, to be kept.
void qv_page_keep_file(const char* name, const std::uint8_t* bytes, int length);
// The query part of the page's address, NUL ended, cut to size.
void qv_page_query(char* buffer, int size);
// The scoreboard is shown (live 1) or left (0).
void qv_page_live(int live);
// The program ended with a code.
void qv_page_ended(int code);
}

namespace host::web {

// Event kinds and flags of qv_page_take_event.
inline constexpr int kEventKindBits = 0x0F;
inline constexpr int kEventKeyDown = 1;
inline constexpr int kEventKeyUp = 2;
inline constexpr int kEventFocusLost = 3;
inline constexpr int kEventRepeat = 0x10;
inline constexpr int kEventAltGraph = 0x20;
inline constexpr int kEventCapsLock = 0x40;
inline constexpr int kEventNumLock = 0x80;
inline constexpr int kEventScrollLock = 0x100;

}  // namespace host::web
