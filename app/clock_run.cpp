// The running clock, its end and the buzzer.
#include <cctype>
#include <string>

#include "app/clock.h"
#include "app/digits.h"
#include "app/keyloop.h"
#include "app/onair.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace app {

namespace {

constexpr std::string_view kRunningLeft = "         ";
constexpr std::string_view kRunningRight = "[-] to stop";
constexpr std::string_view kStoppedLeft = "F1=Help          ";
constexpr std::string_view kStoppedRight = " Alt-X=Quit";

constexpr char kStopKey = '-';
constexpr char kPeriodKey = 'P';

// The buzzer: sweeps of 1000 to 2000 Hz in 500 Hz steps of 2 ms.
constexpr std::int16_t kBuzzerLowHz = 1000;
constexpr std::int16_t kBuzzerHighHz = 2000;
constexpr std::int16_t kBuzzerStepHz = 500;
constexpr std::int16_t kBuzzerToneMs = 2;
constexpr std::int16_t kBuzzerSweeps = 1;
constexpr std::int16_t kBuzzerPauseMs = 0;
constexpr pc::Word kBuzzerSeconds = 20;
constexpr pc::Word kSecondsPerMinute = 60;

bool ClockAtEnd() { return optionsState.CountUp ? ClockAtMax() : ClockAtZero(); }

// The key PollKeyboard read in the previous pass: "-" stops, "P" advances
// the period, anything else is dropped.
void ActOnRunningKey(bool& stop) {
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ui::keyboardState.KeyChar)));
  if (c == kStopKey) {
    stop = true;
  } else if (c == kPeriodKey) {
    NextPeriod();
    BoardEvent("period " + std::to_string(pageState.Period));
  }
  ui::keyboardState.KeyChar = ui::kKeySpace;
}

}  // namespace

void RunClock() {
  ui::consoleState.TextAttr = ui::paletteState.StatusAttr;
  ui::WriteAt(1, ui::screenState.ScreenLines, kRunningLeft);
  ui::WriteAt(kStatusRightColumn, ui::screenState.ScreenLines, kRunningRight);
  bool stop = false;
  clockState.ClockRunning = true;
  DrawScore(Side::kHome, pageState.HomeScore);
  DrawScore(Side::kVisitors, pageState.VisitorScore);
  RememberDrawnDigits();
  keyLoopState.ScoreLockout = 0;
  ReadClock();
  std::int16_t lastTenth = DosTenth();
  if (clockState.MinuteTens == 0)
    DrawBigDigit(kMinuteTensColumn, ui::paletteState.MainAttr, kBlankPattern);
  BoardEvent("clock started");
  // A key read by the poll that ends an inner pass is acted on in the next
  // pass, before the poll reads another: a burst of keys loses none.
  bool keyRead = false;
  while (!stop) {
    if (ClockAtEnd()) stop = true;
    while (!stop && (keyRead || !ui::PollKeyboard())) {
      keyRead = false;
      ReadClock();
      if (optionsState.CountUp) {
        TickUp(lastTenth, stop);
      } else {
        TickDown(lastTenth, stop);
      }
      ActOnRunningKey(stop);
    }
    keyRead = !stop;
  }
  ClockStopped();
}

void ClockStopped() {
  ui::consoleState.TextAttr = ui::paletteState.StatusAttr;
  ui::WriteAt(1, ui::screenState.ScreenLines, kStoppedLeft);
  ui::WriteAt(kStatusRightColumn, ui::screenState.ScreenLines, kStoppedRight);
  clockState.ClockRunning = false;
  bool ended = ClockAtZero() || ClockAtMax();
  BoardEvent(ended ? "clock ended" : "clock stopped");
  if (ended) {
    // Counting down, the leading minute digit shows again.
    if (!optionsState.CountUp)
      DrawClockDigit(kMinuteTensColumn, ui::paletteState.MainAttr, clockState.MinuteTens);
    SoundBuzzer();
  }
}

void SoundBuzzer() {
  if (!ui::soundState.SoundOn) return;
  ReadClock();
  pc::Word stopSecond = (clockState.DosTime.second + kBuzzerSeconds) % kSecondsPerMinute;
  onAirState.BuzzerSounding = true;
  BoardEvent("buzzer");
  do {
    ui::SweepTone(kBuzzerLowHz, kBuzzerHighHz, kBuzzerStepHz, kBuzzerToneMs, kBuzzerSweeps,
                  kBuzzerPauseMs);
    ReadClock();
  } while (!pc::con::KeyWaiting() && clockState.DosTime.second != stopSecond);
  onAirState.BuzzerSounding = false;
  PublishBoard();
}

}  // namespace app
