// Watches a window's pixels on an X display and presses keys on it, for
// bench/sdl-cost. Built by that script, not by the project build.
//   sdl-probe keys WINDOW GAP_MS KEY...
//     presses each KEY (an X keysym name) after the window was still for
//     GAP_MS or more, and prints "press KEY MS": milliseconds from the key
//     going down to the first changed picture (-1: none within a second).
//   sdl-probe watch WINDOW SECONDS DIR KEY [SAVE_SECONDS]
//     presses KEY, then looks at the window every millisecond for SECONDS
//     and prints "change S FILE" for each new picture: seconds since the
//     key went down and, for changes within SAVE_SECONDS (default 3) of the
//     start or the end, the PPM file in DIR it was saved to ("-" otherwise).
//   sdl-probe pair WINDOW OTHER GAP_MS KEY...
//     as keys, watching two windows: prints "pair KEY MS OTHER_MS", the
//     milliseconds to the first changed picture in each, and at the end
//     "grab MS OTHER_MS", how long one look at each window took on average
//     (the figures' resolution).
//   sdl-probe ticks SECONDS
//     no window: only sleeps until each PC clock tick (18.2 a second) for
//     SECONDS, the least a program woken once a tick can cost.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

// From the X test extension's client library, whose header is not needed
// for this one call.
extern "C" int XTestFakeKeyEvent(Display* display, unsigned int keycode, int isPress,
                                 unsigned long delay);

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(1);
constexpr auto kPressStep = std::chrono::microseconds(250);
constexpr auto kPressTimeout = std::chrono::seconds(1);
constexpr double kDefaultSaveSeconds = 3;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Grabber {
  Display* display = nullptr;
  Window window = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  int width = 0, height = 0;

  bool Open(Display* d, Window w) {
    display = d;
    window = w;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || !XShmQueryExtension(d)) return false;
    width = a.width;
    height = a.height;
    image = XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                       IPC_CREAT | 0600);
    if (shm.shmid < 0) return false;
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    if (!XShmAttach(d, &shm)) return false;
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    return true;
  }
  ~Grabber() {
    if (!image) return;
    XShmDetach(display, &shm);
    XDestroyImage(image);
    shmdt(shm.shmaddr);
  }
  std::size_t Bytes() const { return static_cast<std::size_t>(image->bytes_per_line) * height; }
  // Reads the window's pixels; true when they differ from last.
  bool Changed(const std::vector<char>& last) {
    if (!XShmGetImage(display, window, image, 0, 0, AllPlanes)) return false;
    return last.size() != Bytes() || std::memcmp(last.data(), image->data, Bytes()) != 0;
  }
  void Keep(std::vector<char>& out) const { out.assign(image->data, image->data + Bytes()); }
  bool SavePpm(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        unsigned char rgb[3] = {static_cast<unsigned char>((p & image->red_mask) >> 16),
                                static_cast<unsigned char>((p & image->green_mask) >> 8),
                                static_cast<unsigned char>(p & image->blue_mask)};
        std::fwrite(rgb, 1, sizeof rgb, f);
      }
    }
    return std::fclose(f) == 0;
  }
};

bool Press(Display* d, const char* name, bool down) {
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (code == 0) {
    std::fprintf(stderr, "sdl-probe: no key %s\n", name);
    return false;
  }
  XTestFakeKeyEvent(d, code, down, 0);
  XSync(d, False);  // a release still unsent when the probe ends is lost
  return true;
}

// Waits until the picture stayed the same for at least still.
void WaitStill(Grabber& g, std::vector<char>& now, Clock::duration still) {
  g.Changed(now);
  g.Keep(now);
  auto since = Clock::now();
  while (Clock::now() - since < still) {
    std::this_thread::sleep_for(kPollStep);
    if (g.Changed(now)) {
      g.Keep(now);
      since = Clock::now();
    }
  }
}

int Keys(Display* d, Grabber& g, int gapMs, int count, char** keys) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> jitter(0, gapMs);
  std::vector<char> before;
  for (int i = 0; i < count; ++i) {
    WaitStill(g, before, std::chrono::milliseconds(gapMs + jitter(random)));
    auto down = Clock::now();
    if (!Press(d, keys[i], true)) return 2;
    double ms = -1;
    while (Clock::now() - down < kPressTimeout) {
      std::this_thread::sleep_for(kPressStep);
      if (g.Changed(before)) {
        ms = SecondsSince(down) * 1000;
        break;
      }
    }
    Press(d, keys[i], false);
    std::printf("press %s %.2f\n", keys[i], ms);
    std::fflush(stdout);
  }
  return 0;
}

