/*
 * Turns SDL game controller events into keystrokes and shift bits. ControllerEvent keeps the list
 * of open controllers up to date and, on a press of a mapped button, sets the caller's key.
 * Shoulder buttons give no key: each controller remembers its own as held bits, which
 * ControllerShift combines. StartControllers has to succeed before ControllerLookMicros gives a
 * finite interval.
 */
#include "host/sdl/controllers.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/common/keys.h"
#include "pc/every_tick.h"

namespace host::sdl {
namespace {

constexpr std::int64_t kButtonLookMicros = 8000;   // a press shows within a frame
constexpr std::int64_t kPlugLookMicros = 1000000;  // a controller plugged in
constexpr std::int64_t kNoLook = INT64_MAX;

struct ButtonKey {
  SDL_GameControllerButton button;
  std::string_view key;  // as KeyByName names it
};
constexpr std::array<ButtonKey, 8> kButtonKeys = {{
    {SDL_CONTROLLER_BUTTON_A, "z"},
    {SDL_CONTROLLER_BUTTON_B, "n"},
    {SDL_CONTROLLER_BUTTON_START, "Enter"},
    {SDL_CONTROLLER_BUTTON_BACK, "-"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
}};

// 0 means the button is no shoulder, which Button relies on to go on to the key table.
pc::Byte ShoulderBit(Uint8 button) {
  if (button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) return pc::kShiftLeft;
  if (button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) return pc::kShiftRight;
  return 0;
}

std::vector<Controller>::iterator Find(Controllers& c, SDL_JoystickID id) {
  return std::find_if(c.open.begin(), c.open.end(),
                      [&](const Controller& k) { return k.id == id; });
}

void Open(Controllers& c, int index) {
  SDL_GameController* g = SDL_GameControllerOpen(index);
  if (g == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g));
  // SDL also announces controllers that StartControllers has already opened, so the same instance
  // id can arrive again.
  if (Find(c, id) != c.open.end()) {
    SDL_GameControllerClose(g);  // opened twice: SDL counts, we keep one
    return;
  }
  c.open.push_back({g, id, 0});
}

void Close(Controllers& c, SDL_JoystickID id) {
  auto it = Find(c, id);
  if (it == c.open.end()) return;
  SDL_GameControllerClose(it->controller);
  c.open.erase(it);  // what it held goes with it
}

bool Button(Controllers& c, const SDL_ControllerButtonEvent& b, std::optional<pc::KeyStroke>& key) {
  auto it = Find(c, b.which);
  if (it == c.open.end()) return true;
  const bool down = b.state == SDL_PRESSED;
  // Shoulders come before the test for a press, since their release must clear the bit; other
  // releases do nothing.
  if (pc::Byte bit = ShoulderBit(b.button)) {
    it->held = static_cast<pc::Byte>(down ? it->held | bit : it->held & ~bit);
    return true;
  }
  if (!down) return true;
  // A button outside the table leaves key as it was, yet the event still counts as handled.
  for (const ButtonKey& k : kButtonKeys) {
    if (k.button == b.button) key = KeyByName(k.key);
  }
  return true;
}

}  // namespace

bool StartControllers(Controllers& c) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  c.on = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) Open(c, i);
  }
  return true;
}

// Controllers are closed before their subsystem quits; a second call does nothing.
void StopControllers(Controllers& c) {
  if (!c.on) return;
  for (const Controller& k : c.open) SDL_GameControllerClose(k.controller);
  c.open.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  c.on = false;
}

bool ControllerEvent(Controllers& c, const SDL_Event& e, std::optional<pc::KeyStroke>& key) {
  switch (e.type) {
    // SDL puts a device index in which here, but an instance id when a controller is removed.
    case SDL_CONTROLLERDEVICEADDED: Open(c, e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(c, e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return Button(c, e.cbutton, key);
    default: return false;
  }
}

// With the left shoulder held on two controllers, releasing one keeps kShiftLeft set through the
// other.
QV_EVERY_TICK pc::Byte ControllerShift(const Controllers& c) {
  pc::Byte bits = 0;
  for (const Controller& k : c.open) bits = static_cast<pc::Byte>(bits | k.held);
  return bits;
}

QV_EVERY_TICK std::int64_t ControllerLookMicros(const Controllers& c) {
  if (!c.on) return kNoLook;
  return c.open.empty() ? kPlugLookMicros : kButtonLookMicros;
}

}  // namespace host::sdl
