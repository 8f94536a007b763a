/*
 * Renders speaker tones from timed frequency changes and measures the resulting samples. Tests
 * work in fractional sample positions, which Micros turns into the times that a ToneChange
 * carries; a frequency of 0 switches the tone off. Render passes the changes to Synthesize for a
 * window of samples, and Crossings and Extent then find the wave's edges and its audible span.
 * Tolerances follow from the kernel, which spreads an edge over 1.5 samples on either side.
 */
#include "host/sdl/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using host::sdl::SampleClock;
using host::sdl::Synthesize;
using host::sdl::ToneChange;

constexpr int kRate = 48000;
// Sample 0 lies at 1000000 microseconds, so code that forgot the origin would be a full second,
// 48000 samples, off.
constexpr SampleClock kClock{kRate, 1000000};

// first is a sample number counted from the clock's origin, which lets a test render one stretch
// of sound in pieces.
std::vector<std::int16_t> Render(const std::vector<ToneChange>& changes, std::int64_t first,
                                 std::size_t count) {
  std::vector<std::int16_t> out(count);
  Synthesize(changes, kClock, first, out);
  return out;
}

// Sample positions where the signal crosses zero going up or down.
std::vector<double> Crossings(const std::vector<std::int16_t>& s) {
  std::vector<double> at;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // Zero counts as not negative, so the rise from silence into a high half wave is no crossing.
    // The signs differ here, so the divisor below can't be zero: 3000 at sample 10 and -1000 at 11
    // give f = 0.75 and a crossing at 10.75.
    if ((s[i - 1] < 0) != (s[i] < 0) && s[i - 1] != s[i]) {
      double f = static_cast<double>(s[i - 1]) / (s[i - 1] - s[i]);
      at.push_back(static_cast<double>(i - 1) + f);
    }
  }
  return at;
}

// First and last samples that are not silent.
std::pair<std::size_t, std::size_t> Extent(const std::vector<std::int16_t>& s) {
  // The range is half open: b is one past the last sound. For pure silence both ends equal
  // s.size().
  std::size_t a = 0, b = s.size();
  while (a < s.size() && s[a] == 0) ++a;
  while (b > a && s[b - 1] == 0) --b;
  return {a, b};
}

// Rounding to whole microseconds moves an edge by at most 0.024 samples, well inside the
// tolerances used below.
std::int64_t Micros(double samples) {
  return kClock.originMicros + std::llround(samples * 1e6 / kRate);
}

TEST(SdlSynth, ToneLengthAndFrequency) {
  struct Case {
    unsigned hz;
    double ms;
  };
  for (Case c : {Case{1000, 50}, Case{440, 330}, Case{1800, 330}, Case{2500, 2}, Case{950, 7.5}}) {
    SCOPED_TRACE(c.hz);
    double start = 1000.25;  // between two samples
    double length = c.ms * kRate / 1000;
    auto s = Render({{Micros(start), c.hz}, {Micros(start + length), 0}}, 0,
                    static_cast<std::size_t>(start + length) + 2000);
    auto [a, b] = Extent(s);
    // The kernel reaches 1.5 samples either side of the tone.
    EXPECT_NEAR(static_cast<double>(b - a), length + 3, 2.0);
    EXPECT_NEAR(static_cast<double>(a), start - 1.5, 1.0);
    // The edges inside the tone, one every half period from its start.
    double half = kRate / (2.0 * c.hz);
    std::vector<double> edges;
    for (double x : Crossings(s)) {
      // Near its ends the tone blends with silence, so crossings there say nothing about the
      // frequency.
      if (x > start + 1.5 && x < start + length - 1.5) edges.push_back(x);
    }
    std::size_t expected = 0;
    // The wave starts high, so its first edge comes one half period in. For 1000 Hz over 50 ms,
    // half is 24 and the length 2400, giving edges at 24, 48 and so on to 2376: 99 in all.
    for (double e = start + half; e < start + length - 1.5; e += half) expected += e > start + 1.5;
    ASSERT_EQ(edges.size(), expected);
    for (std::size_t i = 0; i < edges.size(); ++i) {
      EXPECT_NEAR(edges[i], start + static_cast<double>(i + 1) * half, 0.15);
    }
  }
}

