// The terminal front end's picture: the PC screen written to the terminal
// where it changed, at most once a frame, and the window title with the
// notices and a listener's trouble.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/term/screen.h"
#include "host/term/term_clock.h"
#include "pc/video.h"

namespace host::term {

inline constexpr int kDefaultRows = 25;

struct Presentation {
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  Painter painter;
  ColorMode color = ColorMode::kAnsi16;
  int termRows = kDefaultRows, termColumns = pc::kColumns;
  // Notices outside the screen: the held-Shift notice (empty: none) and
  // whether the terminal is smaller than the screen.
  std::string shiftNotice;
  bool tooSmall = false;
  int neededRows = kDefaultRows;
  std::int64_t lastPresent = std::numeric_limits<std::int64_t>::min() / 2;  // last frame written
  bool presentPending = true;  // a change waits for the frame's end
  bool blinking = false;
  std::int64_t nextBlink = kNever;
  std::uint64_t shownStamp = 0;     // pc::VideoStamp() of the screen last written
  render::ScreenState shownScreen;  // that screen
  Frame frame;                      // what it was painted from
  std::vector<int> changedCells;    // of the last update, kept for its room
  bool shownBlinkOff = false;
  std::string out;
  std::string title;          // the title on the full screen without trouble ("": the terminal's)
  std::string titleName;      // the program's name, for trouble without a title
  unsigned troubleShown = 0;  // the trouble stamp the title shows

  void Update(std::int64_t now);
  std::int64_t NextWake() const;
  void ShowTrouble();
  std::string ShownTitle() const;
  bool BlinkOffAt(std::int64_t now) const;
  bool ShownStill(std::int64_t now) const;
  void Present(std::int64_t now);
  std::int64_t NextBlinkChange(std::int64_t now, bool blinkOff) const;
  bool TooSmall(int rows) const;
  std::string SizeText() const;
  std::string NoticeTitle() const;
  void AskToGrow(int rows);
  void CheckSize(int rows);
  void ReadSize();
};

}  // namespace host::term
