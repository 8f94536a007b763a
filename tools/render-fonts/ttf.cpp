/*
 * Parses TrueType data held whole in TtfFont::data. LoadTtf finds the tables and stores their
 * offsets; the other public calls rely on those, so it must succeed first. GlyphIndex turns a code
 * point into a glyph number. GlyphOutline hands a glyph number to AnyGlyph, which reads a simple
 * glyph directly or goes through CompositeGlyph, which calls AnyGlyph again for its components.
 * Reads go through a Reader whose ok flag records running off the end of the data.
 */
#include "tools/render-fonts/ttf.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace fonttool {
namespace {

constexpr std::uint32_t kTableRecord = 16;
constexpr std::uint32_t kTableDirectory = 12;
// Ends the recursion when a composite contains itself, directly or through others.
constexpr int kMaxCompositeDepth = 8;
constexpr int kCurveSteps = 8;

// Simple glyph point flags.
constexpr std::uint8_t kOnCurve = 0x01;
constexpr std::uint8_t kXShort = 0x02;
constexpr std::uint8_t kYShort = 0x04;
constexpr std::uint8_t kRepeat = 0x08;
// With the short bit set, this bit gives the sign of the byte; without it, it means the coordinate
// is unchanged and has no bytes stored.
constexpr std::uint8_t kXSameOrPositive = 0x10;
constexpr std::uint8_t kYSameOrPositive = 0x20;

// Composite glyph component flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kArgsAreXy = 0x0002;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXyScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;

// Signed fixed point with 14 fraction bits: 16384 is 1.0 and 24576 is 1.5.
constexpr double kF2Dot14 = 16384.0;

// Big-endian reads; any read past the end clears ok and yields 0.
struct Reader {
  // Held by reference, so the font data must outlive the Reader.
  const std::vector<std::uint8_t>& d;
  // Nothing sets this back to true, so one check after a run of reads covers them all.
  mutable bool ok = true;
  std::uint32_t Byte(std::uint32_t at) const {
    if (at >= d.size()) {
      ok = false;
      return 0;
    }
    return d[at];
  }
  std::uint32_t U16(std::uint32_t at) const { return Byte(at) << 8 | Byte(at + 1); }
  // The narrowing cast restores the sign: 0xFFFF becomes -1.
  int S16(std::uint32_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::uint32_t at) const { return U16(at) << 16 | U16(at + 2); }
};

// Walks the directory records, comparing four tag bytes. The offset sits 8 bytes into a record,
// and one outside the file counts as a failure.
bool FindTable(const Reader& r, const char* tag, std::uint32_t& offset) {
  std::uint32_t count = r.U16(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t rec = kTableDirectory + i * kTableRecord;
    bool same = true;
    for (std::uint32_t k = 0; k < 4; ++k)
      same = same && r.Byte(rec + k) == static_cast<std::uint8_t>(tag[k]);
    if (same) {
      offset = r.U32(rec + 8);
      return r.ok && offset < r.d.size();
    }
  }
  return false;
}

// Picks the best Unicode subtable by rank. Format 12 beats format 4 because it also covers code
// points above 0xFFFF; between equals the first wins. Returns 0 when none fits, which LoadTtf
// treats as an error.
std::uint32_t FindUnicodeMap(const Reader& r, std::uint32_t cmap) {
  std::uint32_t count = r.U16(cmap + 2);
  std::uint32_t best = 0;
  int bestRank = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t rec = cmap + 4 + i * 8;
    std::uint32_t platform = r.U16(rec), encoding = r.U16(rec + 2);
    // Subtable offsets count from the start of the cmap table, not of the file.
    std::uint32_t sub = cmap + r.U32(rec + 4);
    std::uint32_t format = r.U16(sub);
    int rank = 0;
    if (format == 12 && (platform == 0 || (platform == 3 && encoding == 10))) rank = 2;
    if (format == 4 && (platform == 0 || (platform == 3 && encoding == 1))) rank = 1;
    if (rank > bestRank) {
      bestRank = rank;
      best = sub;
    }
  }
  return best;
}