TEST(SdlSynth, BuzzerSweepKeepsEachStep) {
  // A sweep of 2 ms tones, each a fresh wave starting high.
  std::vector<ToneChange> changes;
  const unsigned steps[] = {1000, 1500, 2000, 2500};
  double t = 500, step = 2.0 * kRate / 1000;
  for (unsigned hz : steps) {
    changes.push_back({Micros(t), hz});
    t += step;
  }
  changes.push_back({Micros(t), 0});
  auto s = Render(changes, 0, 1500);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(steps[k]);
    double from = 500 + k * step, half = kRate / (2.0 * steps[k]);
    // Away from the step edges each half period holds its level.
    for (double h = 0; (h + 1) * half <= step; ++h) {
      // The middle of a half period is at least 4.8 samples from an edge here, out of the kernel's
      // reach, so the exact amplitude can be expected. At 1000 Hz the first middle is sample 512.
      std::size_t mid = static_cast<std::size_t>(std::lround(from + (h + 0.5) * half));
      EXPECT_EQ(std::abs(s[mid]), host::sdl::kSpeakerAmplitude) << "half period " << h;
      EXPECT_EQ(s[mid] > 0, static_cast<int>(h) % 2 == 0);
    }
  }
}

TEST(SdlSynth, NoSampleBeyondAmplitude) {
  const std::int16_t amplitude = 9000;
  for (unsigned hz : {20u, 1000u, 9000u, 15000u, 23999u, 24001u, 40000u}) {
    SCOPED_TRACE(hz);
    // Rapid on/off changes a fraction of a sample apart, then a long tone.
    std::vector<ToneChange> changes;
    // About eight of these changes fall within one kernel width, so their contributions overlap in
    // the same sample and could add up past the limit.
    for (int i = 0; i < 40; ++i) changes.push_back({Micros(100 + i * 0.37), i % 2 ? 0 : hz});
    changes.push_back({Micros(200), hz});
    std::vector<std::int16_t> out(4000);
    Synthesize(changes, kClock, 0, out, amplitude);
    for (auto v : out) ASSERT_LE(std::abs(v), amplitude);
  }
}

TEST(SdlSynth, SilentWhenOffAndAboveHalfTheRate) {
  std::vector<ToneChange> changes = {{Micros(100), 1000}, {Micros(300), 0}, {Micros(800), 30000}};
  auto s = Render(changes, 0, 1200);
  for (std::size_t i = 0; i < 98; ++i) ASSERT_EQ(s[i], 0) << i;  // before the first tone
  // The 30000 Hz tone at 800 is above 24000, half the sample rate, so it must stay silent like the
  // gap before it.
  for (std::size_t i = 302; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  EXPECT_NE(s[150], 0);
  EXPECT_TRUE(Render({}, 0, 10) == std::vector<std::int16_t>(10, 0));
}

TEST(SdlSynth, SameWhateverTheSplit) {
  std::vector<ToneChange> changes = {
      {Micros(10.3), 1193}, {Micros(700.9), 2000}, {Micros(796.1), 0}, {Micros(900), 440}};
  auto whole = Render(changes, 0, 3000);
  // At 511 the right part begins inside the tone started at 10.3, so its phase must follow from
  // the change times, not from an earlier call.
  for (std::size_t cut : {1u, 511u, 700u, 2999u}) {
    auto left = Render(changes, 0, cut);
    auto right = Render(changes, static_cast<std::int64_t>(cut), 3000 - cut);
    left.insert(left.end(), right.begin(), right.end());
    EXPECT_EQ(left, whole) << "split at " << cut;
  }
}

}  // namespace
