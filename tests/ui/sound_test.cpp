/*
 * Checks sounds by their pitch and timing without playing them. A test host stands in for the real
 * one, records each speaker change with its time and supplies the clock, so lengths can be
 * compared exactly. The fixture turns that record into a list of tones, and the tests compare it
 * and the elapsed time with what each sound call should produce. Times in the record are in
 * microseconds, those in the tests in milliseconds.
 */
#include "ui/sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "tests/support/case_name.h"
#include "tests/support/test_host.h"

namespace {

struct Tone {
  // The defaulted comparison lets whole lists of tones be checked with one EXPECT_EQ.
  unsigned hz;
  std::int64_t ms;
  bool operator==(const Tone&) const = default;
};

class SoundTest : public ::testing::Test {
 protected:
  qvtest::TestHost host;
  std::int64_t start = 0;

  // The host goes in first so that power-on and reset already use it. The record is then cleared
  // and the time noted, so only the test's own sounds count.
  void SetUp() override {
    pc::SetHost(&host);
    pc::PowerOn({});
    pc::RunProgram(+[] {}, {});
    host.speaker.clear();
    start = host.now;
  }
  // The host is a member of the fixture, so it must be detached before it is destroyed.
  void TearDown() override { pc::SetHost(nullptr); }

  // Each speaker-on with the time until the next change.
  std::vector<Tone> Tones() const {
    // A tone ends at the next change, whether that is silence or another pitch. On at 0 and off at
    // 50000 gives 50 ms; a tone with no later change runs to the current time.
    std::vector<Tone> tones;
    const auto& c = host.speaker;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (c[i].hz == 0) continue;
      std::int64_t end = i + 1 < c.size() ? c[i + 1].at : host.now;
      tones.push_back({c[i].hz, (end - c[i].at) / 1000});
    }
    return tones;
  }
  bool SpeakerOffAtEnd() const { return !host.speaker.empty() && host.speaker.back().hz == 0; }
  std::int64_t ElapsedMs() const { return (host.now - start) / 1000; }
};

TEST_F(SoundTest, BeepIsFiftyMillisecondsThenSilence) {
  ui::Beep(1000);
  EXPECT_EQ(Tones(), (std::vector<Tone>{{1000, 50}}));
  EXPECT_TRUE(SpeakerOffAtEnd());
  EXPECT_EQ(ElapsedMs(), 50);
}

struct SweepCase {
  std::int16_t start, stop, step, toneMs, count, pauseMs;
  std::vector<unsigned> frequencies;  // one sweep
};

// Takes only the parameter interface, since SoundTest already derives from the GoogleTest base
// class.
class SweepToneTest : public SoundTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepToneTest, PlaysOneToneBeyondStopPerSweep) {
  const SweepCase& c = GetParam();
  ui::SweepTone(c.start, c.stop, c.step, c.toneMs, c.count, c.pauseMs);
  std::vector<Tone> expected;
  for (int i = 0; i < c.count; ++i) {
    for (unsigned hz : c.frequencies) expected.push_back({hz, c.toneMs});
  }
  std::vector<Tone> got = Tones();
  // The tone before a pause lasts until the speaker goes off, not the pause.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].hz, expected[i].hz) << i;
    EXPECT_EQ(got[i].ms, expected[i].ms) << i;
  }
  // Four tones of 2 ms and a pause of 10 ms make 18 ms, so three sweeps take 54 ms; the last pause
  // counts too.
  std::int64_t perSweep = static_cast<std::int64_t>(c.frequencies.size()) * c.toneMs + c.pauseMs;
  EXPECT_EQ(ElapsedMs(), c.count > 0 ? c.count * perSweep : 0);
  if (c.count > 0) {
    EXPECT_TRUE(SpeakerOffAtEnd());
  }
}

// The sweep ends with the first tone past the stop, so 1000 to 2000 by 500 also plays 2500. Step 0
// acts as 1, and a count of 0 or less plays nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepToneTest,
    ::testing::Values(SweepCase{1000, 2000, 500, 2, 1, 0, {1000, 1500, 2000, 2500}},
                      SweepCase{2000, 1000, 500, 2, 1, 0, {2000, 1500, 1000, 500}},
                      SweepCase{1000, 1003, 0, 1, 1, 0, {1000, 1001, 1002, 1003, 1004}},
                      SweepCase{1000, 1000, 100, 3, 1, 0, {1000, 1100}},
                      SweepCase{1000, 2000, 500, 2, 3, 10, {1000, 1500, 2000, 2500}},
                      SweepCase{1000, 2000, 500, 2, 0, 10, {1000, 1500, 2000, 2500}},
                      SweepCase{1000, 2000, 500, 2, -4, 10, {1000, 1500, 2000, 2500}},
                      // A negative step sweeps by its size.
                      SweepCase{1000, 2000, -500, 2, 1, 0, {1000, 1500, 2000, 2500}}),
    qvtest::NamedBy([](const SweepCase& c) {
      return "From" + qvtest::Number(c.start) + "To" + qvtest::Number(c.stop) + "By" +
             qvtest::Number(c.step) + "Times" + qvtest::Number(c.count);
    }));

TEST_F(SoundTest, SweepBelowZeroKeepsTheSpeakerOffForThatTone) {
  // The third tone would be -100, so it is silent but still takes its 5 ms.
  ui::SweepTone(300, 100, 200, 5, 1, 0);
  EXPECT_EQ(Tones(), (std::vector<Tone>{{300, 5}, {100, 5}}));
  EXPECT_EQ(ElapsedMs(), 15);  // 300, 100, -100
}

TEST_F(SoundTest, ChimePlaysThreeTonesWithPauses) {
  ui::PlayChime();
  EXPECT_EQ(Tones(), (std::vector<Tone>{{950, 330}, {1400, 330}, {1800, 330}}));
  // Silence of 30 ms between the tones and after the last.
  const auto& c = host.speaker;
  // Three tones, each an on and an off change: odd entries are the offs, so entry 2 minus entry 1
  // is a pause.
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[2].at - c[1].at, 30000);
  EXPECT_EQ(c[4].at - c[3].at, 30000);
  EXPECT_EQ(ElapsedMs(), 3 * 360);
}

TEST_F(SoundTest, SoundOffMakesNoSoundAndTakesNoTime) {
  ui::soundState.SoundOn = false;
  ui::Beep(1000);
  ui::SweepTone(1000, 2000, 500, 2, 5, 100);
  ui::PlayChime();
  EXPECT_TRUE(host.speaker.empty());
  EXPECT_EQ(host.now, start);
}

TEST_F(SoundTest, ModuleResetRestoresSoundOnAndTheChime) {
  ui::soundState.SoundOn = false;
  ui::soundState.ChimeTones = {1, 2, 3};
  // Running any program resets the modules, which brings back the defaults.
  pc::RunProgram(+[] {}, {});
  EXPECT_TRUE(ui::soundState.SoundOn);
  EXPECT_EQ(ui::soundState.ChimeTones, (std::array<std::uint16_t, 3>{950, 1400, 1800}));
}

}  // namespace
