/*
 * Checks the host renderer pixel by pixel and the presenter that decides when a picture is drawn
 * again. The rendering tests build a screen state by hand with Blank and Put, turn it into an
 * image with Draw at a chosen time in microseconds, and compare single pixels with known colors.
 * The capture and screen presenter tests drive the one shared emulated machine instead, so they
 * power it on first and leave it on a VGA adapter at the end. Time is always passed in, so
 * blinking and frame pacing are exact and nothing sleeps.
 */
#include "host/render/render.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/render/presenter.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "tests/support/driver.h"

namespace {

using host::render::RenderScreen;
using host::render::ScreenImage;
using host::render::ScreenState;
using pc::Adapter;

// Lights every pixel of its cell, so a pixel taken anywhere in it gives the foreground color; a
// space gives the background in the same way.
constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kHorizontalLine = 0xC4;
constexpr std::uint32_t kBlack = 0x000000, kGrey = 0xAAAAAA, kWhite = 0xFFFFFF;
// Color 6 is the exception in the palette: its green is halved, giving brown and not the dark
// yellow 0xAAAA00.
constexpr std::uint32_t kBrown = 0xAA5500;
constexpr std::int64_t kVgaFrame = 14'268;  // microseconds, 70 Hz

// Fills the whole cell array, past the given rows too, with grey-on-black spaces. The row count is
// stored unchecked, which lets a test pass 0 or 99 to see how the renderer copes.
ScreenState Blank(Adapter adapter, int rows = 25) {
  ScreenState s;
  s.adapter = adapter;
  s.rows = rows;
  for (std::size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 0x07;
  }
  return s;
}

// A cell is two bytes, character then attribute, so row 1, column 2 of 80 columns starts at (80 +
// 2) * 2 = 164. The position is not checked.
void Put(ScreenState& s, int row, int column, std::uint8_t ch, std::uint8_t attr) {
  std::size_t at = (static_cast<std::size_t>(row) * pc::kColumns + column) * 2;
  s.cells[at] = ch;
  s.cells[at + 1] = attr;
}

// Each call draws into a new image, so nothing carries over between pictures. The default time 0
// lies in the phase where blinking text and the cursor are visible.
ScreenImage Draw(const ScreenState& s, std::int64_t micros = 0) {
  ScreenImage image;
  RenderScreen(s, micros, image);
  return image;
}

// Pixels lie row after row without padding, as 0xRRGGBB. The caller keeps x and y within the
// image.
std::uint32_t Pixel(const ScreenImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// The height is the rows times the cell height: 43 EGA rows of 8 lines make 344, not 350. Row
// counts out of range still give an image: 99 rows come out 400 lines high and 0 rows as a single
// row of 16.
TEST(RenderTest, ImageSizeFollowsAdapterAndRows) {
  struct Case {
    Adapter adapter;
    int rows, width, height;
  } cases[] = {
      {Adapter::kMda, 25, 720, 350},      {Adapter::kCga, 25, 640, 200},
      {Adapter::kEgaColor, 25, 640, 350}, {Adapter::kEgaMono, 43, 640, 344},
      {Adapter::kVgaColor, 25, 640, 400}, {Adapter::kVgaMono, 50, 640, 400},
      {Adapter::kMcgaMono, 25, 640, 400}, {Adapter::kVgaColor, 99, 640, 400},
      {Adapter::kVgaColor, 0, 640, 16},
  };
  for (const Case& c : cases) {
    ScreenImage image = Draw(Blank(c.adapter, c.rows));
    EXPECT_EQ(image.width, c.width) << static_cast<int>(c.adapter) << " rows " << c.rows;
    EXPECT_EQ(image.height, c.height) << static_cast<int>(c.adapter) << " rows " << c.rows;
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
  }
}

TEST(RenderTest, DrawsGlyphPixelsInForegroundOnBackground) {
  // 'A' of the 8x16 font, as drawn at (row 1, column 2) in yellow on blue.
  const char* glyph[16] = {"........", "........", "...#....", "..###...", ".##.##..", "##...##.",
                           "##...##.", "#######.", "##...##.", "##...##.", "##...##.", "##...##.",
                           "........", "........", "........", "........"};
  ScreenState s = Blank(Adapter::kVgaColor);
  // The attribute's high digit is the background, 1 for blue 0x0000AA, and the low digit the
  // foreground, E for yellow 0xFFFF55. With cells of 8 by 16 the glyph starts at x = 2 * 8 and y =
  // 1 * 16, hence the two 16s below.
  Put(s, 1, 2, 'A', 0x1E);
  ScreenImage image = Draw(s);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(Pixel(image, 16 + x, 16 + y), glyph[y][x] == '#' ? 0xFFFF55u : 0x0000AAu)
          << "pixel " << x << "," << y;
}

// 0xF0 must give grey, not white: the top bit means blinking, so only three bits are left for the
// background and F there reads as 7.
TEST(RenderTest, ColorsOfForegroundAndBackground) {
  struct Case {
    std::uint8_t ch, attr;
    std::uint32_t color;
  } cases[] = {
      {kFullBlock, 0x06, kBrown},   {' ', 0x60, kBrown},          {kFullBlock, 0x0E, 0xFFFF55},
      {kFullBlock, 0x08, 0x555555}, {kFullBlock, 0x0D, 0xFF55FF}, {' ', 0xF0, kGrey},
      {kFullBlock, 0x01, 0x0000AA},  // no underline on color adapters
  };
  for (const Case& c : cases) {
    ScreenState s = Blank(Adapter::kVgaColor);
    Put(s, 0, 0, c.ch, c.attr);
    ScreenImage image = Draw(s);
    for (int y : {0, 15}) EXPECT_EQ(Pixel(image, 3, y), c.color) << std::hex << int(c.attr);
  }
}

TEST(RenderTest, BlinkBitHidesForegroundInTheOffPhaseOnly) {
  ScreenState s = Blank(Adapter::kVgaColor);
  Put(s, 0, 0, kFullBlock, 0x8F);  // blinking white on black
  Put(s, 0, 1, kFullBlock, 0x0F);  // steady white
  Put(s, 0, 2, ' ', 0xC0);         // blinking, background red
  // Text is visible for 16 frames and hidden for 16. The times lie one frame to either side of the
  // changes at 16 and 32, so rounding in the frame length cannot tip a case over.
  struct Case {
    std::int64_t micros;
    std::uint32_t blinking;
  } cases[] = {{0, kWhite},
               {15 * kVgaFrame, kWhite},
               {17 * kVgaFrame, kBlack},
               {31 * kVgaFrame, kBlack},
               {33 * kVgaFrame, kWhite}};
  for (const Case& c : cases) {
    ScreenImage image = Draw(s, c.micros);
    // Cells are 8 pixels wide, so x = 4, 12 and 20 fall in the middle of the first, second and
    // third cell.
    EXPECT_EQ(Pixel(image, 4, 4), c.blinking) << c.micros;
    EXPECT_EQ(Pixel(image, 12, 4), kWhite) << c.micros;
    EXPECT_EQ(Pixel(image, 20, 4), 0xAA0000u) << c.micros;  // background red, not bright
  }
}

TEST(RenderTest, MdaNinthColumnRepeatsOnlyForLineDrawing) {
  ScreenState s = Blank(Adapter::kMda);
  Put(s, 0, 0, kHorizontalLine, 0x07);
  Put(s, 0, 1, 'A', 0x07);
  ScreenImage image = Draw(s);
  EXPECT_EQ(Pixel(image, 7, 7), kGrey);
  EXPECT_EQ(Pixel(image, 8, 7), kGrey);      // ninth column of 0xC4 continues the line
  EXPECT_EQ(Pixel(image, 9 + 7, 6), kGrey);  // 'A' reaches its eighth column
  for (int y = 0; y < 14; ++y) EXPECT_EQ(Pixel(image, 9 + 8, y), kBlack) << y;
}

// Only a few attributes are special: 70h and 78h are reversed, 00h, 08h, 80h and 88h show nothing,
// and 01h and 09h are underlined. The others listed are light on black, whatever their color bits:
// 17h keeps a black background and 06h is plain grey. Bit 3 brightens, except in the reversed and
// invisible ones.
TEST(RenderTest, MonochromeAttributeRules) {
  // Per attribute: a full block's color, a space's color, a space's last line.
  struct Case {
    std::uint8_t attr;
    std::uint32_t block, space, underline;
  } cases[] = {
      {0x07, kGrey, kBlack, kBlack},  {0x0F, kWhite, kBlack, kBlack},
      {0x70, kBlack, kGrey, kGrey},   {0x78, kBlack, kGrey, kGrey},
      {0x00, kBlack, kBlack, kBlack}, {0x08, kBlack, kBlack, kBlack},
      {0x80, kBlack, kBlack, kBlack}, {0x88, kBlack, kBlack, kBlack},
      {0x01, kGrey, kBlack, kGrey},   {0x09, kWhite, kBlack, kWhite},
      {0x17, kGrey, kBlack, kBlack},  {0x06, kGrey, kBlack, kBlack},
  };
  for (Adapter adapter : {Adapter::kMda, Adapter::kVgaMono}) {
    for (const Case& c : cases) {
      ScreenState s = Blank(adapter);
      Put(s, 0, 0, kFullBlock, c.attr);
      Put(s, 0, 1, ' ', c.attr);
      ScreenImage image = Draw(s);
      int cellWidth = image.width / pc::kColumns, last = image.height / 25 - 1;
      std::string what =
          std::to_string(static_cast<int>(adapter)) + " attr " + std::to_string(c.attr);
      EXPECT_EQ(Pixel(image, 2, 2), c.block) << what;
      EXPECT_EQ(Pixel(image, cellWidth + 2, 2), c.space) << what;
      EXPECT_EQ(Pixel(image, cellWidth + 2, last), c.underline) << what;
    }
  }
}

// Finds the cursor by its pixels and returns its scan lines counted from the top of its cell. This
// works for a state from Blank, where the cell under the cursor is a black space and the cursor
// takes the attribute's grey. The row count must not be 0, since it divides the height.
std::set<int> CursorLines(const ScreenState& s, std::int64_t micros) {
  ScreenImage image = Draw(s, micros);
  int cellWidth = image.width / pc::kColumns, cellHeight = image.height / s.rows;
  std::set<int> lines;
  for (int y = 0; y < cellHeight; ++y) {
    int py = s.cursor.row * cellHeight + y;
    // A line counts when it is grey across the full cell width, so a cursor that left out MDA's
    // ninth column would not be found.
    bool all = true;
    for (int x = 0; x < cellWidth; ++x)
      all = all && Pixel(image, s.cursor.column * cellWidth + x, py) == kGrey;
    if (all) lines.insert(y);
  }
  return lines;
}

// An end past the cell is cut at its last line: 6 to 20 on CGA's 8 lines gives 6 and 7. A start
// after the end depends on the adapter: 6 to 1 on CGA gives two pieces, at the bottom and the top,
// but on VGA no cursor.
TEST(RenderTest, CursorShapeFromScanLines) {
  struct Case {
    Adapter adapter;
    pc::Byte start, end;
    std::set<int> lines;
  } cases[] = {
      {Adapter::kCga, 6, 7, {6, 7}},
      {Adapter::kVgaColor, 12, 13, {12, 13}},
      {Adapter::kMda, 0, 13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {Adapter::kCga, 6, 20, {6, 7}},
      {Adapter::kCga, 6, 1, {0, 1, 6, 7}},  // wraps round the cell
      {Adapter::kVgaColor, 6, 1, {}},
  };
  for (const Case& c : cases) {
    ScreenState s = Blank(c.adapter);
    s.cursor = {3, 10, c.start, c.end};
    s.cursorShown = true;
    EXPECT_EQ(CursorLines(s, 0), c.lines) << int(c.start) << "-" << int(c.end);
  }
}

TEST(RenderTest, CursorBlinksAndCanBeHidden) {
  ScreenState s = Blank(Adapter::kVgaColor);
  s.cursor = {0, 0, 14, 15};
  s.cursorShown = true;
  // The cursor changes phase every 8 frames, twice as fast as text: 7 is in the visible phase, 9
  // in the hidden one, and 17 is visible again. Again the times keep a frame away from the
  // changes.
  EXPECT_EQ(CursorLines(s, 7 * kVgaFrame), (std::set<int>{14, 15}));
  EXPECT_EQ(CursorLines(s, 9 * kVgaFrame), std::set<int>{});
  EXPECT_EQ(CursorLines(s, 17 * kVgaFrame), (std::set<int>{14, 15}));
  s.cursorShown = false;
  // Time 0 is in the visible phase, so the empty set can come from the flag alone.
  EXPECT_EQ(CursorLines(s, 0), std::set<int>{});
}

TEST(RenderTest, CaptureTakesTheDisplayedMemoryOfTheAdapter) {
  pc::PowerOn({Adapter::kMda});
  // Both segments get a different letter, so the captured cell tells which one was read.
  pc::VideoMemory(pc::kMonoSegment)[0] = 'M';
  pc::VideoMemory(pc::kColorSegment)[0] = 'C';
  ScreenState s = host::render::CaptureScreen();
  EXPECT_EQ(s.adapter, Adapter::kMda);
  EXPECT_EQ(s.rows, 25);
  EXPECT_EQ(s.cells[0], 'M');
  EXPECT_EQ(s.cursorShown, pc::CursorShown());
  pc::PowerOn({Adapter::kVgaColor});
}

// The presenter draws again only when what the screen shows changed: a
// cell of the displayed rows, the rows, the cursor where it shows. Memory
// past the rows or in the other adapter's segment, and a hidden cursor's
// place, draw nothing (the first two are found by a compare, the last by
// the stamp not moving).
TEST(PresenterTest, DrawsOnlyWhatTheScreenShowsChanged) {
  // Goes through the video interrupt as a program would, with the registers that the two helpers
  // below need: DH and DL for the place, CH and CL for the shape.
  auto cursor = [](pc::Byte ah, pc::Byte ch, pc::Byte cl, pc::Byte dh, pc::Byte dl) {
    pc::Regs r;
    r.ah = ah;
    r.ch = ch;
    r.cl = cl;
    r.dh = dh;
    r.dl = dl;
    pc::Int10(r);
  };
  auto place = [&](pc::Byte row, pc::Byte column) {
    cursor(pc::bios::kSetCursorPos, 0, 0, row, column);
  };
  auto shape = [&](pc::Byte start, pc::Byte end) {
    cursor(pc::bios::kSetCursorShape, start, end, 0, 0);
  };
  // Flipping every bit changes the byte whatever it held; writing a fixed value could happen to
  // store what was already there.
  auto memory = [](pc::Word segment, std::size_t at) { pc::VideoMemory(segment)[at] ^= 0xFF; };
  struct Case {
    const char* change;
    bool cursorShown;
    std::function<void()> make;
    // True when the change must leave the picture undrawn.
    bool still;
  };
  // CellAt takes the column before the row and gives the byte offset of the character; the
  // attribute is the byte after it.
  const std::size_t lastCell = pc::CellAt(pc::kColumns - 1, pc::kStandardRows - 1);
  const Case cases[] = {
      {"nothing", true, [] {}, true},
      {"the last cell's character", true, [&] { memory(pc::kColorSegment, lastCell); }, false},
      {"an attribute", true, [&] { memory(pc::kColorSegment, 1); }, false},
      {"past the rows", true, [&] { memory(pc::kColorSegment, pc::CellAt(0, pc::kStandardRows)); },
       true},
      {"the other segment", true, [&] { memory(pc::kMonoSegment, 0); }, true},
      {"the rows", true, [] { pc::SetMode(pc::kModeText80Color | pc::kEightLineFont); }, false},
      {"a shown cursor's place", true, [&] { place(5, 7); }, false},
      {"a shown cursor's shape", true, [&] { shape(0, 7); }, false},
      {"the cursor hidden", true, [&] { shape(pc::kCursorHidden, 7); }, false},
      {"a hidden cursor's place", false, [&] { place(5, 7); }, true},
      {"the cursor shown again", false, [&] { shape(6, 7); }, false},
  };
  using host::render::Drawn;
  for (const Case& c : cases) {
    // The machine and cursor are set up before the first picture, so that picture includes them
    // and c.make is the one change left to notice.
    pc::PowerOn({Adapter::kVgaColor});
    place(2, 3);
    shape(c.cursorShown ? 6 : pc::kCursorHidden, 7);
    host::render::ScreenPresenter presenter;
    ScreenImage picture;
    std::int64_t next = 0;
    // Between two cursor phase changes, a frame apart.
    const std::int64_t at = 0, later = at + host::render::kFrameMicros;
    ASSERT_EQ(host::render::PresentScreen(presenter, at, picture, picture, next).drawn,
              Drawn::kWhole)
        << c.change;
    // Passing time alone must not be news, or the result after c.make would say nothing about the
    // change.
    ASSERT_FALSE(host::render::ScreenNews(presenter, later)) << c.change;
    c.make();
    auto p = host::render::PresentScreen(presenter, later, picture, picture, next);
    EXPECT_EQ(p.drawn != Drawn::kNothing, !c.still) << c.change;
    // Drawn cell by cell, the picture is the one drawn whole.
    ScreenImage whole;
    RenderScreen(host::render::CaptureScreen(), later, whole);
    // Compared for the undrawn cases too: there it proves that the skipped change really was
    // invisible.
    EXPECT_EQ(picture.pixels, whole.pixels) << c.change;
    // Presenting uses up the news even when nothing was drawn; otherwise a change outside the
    // picture would be reported again and again.
    EXPECT_FALSE(host::render::ScreenNews(presenter, later)) << c.change;
  }
  pc::PowerOn({Adapter::kVgaColor});
}

// A change within a frame of the last picture waits for the frame's end;
// a picture that changed nothing costs no frame; blinking text that
// changes phase is drawn whole, and the presenter wakes for it.
TEST(PresenterTest, PacesFramesAndFollowsTheBlink) {
  using host::render::Drawn;
  using host::render::kFrameMicros;
  // One presenter serves all the steps below, and each builds on the frame time and picture left
  // by the one before, so their order matters.
  pc::PowerOn({Adapter::kVgaColor});
  host::render::ScreenPresenter presenter;
  ScreenImage picture;
  std::int64_t next = 0;
  ASSERT_EQ(host::render::PresentScreen(presenter, 0, picture, picture, next).drawn, Drawn::kWhole);
  pc::VideoMemory(pc::kColorSegment)[0] = 'A';
  // Half a frame after the first picture is too early: the change is kept, and next tells the
  // caller when to come back. Coming back at exactly that time is enough.
  auto soon = host::render::PresentScreen(presenter, kFrameMicros / 2, picture, picture, next);
  EXPECT_EQ(soon.drawn, Drawn::kNothing);
  EXPECT_TRUE(soon.deferred);
  EXPECT_EQ(next, kFrameMicros);
  EXPECT_EQ(host::render::PresentScreen(presenter, next, picture, picture, next).drawn,
            Drawn::kParts);
  // The same character again: news, but nothing to draw and no frame spent.
  std::int64_t at = 3 * kFrameMicros;
  pc::VideoMemory(pc::kColorSegment)[0] = 'A';
  EXPECT_EQ(host::render::PresentScreen(presenter, at, picture, picture, next).drawn,
            Drawn::kNothing);
  pc::VideoMemory(pc::kColorSegment)[2] = 'B';
  // Drawn at the same time as the step before, which proves that step used no frame; if it had,
  // this change would be deferred.
  EXPECT_EQ(host::render::PresentScreen(presenter, at, picture, picture, next).drawn,
            Drawn::kParts);
  // Without a cursor or blinking cells nothing is due until the screen changes.
  pc::Regs hide;
  hide.ah = pc::bios::kSetCursorShape;
  hide.ch = pc::kCursorHidden;
  pc::Int10(hide);
  // Each step moves on by a full frame, so pacing does not hold back what it wants to see.
  at += kFrameMicros;
  host::render::PresentScreen(presenter, at, picture, picture, next);
  EXPECT_EQ(next, host::render::kNever);
  // A blinking cell: drawn whole at each text phase change, woken for it.
  at += kFrameMicros;
  // 87h is the usual 07h with the blink bit set, on the first cell's attribute.
  pc::VideoMemory(pc::kColorSegment)[1] = 0x87;
  host::render::PresentScreen(presenter, at, picture, picture, next);
  // Two seconds is a loose bound: a text phase lasts about 16 * 14,268 = 228,288 microseconds. It
  // mainly rules out kNever.
  ASSERT_LT(next, at + 2'000'000);
  // No memory has changed since the last picture, so the phase change by itself counts as news.
  ASSERT_TRUE(host::render::ScreenNews(presenter, next));
  EXPECT_EQ(host::render::PresentScreen(presenter, next, picture, picture, next).drawn,
            Drawn::kWhole);
  pc::PowerOn({Adapter::kVgaColor});
}

class RenderPngTest : public qvtest::ScratchTest {};

TEST_F(RenderPngTest, PngIsWrittenAndReadsBackAlike) {
  ScreenState s = Blank(Adapter::kEgaColor);
  // Brown has three different channels, AA, 55 and 00, so red and blue swapped in the file would
  // show.
  Put(s, 0, 0, kFullBlock, 0x06);
  ScreenImage image = Draw(s);
  auto path = std::filesystem::path(Path("render.png"));
  std::string error;
  ASSERT_TRUE(host::render::WritePng(path.string(), image, error)) << error;

  png_image read{};
  // libpng wants the structure zeroed and its version set before reading begins.
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.string().c_str()));
  // Set after the header is read, because that call fills in the file's own format. It asks for
  // three bytes a pixel, and PNG_IMAGE_SIZE below depends on it.
  read.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, rgb.data(), 0, nullptr));
  std::filesystem::remove(path);
  EXPECT_EQ(read.width, 640u);
  EXPECT_EQ(read.height, 350u);
  // Gathered into one flag, so a bad file gives one failure and not one for each of 640 * 350
  // pixels.
  bool same = true;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::uint32_t p =
        std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    same = same && p == image.pixels[i];
  }
  EXPECT_TRUE(same);
  // Pins the first pixel to a known color, where the loop compares the file with the image alone.
  EXPECT_EQ(rgb[0] << 16 | rgb[1] << 8 | rgb[2], static_cast<int>(kBrown));
}