int Pair(Display* d, Grabber& g, Grabber& other, int gapMs, int count, char** keys) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> jitter(0, gapMs);
  std::vector<char> before, otherBefore;
  double grabs = 0, otherGrabs = 0;  // seconds spent looking
  long looks = 0;
  for (int i = 0; i < count; ++i) {
    WaitStill(g, before, std::chrono::milliseconds(gapMs + jitter(random)));
    WaitStill(other, otherBefore, std::chrono::milliseconds(gapMs));
    auto down = Clock::now();
    if (!Press(d, keys[i], true)) return 2;
    double ms = -1, otherMs = -1;
    while (Clock::now() - down < kPressTimeout && (ms < 0 || otherMs < 0)) {
      auto t = Clock::now();
      if (ms < 0 && g.Changed(before)) ms = SecondsSince(down) * 1000;
      grabs += SecondsSince(t);
      ++looks;
      t = Clock::now();
      if (otherMs < 0 && other.Changed(otherBefore)) otherMs = SecondsSince(down) * 1000;
      otherGrabs += SecondsSince(t);
    }
    Press(d, keys[i], false);
    std::printf("pair %s %.2f %.2f\n", keys[i], ms, otherMs);
    std::fflush(stdout);
  }
  if (looks > 0) std::printf("grab %.2f %.2f\n", grabs * 1000 / looks, otherGrabs * 1000 / looks);
  return 0;
}

// Saves the picture as DIR/NNNN.ppm; returns its path, or "-".
std::string SaveFrame(const Grabber& g, const std::string& dir, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/%04d.ppm", number);
  std::string path = dir + name;
  return g.SavePpm(path) ? path : std::string(1, '-');
}

int Watch(Display* d, Grabber& g, double seconds, const std::string& dir, const char* key,
          double saveSeconds) {
  std::vector<char> before;
  g.Changed(before);
  g.Keep(before);
  auto down = Clock::now();
  if (!Press(d, key, true)) return 2;
  Press(d, key, false);
  int saved = 0;
  for (double t = 0; t < seconds; t = SecondsSince(down)) {
    std::this_thread::sleep_for(kPollStep);
    if (!g.Changed(before)) continue;
    double at = SecondsSince(down);
    bool save = at < saveSeconds || at > seconds - saveSeconds;
    std::string file = save ? SaveFrame(g, dir, saved++) : std::string(1, '-');
    std::printf("change %.4f %s\n", at, file.c_str());
    std::fflush(stdout);
    g.Keep(before);
  }
  return 0;
}

int Ticks(double seconds) {
  constexpr long kTickNanos = 54925439;  // 65536 / 1193180 s
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    timespec t{0, kTickNanos};
    ppoll(nullptr, 0, &t, nullptr);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "ticks") return Ticks(std::atof(argv[2]));
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: sdl-probe keys WINDOW GAP_MS KEY... | watch WINDOW SECONDS DIR KEY [SAVE]"
                 " | ticks SECONDS\n");
    return 64;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "sdl-probe: no display\n");
    return 2;
  }
  Grabber g;
  if (!g.Open(d, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)))) {
    std::fprintf(stderr, "sdl-probe: cannot read the window\n");
    return 2;
  }
  std::string mode = argv[1];
  int status = 64;
  if (mode == "pair" && argc >= 6) {
    Grabber other;
    if (!other.Open(d, static_cast<Window>(std::strtoul(argv[3], nullptr, 0)))) {
      std::fprintf(stderr, "sdl-probe: cannot read the other window\n");
      return 2;
    }
    status = Pair(d, g, other, std::atoi(argv[4]), argc - 5, argv + 5);
  } else if (mode == "keys") {
    status = Keys(d, g, std::atoi(argv[3]), argc - 4, argv + 4);
  } else if (mode == "watch" && argc >= 6) {
    double save = argc > 6 ? std::atof(argv[6]) : kDefaultSaveSeconds;
    status = Watch(d, g, std::atof(argv[3]), argv[4], argv[5], save);
  } else {
    std::fprintf(stderr, "sdl-probe: unknown mode %s\n", argv[1]);
  }
  return status;
}
