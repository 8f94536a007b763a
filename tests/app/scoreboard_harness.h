// Runs the scoreboard headless under a script, with an option file made for
// the test, and reads back what the driver printed: screens with their
// attributes decoded into scores, clock and status texts, and tones.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/palette.h"
#include "app/program.h"
#include "app/scoreboard.h"
#include "host/common/cp437.h"
#include "pc/program.h"
#include "tests/support/driver.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"

namespace scoreboard_test {

using Byte = std::uint8_t;

// Option bits of the file (bit numbers as the option module names them).
inline constexpr Byte kBitExtendedLines = 1 << app::kOptExtendedLines;
inline constexpr Byte kBitSound = 1 << app::kOptSound;
inline constexpr Byte kBitCountDown = 1 << app::kOptCountDown;
inline constexpr Byte kBitTenths = 1 << app::kOptTenths;

struct BoardSetup {
  Byte optionBits = kBitSound | kBitTenths;
  Byte sensitivity = 3;
  std::string home = "LIONS";
  std::string visitor = "TIGERS";
  pc::Adapter adapter = pc::Adapter::kVgaColor;
  pc::DosTime start{12, 0, 0, 0};
  int entries = 1;            // times the scoreboard is entered in one run
  bool timelessWaits = true;  // see qvtest::DriveOptions
};

// Start-up as the program does it, then the scoreboard with its colors.
inline void BoardEntry(int entries) {
  ui::InitStrings();
  ui::InitScreen();
  ui::InitWindows();
  app::ApplyOptions();
  for (int i = 0; i < entries; ++i) {
    if (ui::screenState.ColorDisplay) {
      app::SetScoreboardColors();
    } else {
      app::SetScoreboardMono();
    }
    app::RunScoreboard();
  }
}

// One screen as printed by `screen` and `attrs`: code points and attributes.
struct Shot {
  std::vector<std::u32string> text;
  std::vector<std::vector<Byte>> attrs;

  // Text of row y (1-based), columns x .. x + n - 1, as ASCII ('?' for any
  // other character).
  std::string At(int x, int y, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) {
      char32_t c = text[y - 1][x - 1 + i];
      s += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return s;
  }
  char32_t Char(int x, int y) const { return text[y - 1][x - 1]; }
  Byte Attr(int x, int y) const { return attrs[y - 1][x - 1]; }
  int Rows() const { return static_cast<int>(text.size()); }
};

struct Tone {
  int hz, ms;
};

struct Result {
  int status = 0;
  std::string out, err;
  std::vector<Shot> shots;                // one per `look`
  std::vector<std::vector<Tone>> sounds;  // one per `sounds`
  qvtest::Run run;                        // all of it, for messages
};

inline std::ostream& operator<<(std::ostream& os, const Result& r) { return os << r.run; }

// Each `look` of the script printed a screen and then its attributes.
inline Result BoardResult(const qvtest::Run& run) {
  Result r;
  r.status = run.status;
  r.out = run.out;
  r.err = run.err;
  r.run = run;
  for (std::size_t i = 0; i < run.screens.size(); ++i) {
    Shot shot;
    for (int y = 1; y <= static_cast<int>(run.screens[i].rows.size()); ++y) {
      std::u32string row;
      for (char c : run.screens[i].RowBytes(y)) row += host::Cp437ToUnicode(static_cast<Byte>(c));
      shot.text.push_back(row);
    }
    if (i < run.attrs.size()) shot.attrs = run.attrs[i].rows;
    r.shots.push_back(shot);
  }
  for (const auto& sounds : run.sounds) {
    auto& tones = r.sounds.emplace_back();
    for (const qvtest::Tone& t : sounds) {
      tones.push_back({static_cast<int>(t.hz), static_cast<int>(t.ms)});
    }
  }
  return r;
}

inline void WriteOptionFile(const std::filesystem::path& dir, const BoardSetup& s) {
  std::array<char, app::kOptionRecordSize> rec{};
  rec[app::kOptionBitsOffset] = static_cast<char>(s.optionBits);
  rec[app::kSensitivityOffset] = static_cast<char>(s.sensitivity);
  rec[app::kPaletteOffset] = 1;
  auto name = [&](std::size_t at, const std::string& n) {
    rec[at] = static_cast<char>(n.size());
    for (std::size_t i = 0; i < n.size(); ++i) rec[at + 1 + i] = n[i];
  };
  name(app::kVisitorNameOffset, s.visitor);
  name(app::kHomeNameOffset, s.home);
  std::ofstream(dir / "Tovik.OPT", std::ios::binary).write(rec.data(), rec.size());
}

// Runs the scoreboard under the script in a scratch folder of its own. A
// script line "look" prints the screen with its attributes.
inline Result RunBoard(const std::string& script, const BoardSetup& setup = {}) {
  qvtest::ScratchDirectory scratch("board");
  WriteOptionFile(scratch.Folder(), setup);
  std::string text;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) text += line == "look" ? "screen\nattrs\n" : line + "\n";
  qvtest::DriveOptions options;
  options.adapter = setup.adapter;
  options.start = setup.start;
  options.timelessWaits = setup.timelessWaits;
  const int entries = setup.entries;
  return BoardResult(qvtest::Drive([entries] { BoardEntry(entries); }, text, options));
}

