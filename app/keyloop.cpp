// Shift-key scoring and the scoreboard's key commands.
#include "app/keyloop.h"

#include <string>
#include <string_view>

#include "app/clock.h"
#include "app/clockset.h"
#include "app/onair.h"
#include "app/options.h"
#include "app/palette.h"
#include "app/scoreboard_page.h"
#include "pc/clock.h"
#include "pc/every_tick.h"
#include "pc/state.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/window.h"

namespace app {

// Turns held shift keys and typed keys into changes of score, clock, period and sound. Shift keys
// arrive through ShiftScoringStep, which scores and then sets ScoreLockout; ReadClock counts that
// down, so scoring resumes only while the time is being read. Typed keys arrive through
// HandleScoreboardKey, which acts on the key already held in keyboardState. Both ways of changing
// a score end in ChangeScore, which draws it, and the board event follows.
KeyLoopState keyLoopState;

namespace {
pc::StateRecord<KeyLoopState> record{"app/keyloop", keyLoopState};

constexpr std::uint16_t kRefusedBeepHz = 1000;
constexpr unsigned kNoticeExtraMs = 500;

// The shift keys that score: the low four bits of the shift state.
constexpr Byte kScoringBits = ui::kShiftRight | ui::kShiftLeft | ui::kShiftCtrl | ui::kShiftAlt;
constexpr Byte kHomeUp = ui::kShiftLeft;
constexpr Byte kHomeDown = ui::kShiftCtrl | ui::kShiftLeft;
constexpr Byte kVisitorUp = ui::kShiftRight;
constexpr Byte kVisitorDown = ui::kShiftCtrl | ui::kShiftRight;

// Ordinary keys of the scoreboard.
constexpr Byte kKeyBuzzer = 'B';
constexpr Byte kKeyBuzzerLower = 'b';
constexpr Byte kKeyPeriod = 'P';
constexpr Byte kKeyPeriodLower = 'p';
constexpr Byte kKeySound = 'S';
constexpr Byte kKeySoundLower = 's';
constexpr Byte kKeyStart = '+';

// A notice for a second: ShowNotice keeps it 500 ms, then 500 ms more.
void FlashNotice(std::string_view text, Byte attr) {
  ui::ShowNotice(text, attr);
  pc::Delay(kNoticeExtraMs);
  // ShowNotice leaves its window open, so it has to be closed here.
  ui::CloseWindow();
}

void ToggleCountDirection() {
  bool wasUp = optionsState.CountUp;
  // Changed before BoardEvent, which publishes the direction from CountUp. OptionBits is not
  // touched, so SaveOptions does not store this change.
  optionsState.CountUp = !optionsState.CountUp;
  BoardEvent(optionsState.CountUp ? "clock counts up" : "clock counts down");
  FlashNotice(wasUp ? "Clock will count DOWN" : "Clock will count UP", ui::paletteState.StatusAttr);
}

void ToggleSound() {
  bool wasOn = ui::soundState.SoundOn;
  ui::soundState.SoundOn = !ui::soundState.SoundOn;
  FlashNotice(wasOn ? "Buzzer Sound Off" : "Buzzer Sound On", ui::paletteState.HelpAttr);
}

void ResetScore(Side side) {
  std::int16_t& score = ScoreOf(side);
  // From -1 the point added by ChangeScore gives 0 and draws it: a score of 37 goes to -1, then 0.
  score = -1;
  ChangeScore(side, score, true);
  BoardEvent(side == Side::kHome ? "home score reset" : "visitors score reset");
}

// "point home +1, 3-2": the side, the change and the score after it.
void PointEvent(Side side, bool up) {
  std::string text = std::string("point ") + (side == Side::kHome ? "home " : "visitors ") +
                     (up ? "+1" : "-1") + ", " + std::to_string(pageState.HomeScore) + "-" +
                     std::to_string(pageState.VisitorScore);
  BoardEvent(text);
}

void Score(Side side, bool up) {
  std::int16_t& score = ScoreOf(side);
  std::int16_t before = score;
  ChangeScore(side, score, up);
  // A point refused at the maximum or taken from 0 leaves the score as it was and sends no event.
  if (score != before) PointEvent(side, up);
}

bool HandleExtendedKey() {
  switch (ui::ScanOf(ui::keyboardState.KeyCode)) {
    case ui::Scan::kAltX: return false;
    case ui::Scan::kF1: ShowKeyHelp(); break;
    case ui::Scan::kF2: SetClock(); break;
    case ui::Scan::kF4: ToggleCountDirection(); break;
    default: break;
  }
  // Only Alt-X gives false; an extended key without a command is dropped.
  return true;
}

void HandleCharacterKey() {
  switch (ui::keyboardState.KeyCode) {
    case kKeyBuzzer:
    case kKeyBuzzerLower: SoundBuzzer(); break;
    case kKeyPeriod:
    case kKeyPeriodLower:
      NextPeriod();
      BoardEvent("period " + std::to_string(pageState.Period));
      break;
    case kKeySound:
    case kKeySoundLower: ToggleSound(); break;
    case ui::kKeyCtrlR:
      DrawScoreboard(true);
      BoardEvent("reset");
      break;
    case ui::kKeyCtrlC:
      ResetClock();
      BoardEvent("clock reset");
      break;
    case ui::kKeyBackspace: ResetScore(Side::kHome); break;
    case ui::kKeyCtrlV: ResetScore(Side::kVisitors); break;
    case kKeyStart:
    // Returns only once the clock has stopped. Until then RunClock reads the keys itself and knows
    // just "-" and "P".
    case ui::kKeyEnter: RunClock(); break;
    default: break;
  }
}

}  // namespace

void ChangeScore(Side side, std::int16_t& score, bool up) {
  if (up) {
    if (score >= kMaxScore) {
      ui::Beep(kRefusedBeepHz);
      return;
    }
    ++score;
  } else if (score > 0) {
    --score;
  }
  DrawScore(side, score);
}

void ShiftScoringStep() {
  if (keyLoopState.ScoreLockout != 0) return;
  // The masked bits must match a case exactly: left shift alone adds a home point, with Ctrl it
  // takes one away, and both shifts together or a shift with Alt do nothing.
  switch (ui::keyboardState.ShiftFlags & kScoringBits) {
    case kHomeUp: Score(Side::kHome, true); break;
    case kHomeDown: Score(Side::kHome, false); break;
    case kVisitorUp: Score(Side::kVisitors, true); break;
    case kVisitorDown: Score(Side::kVisitors, false); break;
    default: return;
  }
  // Set even when the score did not change, so a held key at the maximum does not beep on each
  // pass. With Sensitivity 3, a held key scores again at the third change of the hundredths that
  // ReadClock sees.
  keyLoopState.ScoreLockout = optionsState.Sensitivity;
}

QV_EVERY_TICK void PollShiftScoring() {
  // Read first, so that a lockout reaching 0 here lets the keys score in the same pass.
  ReadClock();
  ShiftScoringStep();
}

bool HandleScoreboardKey() {
  // KeyExtended decides how KeyCode is read, as a scan code or as a character, so it is tested
  // first.
  if (ui::keyboardState.KeyExtended) return HandleExtendedKey();
  HandleCharacterKey();
  return true;
}

}  // namespace app
