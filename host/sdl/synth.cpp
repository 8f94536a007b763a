#include "host/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host::sdl {
namespace {

constexpr double kMicrosPerSecond = 1e6;
constexpr double kKernelReach = 1.5;  // half width of the kernel, in samples

// Integral of the quadratic B-spline kernel from its left end to x (samples
// from its centre): 0 at -1.5, 1 at +1.5.
double KernelArea(double x) {
  if (x <= -kKernelReach) return 0;
  if (x >= kKernelReach) return 1;
  if (x < -0.5) return (x + 1.5) * (x + 1.5) * (x + 1.5) / 6;
  if (x > 0.5) return 1 - (1.5 - x) * (1.5 - x) * (1.5 - x) / 6;
  return 1.0 / 6 + 0.75 * (x + 0.5) - (x * x * x + 0.125) / 3;
}

struct Piece {
  double start;       // in samples
  double halfPeriod;  // 0: silent
};

// Kernel-weighted integral of one tone over [a, b] (samples), the kernel
// centred at c.
double ToneArea(const Piece& p, double a, double b, double c) {
  if (p.halfPeriod <= 0 || b <= a) return 0;
  double h = std::floor((a - p.start) / p.halfPeriod);
  double sum = 0;
  while (a < b) {
    double edge = std::min(b, p.start + (h + 1) * p.halfPeriod);
    double level = std::fmod(h, 2.0) == 0 ? 1.0 : -1.0;
    sum += level * (KernelArea(edge - c) - KernelArea(a - c));
    a = edge;
    h += 1;
  }
  return sum;
}

}  // namespace

void Synthesize(std::span<const ToneChange> changes, SampleClock clock, std::int64_t first,
                std::span<std::int16_t> out, std::int16_t amplitude) {
  double rate = clock.rate;
  std::vector<Piece> pieces;
  pieces.reserve(changes.size());
  for (const auto& c : changes) {
    double start = static_cast<double>(c.micros - clock.originMicros) * rate / kMicrosPerSecond;
    bool audible = c.hz > 0 && 2.0 * c.hz <= rate;
    pieces.push_back({start, audible ? rate / (2.0 * c.hz) : 0});
  }
  // The piece sounding at the left end of the first kernel.
  std::size_t k = 0;
  double firstLeft = static_cast<double>(first) - kKernelReach;
  while (k + 1 < pieces.size() && pieces[k + 1].start <= firstLeft) ++k;

  for (std::size_t i = 0; i < out.size(); ++i) {
    double c = static_cast<double>(first) + static_cast<double>(i);
    double left = c - kKernelReach, right = c + kKernelReach;
    while (k + 1 < pieces.size() && pieces[k + 1].start <= left) ++k;
    double sum = 0;
    for (std::size_t j = k; j < pieces.size() && pieces[j].start < right; ++j) {
      double end = j + 1 < pieces.size() ? pieces[j + 1].start : right;
      sum += ToneArea(pieces[j], std::max(left, pieces[j].start), std::min(right, end), c);
    }
    double v = std::clamp(sum, -1.0, 1.0) * amplitude;
    out[i] = static_cast<std::int16_t>(std::lround(v));
  }
}

}  // namespace host::sdl
