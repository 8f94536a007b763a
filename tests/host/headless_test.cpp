#include "host/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "tests/support/driver.h"

namespace {

using qvtest::Drive;
using qvtest::DriveOptions;

// Shows each key it reads with the DOS time of the read.
void EchoKeys() {
  for (;;) {
    char c = pc::con::ReadKeyChar();
    if (c == 'q') pc::Halt(3);
    pc::DosTime t = pc::GetTime();
    pc::con::Write(std::string(1, c) + std::to_string(t.second) + "." +
                   std::to_string(t.hundredths) + " ");
  }
}

// Polls the keyboard until a key, then beeps and ends.
void PollThenBeep() {
  pc::Regs r;
  do {
    r.ah = pc::bios::kCheckKey;
    pc::Int16(r);
  } while (r.zero);
  pc::SpeakerOn(1000);
  pc::Delay(50);
  pc::SpeakerOff();
  pc::SpeakerOn(440);
  pc::Delay(2);
  pc::SpeakerOff();
}

// Waits a second, notes how many keys are queued, then echoes keys until a
// full stop.
void Typist(int& queuedAfterWait) {
  pc::Delay(1000);
  queuedAfterWait = pc::QueuedKeys();
  for (char c; (c = pc::con::ReadKeyChar()) != '.';) pc::con::Write(std::string(1, c));
}

// For each of three keys, shows whether the Insert state is on after it.
void InsertState() {
  for (int i = 0; i < 3; ++i) {
    pc::Regs r;
    r.ah = pc::bios::kReadKey;
    pc::Int16(r);
    r.ah = pc::bios::kShiftFlags;
    pc::Int16(r);
    pc::con::Write((r.al & pc::kShiftInsert) ? "I" : "-");
  }
}

TEST(HeadlessTest, KeysArriveWhenScriptQueuesThem) {
  auto r = Drive(&EchoKeys, "key a\nwait 1.5\nkey b\nsettle\nscreen\nkey q\nsettle\nscreen\n");
  EXPECT_EQ(r.status, 3) << r;
  EXPECT_TRUE(r.exited && r.exitCode == 3) << r;
  // The run starts at the first tick at or after noon (12:00:00.05); a is
  // read at once, b 1.5 s later at the tick reached then.
  ASSERT_EQ(r.screens.size(), 2u) << r;
  EXPECT_EQ(r.screens[0].Row(1).substr(0, 12), "a0.5 b1.53  ");
}

TEST(HeadlessTest, SoundsIdleAndStop) {
  auto r = Drive(&PollThenBeep, "wait 10\nsounds\nkey x\nwait 1\nsounds\n");
  EXPECT_EQ(r.out, "--- sounds\n--- exit 0\n--- sounds\ntone 1000 50\ntone 440 2\n") << r;
  auto stopped = Drive(&PollThenBeep, "wait 3\n");
  EXPECT_EQ(stopped.status, 0) << stopped;
  EXPECT_EQ(stopped.out, "--- stopped\n") << stopped;
}

// Polls the keyboard as an idle program does and notes, for each change of
// the shift state, the new state and how many microseconds into the run it
// was seen.
void WatchShiftState(std::vector<std::pair<int, std::int64_t>>& seen) {
  const std::int64_t start = pc::CurrentHost().NowMicros();
  pc::Byte last = 0;
  for (;;) {
    pc::Regs r;
    r.ah = pc::bios::kCheckKey;
    pc::Int16(r);
    r.ah = pc::bios::kShiftFlags;
    pc::Int16(r);
    if (r.al != last) {
      last = r.al;
      seen.emplace_back(last, pc::CurrentHost().NowMicros() - start);
    }
  }
}

TEST(HeadlessTest, HeldReleasedAndToggledKeysWakeAnIdlePollAtOnce) {
  std::vector<std::pair<int, std::int64_t>> seen;
  auto r = Drive([&] { WatchShiftState(seen); },
                 "wait 0.01\nhold lshift ctrl\nwait 0.002\nrelease ctrl\nwait 0.003\n"
                 "toggle capslock\nwait 0.004\nrelease lshift\nsettle\n");
  EXPECT_TRUE(r.stopped) << r;
  const std::vector<std::pair<int, std::int64_t>> want = {
      {pc::kShiftLeft | pc::kShiftCtrl, 10000},
      {pc::kShiftLeft, 12000},
      {pc::kShiftLeft | pc::kShiftCapsLock, 15000},
      {pc::kShiftCapsLock, 19000},
  };
  EXPECT_EQ(seen, want);
}

TEST(HeadlessTest, StartTimeIsTheFirstTickAtOrAfterIt) {
  DriveOptions opts;
  opts.start = {23, 59, 59, 90};
  auto r = Drive(&EchoKeys, "key a\nwait 0.2\nkey b\nsettle\nscreen\n", opts);
  EXPECT_EQ(r.Last().Row(1).substr(0, 11), "a59.94 b0.1") << "time runs on past midnight" << r;
  EXPECT_TRUE(r.stopped) << r;
}

TEST(HeadlessTest, BadLinesStopWithStatus64NamingTheLine) {
  // Numbers too large for any type are bad lines too.
  const std::string bad[] = {"wait\n",
                             "wait -1\n",
                             "key Shift\n",
                             "hold meta\n",
                             "frob\n",
                             "screen now\n",
                             "png\n",
                             "key\n",
                             "toggle lshift\n",
                             "key F99999999999\n",
                             "wait 1" + std::string(400, '0') + "\n"};
  for (const std::string& line : bad) {
    auto r = Drive(&EchoKeys, std::string("# comment\nkey a\n") + line);
    EXPECT_EQ(r.status, host::headless::kBadUsage) << r;
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r;
    EXPECT_EQ(r.out, "") << "nothing runs before the script is known good" << r;
  }
  host::headless::HeadlessOptions missing;
  std::ostringstream out, err;
  missing.script = "/nonexistent/qv.script";
  EXPECT_EQ(host::headless::RunHeadless(&EchoKeys, {}, {}, missing, out, err),
            host::headless::kBadUsage);
  EXPECT_NE(err.str().find("cannot read script"), std::string::npos);
}

// A script either runs or stops with status 64 and a message naming a line
// (one line of printable text).
::testing::AssertionResult RunsOrNamesTheLine(const qvtest::Run& r) {
  auto printable = [](char c) { return c >= ' ' && c <= '~'; };
  if (r.status == host::headless::kBadUsage && r.err.rfind("headless: line ", 0) == 0 &&
      r.err.back() == '\n' && std::all_of(r.err.begin(), r.err.end() - 1, printable)) {
    return ::testing::AssertionSuccess();
  }
  if (r.err.empty() && (r.stopped || (r.exited && r.status == r.exitCode))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "neither a run nor a bad line";
}

TEST(HeadlessTest, NastyLinesAreBlankOrBad) {
  struct Case {
    std::string line;
    bool blank;
  };
  const Case cases[] = {
      {"\f", true},
      {"\r\r", true},  // a blank line ending in CR CR LF
      {"\v", true},
      {" \t\f\v\r ", true},
      {"\f# a comment", true},
      {"\fkey b\f", false},  // the key is not 'q': the program goes on
      {std::string(1, '\0'), false},
      {"\xFF\xFE", false},
      {"key\x80", false},
      {"type \x80", false},
      {"type \t", false},
      {"key a\rkey b", false},
      {"\x1B[A", false},
      {"wait 1\f1", false},
      {"wait .", false},
      {std::string(100000, 'x'), false},
  };
  for (const Case& c : cases) {
    auto r = Drive(&EchoKeys, "key a\n" + c.line + "\nkey q\nsettle\n");
    EXPECT_TRUE(RunsOrNamesTheLine(r)) << r;
    if (c.blank) {
      EXPECT_EQ(r.status, 3) << "a blank line" << r;
    } else if (c.line != "\fkey b\f") {
      EXPECT_EQ(r.status, host::headless::kBadUsage) << r;
      EXPECT_EQ(r.err.rfind("headless: line 2: ", 0), 0u) << r;
    }
  }
  auto spaced = Drive(&EchoKeys, "\fkey\va\fb\r\r\nsettle\f\nscreen\v\n");
  EXPECT_EQ(spaced.Last().Row(1).substr(0, 10), "a0.5 b0.5 ") << spaced;
}

// Scripts that once broke the driver, kept for replay (and as seeds for
// fuzzing).
TEST(HeadlessTest, CorpusScriptsRunOrNameTheLine) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(QV_SCRIPT_CORPUS)) files.push_back(e.path());
  ASSERT_FALSE(files.empty());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto r = Drive(&EchoKeys, text.str());
    EXPECT_TRUE(RunsOrNamesTheLine(r)) << file.filename() << r;
  }
}

