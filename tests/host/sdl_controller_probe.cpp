// A virtual game controller on the scoreboard in its window (run under a
// virtual X display): the right shoulder held for two seconds scores for
// the visitors as a held right Shift does, A taps one point for home, and
// unplugged, a controller holds nothing. Exit status 0 when all of that
// held, 1 with a line saying what did not.
//
//   sdl-controller-probe SCRATCH_FOLDER
#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/program.h"
#include "host/common/keys.h"
#include "host/common/remote.h"
#include "host/sdl/sdl.h"
#include "pc/board.h"
#include "tests/host/team_options.h"

namespace {

using std::chrono::milliseconds;

struct Seen {
  std::atomic<bool> live{false};
  std::atomic<int> home{-1}, visitors{-1};
};
Seen seen;

void Watch(const pc::board::Board& b) {
  seen.live = b.live;
  for (const auto& f : b.fields) {
    if (f.name == "home") seen.home = std::stoi(f.value);
    if (f.name == "visitors") seen.visitors = std::stoi(f.value);
  }
}

template <class Test>
bool Until(Test test, milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (!test()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

std::string failure;

void Fail(const std::string& what) {
  if (failure.empty()) failure = what;
}

// SDL's event queue wakes the window's wait whoever pushes to it.
void Nudge() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

void Press(int joystick, SDL_GameControllerButton button, bool down) {
  SDL_Joystick* j = SDL_JoystickFromInstanceID(joystick);
  if (j == nullptr || SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0) != 0) {
    Fail(std::string("cannot set a virtual button: ") + SDL_GetError());
  }
  Nudge();
}

void Drive() {
  // Past the splash into the scoreboard, as keys from elsewhere.
  for (int i = 0; i < 6 && !seen.live; ++i) {
    host::remote::PostKey(*host::KeyByName("Enter"));
    Until([] { return seen.live.load(); }, milliseconds(1500));
  }
  if (!seen.live) return Fail("the scoreboard did not open");
  const int index =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) return Fail(std::string("no virtual controller: ") + SDL_GetError());
  Nudge();
  std::this_thread::sleep_for(milliseconds(1500));  // plugged in: seen within a second
  const int id = SDL_JoystickGetDeviceInstanceID(index);
  Press(id, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  std::this_thread::sleep_for(milliseconds(2000));
  Press(id, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  std::this_thread::sleep_for(milliseconds(300));
  const int visitors = seen.visitors;
  // Sensitivity 3: a point at the press and one each three ticks.
  if (visitors < 11 || visitors > 15 || seen.home != 0) {
    Fail("a right shoulder held 2 s gave " + std::to_string(seen.home) + ":" +
         std::to_string(visitors) + " (0:13 expected)");
  }
  std::this_thread::sleep_for(milliseconds(700));
  if (seen.visitors != visitors) Fail("the visitors scored after the shoulder was let go");
  Press(id, SDL_CONTROLLER_BUTTON_A, true);
  std::this_thread::sleep_for(milliseconds(100));
  Press(id, SDL_CONTROLLER_BUTTON_A, false);
  if (!Until([] { return seen.home == 1; }, milliseconds(2000))) {
    Fail("A gave home " + std::to_string(seen.home) + " points (1 expected)");
  }
  // Unplugged while held, it holds nothing.
  Press(id, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  if (!Until([] { return seen.home >= 2; }, milliseconds(2000))) Fail("left shoulder: no point");
  SDL_JoystickDetachVirtual(index);
  Nudge();
  std::this_thread::sleep_for(milliseconds(300));
  const int home = seen.home;
  std::this_thread::sleep_for(milliseconds(800));
  if (seen.home != home) Fail("an unplugged controller's shoulder still scores");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sdl-controller-probe SCRATCH_FOLDER\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  std::filesystem::current_path(argv[1]);
  std::ofstream("TOVIK.OPT", std::ios::binary) << qvtest::TeamOptionFile(0);
  pc::board::Listen(&Watch, nullptr);
  host::FrontEndOptions options;
  options.heldShift = true;
  options.controllers = true;
  std::thread driver([] {
    std::this_thread::sleep_for(milliseconds(500));
    Drive();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const int code = host::sdl::RunSdl(&app::RunQvane, {}, options);
  driver.join();
  if (code != 0) Fail("the program ended with " + std::to_string(code));
  if (!failure.empty()) {
    std::fprintf(stderr, "FAIL: %s\n", failure.c_str());
    return 1;
  }
  std::printf("ok: shoulders, A and unplugging\n");
  return 0;
}