int LookupFormat4(const Reader& r, std::uint32_t sub, char32_t cp) {
  if (cp > 0xFFFF) return 0;
  std::uint32_t segments = r.U16(sub + 6) / 2;
  // Four parallel arrays of 16-bit values follow the header; the extra 2 skips a padding word
  // after the end codes.
  std::uint32_t ends = sub + 14, starts = ends + segments * 2 + 2;
  std::uint32_t deltas = starts + segments * 2, ranges = deltas + segments * 2;
  for (std::uint32_t i = 0; i < segments && r.ok; ++i) {
    std::uint32_t end = r.U16(ends + i * 2), start = r.U16(starts + i * 2);
    if (cp > end || cp < start) continue;
    std::uint32_t delta = r.U16(deltas + i * 2), range = r.U16(ranges + i * 2);
    // The sum wraps at 16 bits, which lets a delta act as negative: code 65 with delta 65500 gives
    // glyph 29.
    if (range == 0) return static_cast<int>((cp + delta) & 0xFFFF);
    // A non-zero range offset counts from the position of its own entry in the array, hence the
    // ranges + i * 2 term.
    std::uint32_t at = ranges + i * 2 + range + (cp - start) * 2;
    std::uint32_t glyph = r.U16(at);
    // A stored 0 means the glyph is missing, so the delta must not be added to it.
    return glyph == 0 ? 0 : static_cast<int>((glyph + delta) & 0xFFFF);
  }
  return 0;
}

int LookupFormat12(const Reader& r, std::uint32_t sub, char32_t cp) {
  std::uint32_t groups = r.U32(sub + 12);
  // Testing ok ends the loop soon after the data runs out, however large the stored group count
  // is.
  for (std::uint32_t i = 0; i < groups && r.ok; ++i) {
    std::uint32_t g = sub + 16 + i * 12;
    std::uint32_t start = r.U32(g), end = r.U32(g + 4);
    // Glyph numbers run on within a group: if it starts at code 100 with glyph 500, code 102 gives
    // 502.
    if (cp >= start && cp <= end) return static_cast<int>(r.U32(g + 8) + (cp - start));
  }
  return 0;
}

// A glyph's data runs from its own loca entry to the next one, so the table has one entry more
// than there are glyphs. Equal ends are valid and mean an empty glyph.
bool GlyphRange(const TtfFont& f, int glyph, std::uint32_t& from, std::uint32_t& to) {
  Reader r{f.data};
  auto i = static_cast<std::uint32_t>(glyph);
  if (f.longLoca) {
    from = r.U32(f.loca + i * 4);
    to = r.U32(f.loca + i * 4 + 4);
  } else {
    // The short form stores offsets halved: an entry of 300 means byte 600.
    from = r.U16(f.loca + i * 2) * 2;
    to = r.U16(f.loca + i * 2 + 2) * 2;
  }
  return r.ok && from <= to && to <= f.glyfLength;
}

struct RawPoint {
  double x, y;
  bool on;
};

// Turns one contour of on- and off-curve points into a flattened polygon.
Contour Flatten(const std::vector<RawPoint>& pts) {
  Contour out;
  if (pts.empty()) return out;
  std::size_t n = pts.size();
  std::size_t first = 0;
  while (first < n && !pts[first].on) ++first;
  // Without any on-curve point, the contour starts midway between its first two points; 1 % n
  // keeps a single-point contour in range.
  RawPoint start = first < n ? pts[first]
                             : RawPoint{(pts[0].x + pts[1 % n].x) / 2,
                                        (pts[0].y + pts[1 % n].y) / 2, true};
  // The loop then begins at pts[1] and ends with the curve around pts[0], which arrives back at
  // the start point.
  if (first == n) first = 0;
  out.push_back({start.x, start.y});
  RawPoint prev = start;
  for (std::size_t k = 1; k <= n; ++k) {
    const RawPoint& p = pts[(first + k) % n];
    if (p.on) {
      out.push_back({p.x, p.y});
      prev = p;
      continue;
    }
    // Two off-curve points in a row imply an on-curve point midway: x 10 and 20 imply one at 15.
    const RawPoint& next = pts[(first + k + 1) % n];
    RawPoint end = next.on ? next : RawPoint{(p.x + next.x) / 2, (p.y + next.y) / 2, true};
    // Starts at 1 because prev is already in out; the last step has t = 1 and lands on end.
    for (int s = 1; s <= kCurveSteps; ++s) {
      double t = static_cast<double>(s) / kCurveSteps, u = 1 - t;
      out.push_back({u * u * prev.x + 2 * u * t * p.x + t * t * end.x,
                     u * u * prev.y + 2 * u * t * p.y + t * t * end.y});
    }
    prev = end;
    // The curve has already emitted next as its end point, so the loop must step over it.
    if (next.on) ++k;
  }
  return out;
}