TEST(HeadlessTest, ScreenAndAttrsFormat) {
  // The raw format, as outside tools read it.
  auto r = Drive(&EchoKeys, "key Ctrl-A\nsettle\nscreen\nattrs\n");
  std::istringstream in(r.out);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "--- screen 80x25 cursor 1,6 shown");
  std::string row;
  std::getline(in, row);
  EXPECT_EQ(row.substr(0, 3), "☺");  // CP437 glyph of byte 1
  for (int i = 0; i < 25; ++i) std::getline(in, row);
  EXPECT_EQ(row, "--- attrs 80x25");
  std::getline(in, row);
  std::string normal;
  for (int i = 0; i < 80; ++i) normal += "07";
  EXPECT_EQ(row, normal);
}

TEST(HeadlessTest, TypedKeysBeyondTheBufferWaitForRoom) {
  int queued = -1;
  auto r = Drive([&] { Typist(queued); }, "type ABCDEFGHIJKLMNOPQRSTUVWXYZ.\nsettle\nscreen\n");
  EXPECT_EQ(queued, pc::kKeyBufferSize) << "the BIOS buffer holds no more";
  EXPECT_EQ(r.Last().Row(1).substr(0, 27), "ABCDEFGHIJKLMNOPQRSTUVWXYZ ") << r;
  EXPECT_TRUE(r.exited && r.exitCode == 0) << r;
}

