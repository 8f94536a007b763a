#include "host/headless/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

Result Drive(pc::ProgramEntry entry, const std::string& script,
             host::headless::HeadlessOptions opts = {}) {
  // One file per test and process: tests may run side by side.
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  auto path = std::filesystem::temp_directory_path() /
              ("qv-headless-" + test + "-" + std::to_string(::getpid()) + ".script");
  std::ofstream(path) << script;
  opts.script = path.string();
  std::ostringstream out, err;
  int status = host::headless::RunHeadless(entry, {}, {}, opts, out, err);
  std::filesystem::remove(path);
  return {status, out.str(), err.str()};
}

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

// Waits a second, then echoes keys until a full stop.
int queuedAfterWait = 0;
void Typist() {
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

std::string FirstRow(const std::string& out, const std::string& header) {
  auto at = out.find(header);
  if (at == std::string::npos) return "";
  auto start = out.find('\n', at) + 1;
  return out.substr(start, out.find('\n', start) - start);
}

TEST(HeadlessTest, KeysArriveWhenScriptQueuesThem) {
  auto r = Drive(&EchoKeys, "key a\nwait 1.5\nkey b\nsettle\nscreen\nkey q\nsettle\nscreen\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("--- exit 3"), std::string::npos);
  // The run starts at the first tick at or after noon (12:00:00.05); a is
  // read at once, b 1.5 s later at the tick reached then.
  EXPECT_EQ(FirstRow(r.out, "--- screen 80x25").substr(0, 12), "a0.5 b1.53  ");
}

TEST(HeadlessTest, SoundsIdleAndStop) {
  auto r = Drive(&PollThenBeep, "wait 10\nsounds\nkey x\nwait 1\nsounds\n");
  EXPECT_EQ(r.out, "--- sounds\n--- exit 0\n--- sounds\ntone 1000 50\ntone 440 2\n");
  auto stopped = Drive(&PollThenBeep, "wait 3\n");
  EXPECT_EQ(stopped.status, 0);
  EXPECT_EQ(stopped.out, "--- stopped\n");
}

TEST(HeadlessTest, StartTimeIsTheFirstTickAtOrAfterIt) {
  host::headless::HeadlessOptions opts;
  opts.start = {23, 59, 59, 90};
  auto r = Drive(&EchoKeys, "key a\nwait 0.2\nkey b\nsettle\nscreen\n", opts);
  EXPECT_EQ(FirstRow(r.out, "--- screen").substr(0, 11), "a59.94 b0.1") << "time runs on past midnight";
  EXPECT_EQ(r.out.substr(r.out.size() - 12), "--- stopped\n");
}

TEST(HeadlessTest, BadLinesStopWithStatus64NamingTheLine) {
  // Numbers too large for any type are bad lines too.
  const std::string bad[] = {"wait\n", "wait -1\n", "key Shift\n", "hold meta\n", "frob\n",
                             "screen now\n", "png\n", "key\n", "toggle lshift\n",
                             "key F99999999999\n", "wait 1" + std::string(400, '0') + "\n"};
  for (const std::string& line : bad) {
    auto r = Drive(&EchoKeys, std::string("# comment\nkey a\n") + line);
    EXPECT_EQ(r.status, host::headless::kBadUsage) << line;
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing runs before the script is known good";
  }
  host::headless::HeadlessOptions missing;
  std::ostringstream out, err;
  missing.script = "/nonexistent/qv.script";
  EXPECT_EQ(host::headless::RunHeadless(&EchoKeys, {}, {}, missing, out, err),
            host::headless::kBadUsage);
  EXPECT_NE(err.str().find("cannot read script"), std::string::npos);
}

TEST(HeadlessTest, ScreenAndAttrsFormat) {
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
  auto r = Drive(&Typist, "type ABCDEFGHIJKLMNOPQRSTUVWXYZ.\nsettle\nscreen\n");
  EXPECT_EQ(queuedAfterWait, pc::kKeyBufferSize) << "the BIOS buffer holds no more";
  EXPECT_EQ(FirstRow(r.out, "--- screen").substr(0, 27), "ABCDEFGHIJKLMNOPQRSTUVWXYZ ");
  EXPECT_NE(r.out.find("--- exit 0"), std::string::npos);
}

TEST(HeadlessTest, InsKeyTogglesTheInsertState) {
  auto r = Drive(&InsertState, "key Ins\nsettle\nkey a\nsettle\nkey Ins\nsettle\nscreen\n");
  EXPECT_EQ(FirstRow(r.out, "--- screen").substr(0, 4), "II- ");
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
      {"12:00:00.5", false, {}},   // hundredths take two digits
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