// The digit patterns, row by row ('#' on).
inline constexpr std::array<const char*, 11> kPictures = {
    "...............",  // blank
    "####.##.##.####", "..#..#..#..#..#", "###..#####..###", "###..#.##..####", "#.##.####..#..#",
    "####..###..####", "####..####.####", "###..#..#..#..#", "####.#####.####", "####.####..####",
};

inline bool CellOn(const Shot& s, int x, int y) {
  Byte a = s.Attr(x, y);
  return s.Char(x, y) == U'\u2588' && (a & 0x0F) != ((a >> 4) & 0x07);
}

// The digit drawn at a place: '0'-'9', ' ' for blank, '?' for anything
// else (cells drawn unevenly, or no pattern).
inline char DecodePlace(const Shot& s, int base, bool clock) {
  int w = clock ? 4 : 2, h = clock ? 3 : 1, top = clock ? 8 : 1;
  std::string picture;
  for (int r = 0; r < 5; ++r) {
    for (int q = 0; q < 3; ++q) {
      int x0 = base + w * (q + 1), y0 = top + h * r;
      bool on = CellOn(s, x0, y0);
      for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
          if (CellOn(s, x0 + dx, y0 + dy) != on) return '?';
        }
      }
      picture += on ? '#' : '.';
    }
  }
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    if (picture == kPictures[i]) return i == 0 ? ' ' : static_cast<char>('0' + i - 1);
  }
  return '?';
}

// "HT:SU" plus ".t" when a tenths figure is shown at column 76, row 22.
inline std::string ClockText(const Shot& s) {
  std::string t{DecodePlace(s, 3, true), DecodePlace(s, 19, true), ':', DecodePlace(s, 41, true),
                DecodePlace(s, 57, true)};
  std::string tenths = s.At(76, 22, 2);
  if (tenths != "  ") t += tenths;
  return t;
}

inline std::string HomeText(const Shot& s) {
  return {DecodePlace(s, 14, false), DecodePlace(s, 22, false), DecodePlace(s, 30, false)};
}
inline std::string VisitorText(const Shot& s) {
  return {DecodePlace(s, 54, false), DecodePlace(s, 62, false), DecodePlace(s, 70, false)};
}

// Columns of the period marks shown on the last row.
inline std::vector<int> PeriodMarks(const Shot& s) {
  std::vector<int> marks;
  int y = s.Rows();
  for (int x = 24; x <= 54; x += 10) {
    if (s.Char(x, y) == U'\u2584' && s.Char(x + 1, y) == U'\u2584' &&
        s.Char(x + 2, y) == U'\u2584') {
      marks.push_back(x);
    }
  }
  return marks;
}

inline bool Running(const Shot& s) { return s.At(69, s.Rows(), 11) == "[-] to stop"; }

inline int TotalMs(const std::vector<Tone>& tones) {
  int ms = 0;
  for (const Tone& t : tones) ms += t.ms;
  return ms;
}

// Tones are buzzer sweeps 1000-1500-2000-2500 Hz of 2 ms each (a tone
// still sounding is not yet listed).
inline bool AllBuzzerSweeps(const std::vector<Tone>& tones) {
  static constexpr std::array<int, 4> kSweep = {1000, 1500, 2000, 2500};
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (tones[i].hz != kSweep[i % 4] || tones[i].ms != 2) return false;
  }
  return !tones.empty();
}

// Keys that set the clock from 00:00 with F2 (places left to right), each
// followed by a settle; ends with Esc.
inline std::string SetClockKeys(int mt, int mu, int st, int su) {
  std::string s = "key F2\nsettle\n";
  auto press = [&](const char* key) { s += std::string("key ") + key + "\nsettle\n"; };
  auto set = [&](int value, int largest) {
    bool down = value > (largest + 1) / 2;
    int n = down ? largest + 1 - value : value;
    for (int i = 0; i < n; ++i) press(down ? "Down" : "Up");
  };
  set(su, 9);
  press("Left");
  set(st, 5);
  press("Left");
  set(mu, 9);
  press("Left");
  set(mt, 9);
  press("Esc");
  return s;
}

inline constexpr double kTick = 65536.0 / 1193180.0;

}  // namespace scoreboard_test