TEST(HeadlessTest, InsKeyTogglesTheInsertState) {
  auto r = Drive(&InsertState, "key Ins\nsettle\nkey a\nsettle\nkey Ins\nsettle\nscreen\n");
  EXPECT_EQ(r.Last().Row(1).substr(0, 4), "II- ") << r;
}

TEST(HeadlessTest, StartTimeOption) {
  struct Case {
    const char* text;
    bool ok;
    pc::DosTime t;
  };
  const Case cases[] = {
      {"12:00:00.00", true, {12, 0, 0, 0}},
      {"23:59:59.99", true, {23, 59, 59, 99}},
      {"07:05:03", true, {7, 5, 3, 0}},
      {"12:00:00.5", false, {}},  // hundredths take two digits
      {"1:02:03.04", false, {}},
      {"1:02:003", false, {}},
      {"24:00:00.00", false, {}},
      {"12:60:00.00", false, {}},
      {"12:00:60.00", false, {}},
      {"12-00-00.00", false, {}},
      {" 2:00:00.00", false, {}},
      {"12:00:00.00x", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    pc::DosTime t{1, 2, 3, 4};
    EXPECT_EQ(host::headless::ParseStartTime(c.text, t), c.ok) << c.text;
    pc::DosTime want = c.ok ? c.t : pc::DosTime{1, 2, 3, 4};
    EXPECT_TRUE(t.hour == want.hour && t.minute == want.minute && t.second == want.second &&
                t.hundredths == want.hundredths)
        << c.text;
  }
}

}  // namespace
