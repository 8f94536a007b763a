#include "host/term/present.h"

#include <algorithm>

#include "host/onair/trouble.h"
#include "host/render/look.h"
#include "host/term/notices.h"
#include "host/term/tty.h"
#include "pc/every_tick.h"

namespace host::term {
namespace {

constexpr std::int64_t kFrameMicros = kMicrosPerSecond / 60;
constexpr std::int64_t kBlinkSearchStep = kMicrosPerMilli;
constexpr std::int64_t kBlinkSearchLimit = kMicrosPerSecond;

}  // namespace

// Timed work of the picture: the title, the terminal's size, frames.
QV_EVERY_TICK void Presentation::Update(std::int64_t now) {
  ShowTrouble();
  if (TakeResize()) {
    ReadSize();
    painter.valid = false;
    presentPending = true;
  }
  // A change is shown at once, at most once a frame: what the program
  // drew in a tick reaches the terminal in that tick.
  if (now - lastPresent >= kFrameMicros) {
    Present(now);
  } else if (!presentPending) {
    presentPending = !ShownStill(now);
  }
}

QV_EVERY_TICK std::int64_t Presentation::NextWake() const {
  std::int64_t t = kNever;
  if (presentPending) t = std::min(t, lastPresent + kFrameMicros);
  if (blinking) t = std::min(t, nextBlink);
  return t;
}

// A listener's trouble goes into the title as it comes.
QV_EVERY_TICK void Presentation::ShowTrouble() {
  unsigned stamp = onair::TroubleStamp();
  if (stamp == troubleShown) return;
  troubleShown = stamp;
  SetTitle(ShownTitle());
}

// Trouble comes first, before the notices: it is what changed.
std::string Presentation::ShownTitle() const {
  const std::string trouble = onair::TroubleTitle();
  if (trouble.empty()) return title;
  return TitleWith(titleName, {trouble, SizeText(), shiftNotice});
}

QV_EVERY_TICK bool Presentation::BlinkOffAt(std::int64_t now) const {
  return render::PhasesAt(adapter, now).textOff;
}

// Whether the terminal shows the screen as it is now (the common case).
// The blink phase counts only where a cell blinks.
QV_EVERY_TICK bool Presentation::ShownStill(std::int64_t now) const {
  return painter.valid && pc::VideoStamp() == shownStamp &&
         (!blinking || BlinkOffAt(now) == shownBlinkOff);
}

// Writes the screen where it differs from what the terminal shows; only
// frames written count against the frame rate.
QV_EVERY_TICK void Presentation::Present(std::int64_t now) {
  presentPending = false;
  if (ShownStill(now)) {
    if (blinking && now >= nextBlink) nextBlink = NextBlinkChange(now, shownBlinkOff);
    return;
  }
  shownStamp = pc::VideoStamp();
  render::ScreenState screen = render::CaptureScreen();
  CheckSize(screen.rows);
  bool blinkOff = BlinkOffAt(now);
  out.clear();
  // Where only cells changed, only they are made and painted again; the
  // blink phase matters only where a cell blinks.
  if (painter.valid && (blinkOff == shownBlinkOff || !blinking) &&
      UpdateFrame(frame, shownScreen, screen, blinkOff, termRows, termColumns, changedCells)) {
    PaintCells(painter, frame, changedCells, color, out);
  } else {
    frame = MakeFrame(screen, blinkOff, termRows, termColumns);
    Paint(painter, frame, color, out);
  }
  shownScreen = screen;
  shownBlinkOff = blinkOff;
  if (!out.empty()) {
    lastPresent = now;
    // Drawn as one update where the terminal can.
    WriteOut("\x1b[?2026h" + out + "\x1b[?2026l");
  }
  blinking = render::HasBlinkingCells(screen);
  nextBlink = blinking ? NextBlinkChange(now, blinkOff) : kNever;
}

std::int64_t Presentation::NextBlinkChange(std::int64_t now, bool blinkOff) const {
  for (std::int64_t t = now + kBlinkSearchStep; t < now + kBlinkSearchLimit;
       t += kBlinkSearchStep) {
    if (render::PhasesAt(adapter, t).textOff != blinkOff) return t;
  }
  return now + kBlinkSearchLimit;
}

// ---- the terminal's size ----

bool Presentation::TooSmall(int rows) const {
  return termRows < rows || termColumns < pc::kColumns;
}

std::string Presentation::SizeText() const {
  return tooSmall ? SizeNotice(titleName, neededRows, pc::kColumns, termRows, termColumns)
                  : std::string();
}

// The window title with the notices: the terminal's own without any.
std::string Presentation::NoticeTitle() const {
  std::string t = TitleWith(titleName, {SizeText(), shiftNotice});
  return t == titleName ? std::string() : t;
}

void Presentation::AskToGrow(int rows) {
  WriteOut(GrowRequest(rows, pc::kColumns, termRows, termColumns));
}

// A screen of rows that the terminal cannot hold whole: it is asked to
// grow when it became too small (or the screen taller), and the title
// says so until it is large enough.
void Presentation::CheckSize(int rows) {
  bool small = TooSmall(rows);
  if (small == tooSmall && rows == neededRows) return;
  if (small) AskToGrow(rows);
  tooSmall = small;
  neededRows = rows;
  title = NoticeTitle();
  SetTitle(ShownTitle());
}

void Presentation::ReadSize() {
  if (!TerminalSize(termRows, termColumns)) termRows = kDefaultRows;
}

}  // namespace host::term
