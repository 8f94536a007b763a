// The title bar over the backdrop, and the start-up splash box.
#include <algorithm>
#include <string>

#include "pc/clock.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "ui/window_palette.h"

namespace ui {
namespace {

namespace con = pc::con;

// Paints a shaded backdrop and puts either a title row or a centred start-up box over it. Both
// entry points first cut their texts to fixed limits, so long input is shortened and not refused.
// ShowSplash lets the subtitle and a release marker inside the version decide the rows and the box
// height, then opens the window, writes into it, waits if asked and closes it.
constexpr Byte kBackdropChar = 176;  // light shade
constexpr std::size_t kTitleNameMax = 50;
constexpr std::size_t kVersionMax = 6;
constexpr std::size_t kSplashTextMax = 80;
constexpr Byte kVersionEnd = 79;

constexpr int kCentre = 40;
constexpr int kMaxHalf = kCentre - 1;  // keeps the box on the screen
constexpr int kHalfMargin = 3;
constexpr int kBoxAboveMid = 4;
constexpr Byte kNameRow = 2, kSubtitleRow = 3;
constexpr Byte kVersionRowPlain = 4, kVersionRowSubtitled = 5;
constexpr std::string_view kBetaLabel = "Limited BETA Release";
constexpr std::string_view kAlphaLabel = "ALPHA Development Version";
constexpr std::string_view kRightsNotice = "All Rights Reserved";
constexpr int kSplashChanges = 100;

std::string_view Cut(std::string_view s, std::size_t n) { return s.substr(0, n); }

std::string_view ReleaseLabel(std::string_view version) {
  // Beta is tested first, so a version holding both markers is labelled beta.
  if (version.find(kBetaMarker) != std::string_view::npos) return kBetaLabel;
  if (version.find(kAlphaMarker) != std::string_view::npos) return kAlphaLabel;
  return {};
}

// Counts changes of the DOS hundredths until a key is waiting.
void WaitForKeyOrChanges() {
  int count = 0;
  pc::Word last = 0;
  // The loop counts changed readings, not elapsed hundredths: a clock that moves about 18 times a
  // second makes 100 changes last over five seconds.
  while (!con::KeyWaiting() && count < kSplashChanges) {
    pc::Word now = pc::GetTime().hundredths;
    if (now != last) {
      ++count;
      last = now;
    }
  }
  // Takes the key out of the queue, so that the next reader does not get it.
  if (con::KeyWaiting()) GetKey();
}

}  // namespace

void DrawTitleBar(std::string_view name, std::string_view version) {
  name = Cut(name, kTitleNameMax);
  version = Cut(version, kVersionMax);
  PaintBackdrop(paletteState.MainAttr, kBackdropChar);
  consoleState.TextAttr = paletteState.MainAttr;
  // ClearArea also leaves the full screen as viewport, which makes the row and column of the next
  // two writes absolute.
  ClearArea(1, 1, kScreenColumns, 1);
  WriteCentered(1, name);
  std::string mark(1, 'v');
  mark += version;
  // The 'v' adds one character, so "2.10" starts at column 75 and its last digit lands on 79.
  WriteAt(static_cast<Byte>(kVersionEnd - version.size()), 1, mark);
}

void ShowSplash(bool wait, std::string_view name, std::string_view subtitle,
                std::string_view copyright, std::string_view version) {
  name = Cut(name, kSplashTextMax);
  subtitle = Cut(subtitle, kSplashTextMax);
  copyright = Cut(copyright, kSplashTextMax);
  version = Cut(version, kSplashTextMax);
  Byte v = subtitle.empty() ? kVersionRowPlain : kVersionRowSubtitled;
  con::SetViewport(1, 1, kScreenColumns, screenState.ScreenLines);
  PaintBackdrop(paletteState.MainAttr, kBackdropChar);
  HideCursor();
  int half = std::min(static_cast<int>(std::max(copyright.size(), name.size()) / 2) + kHalfMargin,
                      kMaxHalf);
  // On 25 lines mid is 12 and the box starts at row 8; without subtitle or label it ends at row
  // 15, and each of the two adds a row.
  int mid = screenState.ScreenLines / 2;
  consoleState.TextAttr = paletteState.MenuAttr;
  std::string_view label = ReleaseLabel(version);
  // A labelled box has a row for the label; a plain one does without it.
  int bottom = label.empty() ? mid + v - 1 : mid + v;
  OpenWindow({static_cast<Byte>(kCentre - half), static_cast<Byte>(mid - kBoxAboveMid),
              static_cast<Byte>(half + kCentre), static_cast<Byte>(bottom)},
             Frame::kNone);
  if (!label.empty()) WriteCentered(static_cast<Byte>(v + 1), label);
  Byte h = CurrentSlot().Height;
  WriteCentered(kNameRow, name);
  WriteCentered(kSubtitleRow, subtitle);
  WriteCentered(v, "Version " + std::string(version));
  // Counted from the bottom, so the last two lines move down with a taller box.
  WriteCentered(static_cast<Byte>(h - 2), copyright);
  WriteCentered(static_cast<Byte>(h - 1), kRightsNotice);
  if (wait) WaitForKeyOrChanges();
  NormalCursor();
  CloseWindow();
}

}  // namespace ui
