// The charts of a game as inline SVG: the score flow (both sides' scores
// over the chart's time, periods marked) and the lead below it. The lines
// are drawn in the data's own units (seconds across, points up) inside a
// group that scales them to the plot, so each corner of a line is
// (seconds, score) as the log gives it.
#pragma once
#include <string>

#include "report/log.h"

namespace report {

std::string FlowChart(const Game& game);
std::string LeadChart(const Game& game);

// A number as the charts write it: at most one decimal, none when whole.
std::string Num(double v);

}  // namespace report