// Expands the packed flags to one per point and leaves at on the first x coordinate. The byte
// after a repeat flag counts extra copies, so a 3 there yields four flags in all; copies beyond
// count are dropped.
bool ReadFlags(const Reader& r, std::uint32_t& at, std::size_t count,
               std::vector<std::uint8_t>& flags) {
  while (flags.size() < count && r.ok) {
    auto flag = static_cast<std::uint8_t>(r.Byte(at++));
    flags.push_back(flag);
    if (flag & kRepeat) {
      std::uint32_t times = r.Byte(at++);
      for (std::uint32_t i = 0; i < times && flags.size() < count; ++i) flags.push_back(flag);
    }
  }
  return r.ok;
}

// Stored values are differences, while out receives running totals: 100, -30 and an unchanged
// point give 100, 70, 70. The x values must be read before the y values, because at carries on
// from one call to the next.
void ReadCoordinates(const Reader& r, std::uint32_t& at, const std::vector<std::uint8_t>& flags,
                     std::uint8_t shortBit, std::uint8_t sameBit, std::vector<double>& out) {
  int value = 0;
  for (std::uint8_t flag : flags) {
    if (flag & shortBit) {
      int d = static_cast<int>(r.Byte(at++));
      value += (flag & sameBit) ? d : -d;
    } else if (!(flag & sameBit)) {
      value += r.S16(at);
      at += 2;
    }
    out.push_back(value);
  }
}

bool SimpleGlyph(const Reader& r, std::uint32_t at, int contours, Outline& out,
                 std::string& error) {
  std::vector<std::size_t> ends;
  // The contour ends follow the 10-byte glyph header; each is the index of the contour's last
  // point.
  for (int i = 0; i < contours; ++i) ends.push_back(r.U16(at + 10 + 2 * i));
  std::uint32_t p = at + 10 + 2 * static_cast<std::uint32_t>(contours);
  p += 2 + r.U16(p);  // instructions
  // The last contour ends at the last point, so ends of 3 and 7 mean 8 points.
  std::size_t count = ends.empty() ? 0 : ends.back() + 1;
  std::vector<std::uint8_t> flags;
  std::vector<double> xs, ys;
  if (!ReadFlags(r, p, count, flags)) {
    error = "glyph point flags run past the end of the file";
    return false;
  }
  ReadCoordinates(r, p, flags, kXShort, kXSameOrPositive, xs);
  ReadCoordinates(r, p, flags, kYShort, kYSameOrPositive, ys);
  std::size_t from = 0;
  for (std::size_t end : ends) {
    // Ends must rise and stay below count, which keeps the indexing of xs, ys and flags in range.
    // Ends of 7 and 3 give a count of 4, so the 7 is refused.
    if (end < from || end >= count) {
      error = "glyph contour ends out of order";
      return false;
    }
    std::vector<RawPoint> pts;
    for (std::size_t i = from; i <= end; ++i) pts.push_back({xs[i], ys[i], (flags[i] & kOnCurve) != 0});
    out.push_back(Flatten(pts));
    from = end + 1;
  }
  // Coordinate reads do not stop at the end of the data, so a truncated glyph is caught here,
  // after its contours were added to out.
  if (!r.ok) error = "glyph coordinates run past the end of the file";
  return r.ok;
}

bool AnyGlyph(const TtfFont& f, int glyph, Outline& out, std::string& error, int depth);

bool CompositeGlyph(const TtfFont& f, std::uint32_t at, Outline& out, std::string& error,
                    int depth) {
  Reader r{f.data};
  std::uint32_t p = at + 10;
  // Preset so that the first component is always read; afterwards each component's own flags
  // decide whether another follows.
  std::uint16_t flags = kMoreComponents;
  while ((flags & kMoreComponents) && r.ok) {
    flags = static_cast<std::uint16_t>(r.U16(p));
    int component = static_cast<int>(r.U16(p + 2));
    p += 4;
    double dx = 0, dy = 0;
    if (flags & kArgsAreWords) {
      dx = r.S16(p);
      dy = r.S16(p + 2);
      p += 4;
    } else {
      dx = static_cast<std::int8_t>(r.Byte(p));
      dy = static_cast<std::int8_t>(r.Byte(p + 1));
      p += 2;
    }
    if (!(flags & kArgsAreXy)) {
      error = "composite glyph places a component by point numbers";
      return false;
    }
    // Starts as the identity, for components without a scale. The offset is added after scaling:
    // at scale 0.5 with dx 100, x 200 becomes 200.
    std::array<double, 4> m = {1, 0, 0, 1};
    auto f2 = [&](std::uint32_t q) { return r.S16(q) / kF2Dot14; };
    if (flags & kHaveScale) {
      m[0] = m[3] = f2(p);
      p += 2;
    } else if (flags & kHaveXyScale) {
      m[0] = f2(p);
      m[3] = f2(p + 2);
      p += 4;
    } else if (flags & kHaveTwoByTwo) {
      m = {f2(p), f2(p + 2), f2(p + 4), f2(p + 6)};
      p += 8;
    }
    // A fresh outline for each component, so the transform does not touch contours already placed
    // in out.
    Outline part;
    if (!AnyGlyph(f, component, part, error, depth + 1)) return false;
    for (Contour& c : part) {
      for (Point& pt : c) pt = {m[0] * pt.x + m[2] * pt.y + dx, m[1] * pt.x + m[3] * pt.y + dy};
      out.push_back(std::move(c));
    }
  }
  if (!r.ok) error = "composite glyph runs past the end of the file";
  return r.ok;
}