// The folder does not exist, so the file cannot be created, and the message has to name the path.
TEST_F(RenderPngTest, PngToUnwritablePathFailsWithMessage) {
  ScreenImage image = Draw(Blank(Adapter::kCga));
  auto path = std::filesystem::path(Path("no-such-dir")) / "x.png";
  std::string error;
  EXPECT_FALSE(host::render::WritePng(path.string(), image, error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;

  ScreenImage empty;
  // Cleared so that the first failure's message cannot satisfy the check below.
  error.clear();
  EXPECT_FALSE(host::render::WritePng(path.string(), empty, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {

// Only an attribute's blink bit within the rows shown counts: not a
// character code of 80h or above, not a cell past the rows.
TEST(RenderTest, BlinkingCellsAreAttributesWithTheBlinkBit) {
  struct Case {
    const char* what;
    // A byte offset into the cells whose top bit gets set; 0 means that nothing is changed.
    std::size_t at;
    bool blinks;
  };
  const std::size_t last = pc::CellAt(pc::kColumns - 1, 24);
  const Case cases[] = {
      {"none", 0, false},
      {"the first attribute", 1, true},
      {"the last attribute", last + 1, true},
      {"a character", last, false},
      {"past the rows", pc::CellAt(0, 25) + 1, false},
  };
  for (const Case& c : cases) {
    ScreenState s = Blank(Adapter::kVgaColor);
    // DBh has its top bit set, so a scan that looked at characters as well would already report
    // blinking in the unchanged case.
    for (std::size_t i = 0; i < s.cells.size(); i += 2) s.cells[i] = 0xDB;
    if (c.at != 0) s.cells[c.at] |= 0x80;
    EXPECT_EQ(host::render::HasBlinkingCells(s), c.blinks) << c.what;
  }
}

}  // namespace

namespace {

// Any face: drawn whole first, then in parts; whole where asked, where the
// parts cannot be drawn, and where the flash begins and ends; nothing for
// the same face; a frame spent only on pixels drawn.
TEST(PresenterTest, DrawsAFaceInPartsOrWhole) {
  using host::render::Drawn;
  using host::render::PixelBox;
  // Faces are plain numbers here, so the drawing decisions are tried without a machine or an
  // image.
  host::render::Presenter<int> p;
  bool partsDrawable = true;
  int partsDrawn = 0, wholesDrawn = 0;
  auto parts = [&](int before, int after) -> std::optional<PixelBox> {
    ++partsDrawn;
    // No box means that the parts could not be drawn, and DrawFace must then fall back to the
    // whole face.
    if (!partsDrawable) return std::nullopt;
    return PixelBox{0, 0, after - before, 1};  // as many pixels as the faces differ
  };
  auto whole = [&](int, bool) {
    ++wholesDrawn;
    return PixelBox{0, 0, 10, 10};
  };
  struct Step {
    const char* what;
    int face;
    bool negative, wholeAsked, drawable;
    Drawn drawn;
    bool spendsFrame;
  };
  // The steps run in order on one presenter, each starting from the face and flash the last one
  // left. While the flash lasts a new face is drawn whole too, not in parts.
  const Step steps[] = {
      {"the first", 1, false, false, true, Drawn::kWhole, true},
      {"the same", 1, false, false, true, Drawn::kNothing, false},
      {"another", 3, false, false, true, Drawn::kParts, true},
      {"the same, asked whole", 3, false, true, true, Drawn::kWhole, true},
      {"parts not drawable", 4, false, false, false, Drawn::kWhole, true},
      {"the flash begins", 4, true, false, true, Drawn::kWhole, true},
      {"in the flash", 5, true, false, true, Drawn::kWhole, true},
      {"the flash ends", 5, false, false, true, Drawn::kWhole, true},
  };
  std::int64_t now = 0;
  for (const Step& s : steps) {
    now += host::render::kFrameMicros;
    partsDrawable = s.drawable;
    ASSERT_TRUE(host::render::FrameDue(p, now)) << s.what;
    auto r = host::render::DrawFace(p, s.face, s.negative, s.wholeAsked, now, parts, whole);
    EXPECT_EQ(r.drawn, s.drawn) << s.what;
    // A step that draws nothing leaves nextFrame as the step before set it, which is this step's
    // now. In frames: the first step at 1 sets 2, the second at 2 leaves 2, the third at 3 sets 4.
    EXPECT_EQ(p.nextFrame, s.spendsFrame ? now + host::render::kFrameMicros : now) << s.what;
    EXPECT_EQ(p.shown, s.face) << s.what;
  }
  // A change in parts that draws no pixel costs no frame.
  now += host::render::kFrameMicros;
  partsDrawable = true;
  host::render::DrawFace(p, 5, false, false, now, parts, whole);
  // Due at this very moment, so an empty box wrongly charged as a frame would move it on by
  // kFrameMicros.
  p.nextFrame = now;
  auto none = host::render::DrawFace(
      p, 6, false, false, now, [](int, int) { return std::optional<PixelBox>(PixelBox{}); }, whole);
  // The result still says parts, because the parts were handled; whether a frame is spent depends
  // on the box's size.
  EXPECT_EQ(none.drawn, Drawn::kParts);
  EXPECT_EQ(p.nextFrame, now);
  // A frame is due from nextFrame itself on, and not a microsecond sooner.
  EXPECT_FALSE(host::render::FrameDue(p, now - 1));
}

}  // namespace
