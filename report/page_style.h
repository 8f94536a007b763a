// The report's stylesheet: the screen (a phone too) and print, one page a
// game on A4 or Letter.
#pragma once
#include <string_view>

namespace report {

// Styles the report page as one raw string, which ends at the first )css" and so must not hold
// that sequence itself. The two side colours are set once on :root and reused for text, chart
// lines and filled areas. The phone and print blocks come last because they repeat selectors of
// equal weight and win by order; "dense" follows "narrow" for the same reason. In print, "narrow"
// swaps .name for .tag while "dense" only shrinks the type, and the timeline takes its column
// count from --columns, which :root does not set, so the markup must supply it.
inline constexpr std::string_view kPageStyle = R"css(:root {
  --home: #1b8a2f; --visitors: #c62828; --ink: #1d1d1f; --faint: #6b6b70; --rule: #d6d6da;
  color: var(--ink); background: #fff;
  font: 15px/1.4 system-ui, "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
}
body { margin: 0; }
main { max-width: 56rem; margin: 0 auto; padding: 0.75rem; }
h1 { font-size: 1.1rem; color: var(--faint); font-weight: normal; margin: 0 0 0.5rem; }
section.game { border-top: 2px solid var(--ink); padding-top: 0.5rem; margin-bottom: 2rem; }
h2.result { font-size: 1.6rem; margin: 0; line-height: 1.2; }
h2.result .score { white-space: nowrap; margin: 0 0.3em; }
.home { color: var(--home); }
.visitors { color: var(--visitors); }
p.when { margin: 0.2rem 0 0.6rem; color: var(--faint); }
.charts svg { display: block; width: 100%; height: auto; }
svg text { font-size: 11px; fill: var(--faint); }
svg .xt { text-anchor: middle; }
svg .yt { text-anchor: end; }
svg .axis { text-anchor: middle; fill: var(--ink); }
svg .pl { fill: var(--ink); }
svg .lh { fill: var(--home); }
svg .lv { fill: var(--visitors); }
svg line { stroke: var(--rule); stroke-width: 1; vector-effect: non-scaling-stroke; }
svg line.zero, svg line.tick { stroke: var(--faint); }
svg line.period { stroke: var(--ink); stroke-dasharray: 3 3; }
svg polyline { fill: none; stroke-width: 2.5; vector-effect: non-scaling-stroke;
  stroke-linejoin: round; }
svg polyline.home { stroke: var(--home); }
svg polyline.visitors { stroke: var(--visitors); }
svg polygon { stroke: none; opacity: 0.75; }
svg polygon.home { fill: var(--home); }
svg polygon.visitors { fill: var(--visitors); }
.tables { display: flex; flex-wrap: wrap; gap: 0.5rem 2rem; align-items: flex-start;
  margin: 0.5rem 0; }
table.periods { border-collapse: collapse; }
table.periods th, table.periods td { padding: 0.15rem 0.6rem; text-align: right;
  border-bottom: 1px solid var(--rule); }
table.periods th[scope=row] { text-align: left; }
table.periods .final { font-weight: bold; }
dl.figures { margin: 0; display: grid; grid-template-columns: auto auto; gap: 0 1rem; }
dl.figures div { display: contents; }
dl.figures dt { color: var(--faint); }
dl.figures dd { margin: 0; }
h3 { font-size: 1rem; margin: 0.6rem 0 0.2rem; }
h3 .note { font-weight: normal; color: var(--faint); font-size: 0.85em; }
ol.timeline { list-style: none; margin: 0; padding: 0; columns: 15rem auto; column-gap: 1.5rem;
  font-variant-numeric: tabular-nums; }
ol.timeline li { break-inside: avoid; color: var(--ink); padding-left: 1.2em; text-indent: -1.2em; }
ol.timeline li > span { text-indent: 0; }
ol.timeline li.home .what { color: var(--home); }
ol.timeline li.visitors .what { color: var(--visitors); }
ol.timeline .clk { display: inline-block; min-width: 3.8em; }
ol.timeline .wall { color: var(--faint); display: inline-block; min-width: 4.8em; }
ol.timeline .tag, h3 .legend { display: none; }
ol.timeline .sc { color: var(--faint); }
ol.timeline .correction .what { font-style: italic; }
ol.timeline .period, ol.timeline .reset { font-weight: bold; color: var(--ink); }
ol.timeline li.period { border-top: 1px solid var(--rule); }
.warnings { border: 1px solid #b26a00; background: #fff4e0; padding: 0.3rem 0.8rem;
  margin-bottom: 1rem; }
p.empty { color: var(--faint); }
@media (max-width: 30rem) {
  :root { font-size: 14px; }
  h2.result { font-size: 1.3rem; }
  ol.timeline { columns: 1; }
  svg text { font-size: 20px; }
  svg.lead text { font-size: 16px; }
}
@page { margin: 10mm; }
@media print {
  :root { font-size: 9pt; }
  main { max-width: none; padding: 0; }
  .screen-only, .warnings { display: none; }
  section.game { break-after: page; break-inside: avoid; margin: 0; border-top: none; }
  section.game:last-child { break-after: auto; }
  h2.result { font-size: 16pt; }
  .charts svg.flow { max-height: 68mm; }
  .charts svg.lead { max-height: 30mm; }
  svg text { font-size: 10px; }
  ol.timeline { columns: var(--columns); column-gap: 3mm; font-size: 8pt; line-height: 1.2; }
  ol.timeline.narrow { font-size: 6.5pt; }
  ol.timeline.dense { font-size: 5.5pt; }
  ol.timeline li { white-space: nowrap; padding-left: 0; text-indent: 0; }
  ol.timeline.narrow .name { display: none; }
  ol.timeline.narrow .tag, h3 .legend { display: inline; }
  ol.timeline li.period .wall { display: none; }
}
)css";

}  // namespace report
