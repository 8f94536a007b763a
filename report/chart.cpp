/*
 * Turns a game's events into two SVG strings, one for the scores and one for the lead. Each chart
 * first scans the events for its largest value, rounds that up to a whole tick step and fixes the
 * ranges in a Plot. Axes, period marks and labels are then placed in SVG units through Plot::X and
 * Plot::Y, while the score lines keep raw seconds and points inside the group from DataGroup. Both
 * routes must map a value to the same spot, or the lines drift off the grid.
 */
#include "report/chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "report/figures.h"
#include "report/text.h"

namespace report {
namespace {

// The drawing, in the SVG's own units.
constexpr double kWidth = 720;
// The margins leave a plot 660 wide, and 206 high for the flow chart or 66 for the lead chart.
constexpr double kLeft = 46, kRight = 14, kTop = 10, kBottom = 34;
constexpr double kFlowHeight = 250, kLeadHeight = 110;
constexpr int kMostXTicks = 8, kMostYTicks = 6, kMostLeadTicks = 4;
// Offsets of the marks and labels from what they label.
constexpr double kTick = 4, kTickLabel = 15, kLabelGap = 5, kTextRise = 4, kAxisNameBase = 3;
constexpr double kAxisNameLeft = 12, kInset = 6, kLineHeight = 11, kEpsilon = 1e-9;

// Needs xMax above 0 and yHigh above yLow, since X and Y divide by them. SVG y grows downwards, so
// yHigh lands on kTop.
struct Plot {
  double height;       // of the whole SVG
  double xMax;         // seconds across
  double yLow, yHigh;  // points up
  double PlotWidth() const { return kWidth - kLeft - kRight; }
  double PlotHeight() const { return height - kTop - kBottom; }
  double X(double seconds) const { return kLeft + seconds / xMax * PlotWidth(); }
  double Y(double value) const { return kTop + (yHigh - value) / (yHigh - yLow) * PlotHeight(); }
};

// The format must take exactly one double; text past 47 characters is cut.
std::string Fixed(double v, const char* format) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The first step of the list with at most `most` ticks over span.
double TickStep(double span, const std::vector<double>& steps, int most) {
  // The quotient counts intervals, so both ends can carry a mark: 2400 s skips 120 (20 intervals)
  // and takes 300 (8), drawing nine.
  for (double s : steps) {
    if (span / s <= most) return s;
  }
  // Past the list, a multiple of its last step: 36000 s over 8 ticks is 1.25 hours, so 7200.
  return std::ceil(span / most / steps.back()) * steps.back();
}

double TimeStep(double span) {
  return TickStep(span, {5, 10, 15, 30, 60, 120, 300, 600, 900, 1200, 1800, 3600}, kMostXTicks);
}

double PointStep(double span, int most = kMostYTicks) {
  return TickStep(span, {1, 2, 5, 10, 20, 25, 50, 100}, most);
}

// The group whose units are seconds and points.
std::string DataGroup(const Plot& p) {
  // The negative y scale makes points grow upwards from Y(0), which is 216 in the flow chart and
  // mid-plot in the lead chart. Six digits matter here: Num would turn a scale of 660 / 2640 =
  // 0.25 into 0.3 and stretch the line past the plot.
  const double sx = p.PlotWidth() / p.xMax, sy = p.PlotHeight() / (p.yHigh - p.yLow);
  return "<g class=\"data\" transform=\"translate(" + Fixed(kLeft, "%.6g") + ' ' +
         Fixed(p.Y(0), "%.6g") + ") scale(" + Fixed(sx, "%.6g") + ' ' + Fixed(-sy, "%.6g") + ")\">";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& cls) {
  return "<line class=\"" + cls + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" +
         Num(x2) + "\" y2=\"" + Num(y2) + "\"/>";
}

std::string Label(double x, double y, const std::string& text, const std::string& cls) {
  return "<text class=\"" + cls + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\">" + Html(text) +
         "</text>";
}

std::string TimeAxis(const Game& game, const Plot& p) {
  std::string out;
  const double step = TimeStep(p.xMax);
  const double base = p.height - kBottom;
  // kEpsilon keeps a last tick that rounding puts just past xMax.
  for (double t = 0; t <= p.xMax + kEpsilon; t += step) {
    out += Line(p.X(t), base, p.X(t), base + kTick, "tick");
    constexpr double kTenths = 10;
    // Duration is given tenths of a second, so 300 s goes in as 3000.
    out += Label(p.X(t), base + kTickLabel, Duration(static_cast<std::int64_t>(t * kTenths)), "xt");
  }
  const std::string name = OnGameTime(game) ? "game time (min:s)" : "time since the start (min:s)";
  out += Label(kLeft + p.PlotWidth() / 2, p.height - kAxisNameBase, name, "axis");
  return out;
}

std::string PointAxis(const Plot& p, const std::string& name, bool signless) {
  std::string out;
  const double step = PointStep(p.yHigh - p.yLow, signless ? kMostLeadTicks : kMostYTicks);
  // Starts at the lowest multiple of the step inside the range. The charts round their bounds to
  // the same step, so the outermost grid lines fall on the plot's edges.
  for (double v = std::ceil(p.yLow / step) * step; v <= p.yHigh + kEpsilon; v += step) {
    out += Line(kLeft, p.Y(v), kWidth - kRight, p.Y(v), v == 0 ? "zero" : "grid");
    out += Label(kLeft - kLabelGap, p.Y(v) + kTextRise, Num(signless ? std::fabs(v) : v), "yt");
  }
  out += "<text class=\"axis\" transform=\"translate(" + Num(kAxisNameLeft) + ' ' +
         Num(kTop + p.PlotHeight() / 2) + ") rotate(-90)\">" + Html(name) + "</text>";
  return out;
}

// Period changes: a dashed line at each and its number above.
std::string PeriodMarks(const Game& game, const Plot& p, bool labels) {
  std::string out;
  for (const Event& e : game.events) {
    if (e.kind != Kind::kPeriod) continue;
    const double x = p.X(ChartSeconds(game, e));
    out += Line(x, kTop, x, p.height - kBottom, "period");
    if (labels)
      out += Label(x + kTextRise, kTop + kLineHeight, "P" + std::to_string(e.period), "pl");
  }
  return out;
}

// A step line: flat until each change, then straight up or down.
struct Steps {
  std::string points;
  double lastY = 0;
  // Leaves lastY alone, so the first point must be at height 0 to agree with it.
  void Move(double x, double y) {
    if (!points.empty()) points += ' ';
    points += Num(x) + ',' + Num(y);
  }
  void Step(double x, double y) {
    // An unchanged value adds nothing, so a score by one side leaves the other's line as it is.
    // From 0,0 a step to 2 at 30 s adds 30,0 and then 30,2.
    if (y == lastY) return;
    Move(x, lastY);
    Move(x, y);
    lastY = y;
  }
};

std::string Open(const Plot& p, const std::string& cls, const std::string& title) {
  return "<svg class=\"" + cls + "\" viewBox=\"0 0 " + Num(kWidth) + ' ' + Num(p.height) +
         "\" role=\"img\" aria-label=\"" + Html(title) + "\">";
}

}  // namespace

std::string Num(double v) {
  constexpr double kTenths = 10;
  // Rounded before the ".0" test, so 2.96 becomes "3.0" and then "3"; -0.04 becomes "-0", which is
  // written "0".
  std::string s = Fixed(std::round(v * kTenths) / kTenths, "%.1f");
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

std::string FlowChart(const Game& game) {
  // Starting at 1 keeps the range above zero for a game without points, as the 1.0 below does for
  // its length.
  int most = 1;
  for (const Event& e : game.events) most = std::max({most, e.home, e.visitors});
  Plot p{kFlowHeight, std::max(ChartLength(game), 1.0), 0, 0};
  const double step = PointStep(most);
  // A top score of 95 gives step 20 and a range up to 100.
  p.yHigh = std::ceil(most / step) * step;
  std::array<Steps, 2> lines;
  for (Steps& s : lines) s.Move(0, 0);
  for (const Event& e : game.events) {
    if (!ChangesScore(e)) continue;
    const double x = ChartSeconds(game, e);
    lines[0].Step(x, e.home);
    lines[1].Step(x, e.visitors);
  }
  std::string out =
      Open(p, "flow", "The score over " + std::string(OnGameTime(game) ? "game time" : "time"));
  out += PointAxis(p, "points", false) + PeriodMarks(game, p, true) + TimeAxis(game, p);
  out += DataGroup(p);
  const std::array<std::string, 2> classes = {"home", "visitors"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Carries the last score on to the right edge, since the final change may come well before the
    // end.
    lines[i].Move(p.xMax, lines[i].lastY);
    out += "<polyline class=\"" + classes[i] + "\" points=\"" + lines[i].points + "\"/>";
  }
  return out + "</g></svg>";
}

std::string LeadChart(const Game& game) {
  int most = 1;
  for (const Event& e : game.events) most = std::max(most, std::abs(e.home - e.visitors));
  Plot p{kLeadHeight, std::max(ChartLength(game), 1.0), 0, 0};
  // The range spans both signs, hence twice the lead: 13 gives 26, step 10 and bounds of 20 and
  // -20.
  const double step = PointStep(2.0 * most, kMostLeadTicks);
  p.yHigh = std::ceil(most / step) * step;
  p.yLow = -p.yHigh;
  // The home side's lead up, the visitors' down, each as a filled area.
  Steps ahead, behind;
  ahead.Move(0, 0);
  behind.Move(0, 0);
  for (const Event& e : game.events) {
    if (!ChangesScore(e)) continue;
    const double x = ChartSeconds(game, e);
    const int lead = e.home - e.visitors;
    // Each side is clamped at zero, so a swing from 2 to -1 drops one area to the zero line and
    // opens the other at the same x.
    ahead.Step(x, std::max(lead, 0));
    behind.Step(x, std::min(lead, 0));
  }
  ahead.Move(p.xMax, ahead.lastY);
  // Back to zero at the right edge, so that the polygon closes along the zero line and not on a
  // slant.
  ahead.Move(p.xMax, 0);
  behind.Move(p.xMax, behind.lastY);
  behind.Move(p.xMax, 0);
  std::string out =
      Open(p, "lead", "The lead over " + std::string(OnGameTime(game) ? "game time" : "time"));
  out += PointAxis(p, "lead", true) + PeriodMarks(game, p, false) + TimeAxis(game, p);
  out += Label(kLeft + kInset, kTop + kLineHeight, game.homeName + " ahead", "lh");
  out += Label(kLeft + kInset, p.height - kBottom - kTextRise, game.visitorsName + " ahead", "lv");
  // Comes after the axes and labels because SVG paints in order: the areas lie on top of the grid.
  out += DataGroup(p);
  out += "<polygon class=\"home\" points=\"" + ahead.points + "\"/>";
  out += "<polygon class=\"visitors\" points=\"" + behind.points + "\"/>";
  return out + "</g></svg>";
}

}  // namespace report