// Appends to out rather than replacing it. On failure, out may hold contours read before the
// fault.
bool AnyGlyph(const TtfFont& f, int glyph, Outline& out, std::string& error, int depth) {
  if (depth > kMaxCompositeDepth) {
    error = "composite glyphs nest too deeply";
    return false;
  }
  if (glyph < 0 || glyph >= f.glyphCount) {
    error = "glyph number " + std::to_string(glyph) + " out of range";
    return false;
  }
  std::uint32_t from = 0, to = 0;
  if (!GlyphRange(f, glyph, from, to)) {
    error = "glyph location out of range";
    return false;
  }
  // Must return before the header is read, since an empty glyph has none and the bytes there
  // belong to something else.
  if (from == to) return true;  // an empty glyph
  Reader r{f.data};
  std::uint32_t at = f.glyf + from;
  int contours = r.S16(at);
  // A negative contour count marks a composite glyph.
  if (contours >= 0) return SimpleGlyph(r, at, contours, out, error);
  return CompositeGlyph(f, at, out, error, depth);
}

}  // namespace

bool LoadTtf(const std::string& path, TtfFont& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // Clears any font loaded earlier, so a failed load does not leave the old one in place.
  font = TtfFont{};
  font.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  Reader r{font.data};
  std::uint32_t head = 0, hhea = 0, maxp = 0;
  if (!FindTable(r, "head", head) || !FindTable(r, "hhea", hhea) || !FindTable(r, "maxp", maxp) ||
      !FindTable(r, "loca", font.loca) || !FindTable(r, "glyf", font.glyf) ||
      !FindTable(r, "hmtx", font.hmtx) || !FindTable(r, "cmap", font.cmap)) {
    error = path + ": not a TrueType font with outlines (a table is missing)";
    return false;
  }
  // FindTable has checked that the offset lies inside the file, so this cannot wrap below zero.
  // The length reaches to the end of the file.
  font.glyfLength = static_cast<std::uint32_t>(font.data.size()) - font.glyf;
  font.unitsPerEm = static_cast<int>(r.U16(head + 18));
  font.longLoca = r.S16(head + 50) != 0;
  font.ascender = r.S16(hhea + 4);
  font.descender = r.S16(hhea + 6);
  font.metricsCount = static_cast<int>(r.U16(hhea + 34));
  font.glyphCount = static_cast<int>(r.U16(maxp + 4));
  font.unicodeMap = FindUnicodeMap(r, font.cmap);
  // AdvanceWidth relies on at least one metric: with none, it would ask for record -1.
  if (!r.ok || font.unicodeMap == 0 || font.metricsCount == 0 || font.unitsPerEm == 0) {
    error = path + ": damaged font header or no Unicode character map";
    return false;
  }
  return true;
}

int GlyphIndex(const TtfFont& font, char32_t cp) {
  Reader r{font.data};
  int glyph = r.U16(font.unicodeMap) == 12 ? LookupFormat12(r, font.unicodeMap, cp)
                                          : LookupFormat4(r, font.unicodeMap, cp);
  return r.ok && glyph < font.glyphCount ? glyph : 0;
}

int AdvanceWidth(const TtfFont& font, int glyph) {
  Reader r{font.data};
  // Glyphs past the last full metric share its advance: with 3 metrics, glyph 10 uses record 2.
  auto i = static_cast<std::uint32_t>(std::min(glyph, font.metricsCount - 1));
  return static_cast<int>(r.U16(font.hmtx + i * 4));
}

bool GlyphOutline(const TtfFont& font, int glyph, Outline& out, std::string& error) {
  // AnyGlyph only appends, so contours from an earlier call must go first.
  out.clear();
  return AnyGlyph(font, glyph, out, error, 0);
}

}  // namespace fonttool
