// Marks a function that runs on every clock tick while a program idles
// (the keyboard poll, the clock, a front end's wait and picture check).
// The linker puts all of them side by side, so a wake-up finds its code on
// a few pages instead of one page or more for each module it passes; how
// they are compiled stays as it is.
#pragma once

#if defined(__EMSCRIPTEN__)
#define QV_EVERY_TICK
#else
#define QV_EVERY_TICK [[gnu::section(".text.hot.every_tick")]]
#endif
