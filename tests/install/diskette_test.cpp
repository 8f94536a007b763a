// The diskette the build makes: the icon file and the texts are real.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "host/common/icon.h"

namespace {

// Reads the whole file in binary, so its line ends arrive unchanged. A file that cannot be opened
// gives an empty string, which the size checks in the tests catch.
std::string Diskette(const std::string& name) {
  std::ifstream in(std::string(QV_DIST_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads a little-endian number of up to four bytes, starting from its last byte: 20 01 gives 0x01,
// then 0x0120. Reading past the end throws from at(), which fails the test.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    v = (v << 8) | static_cast<std::uint8_t>(b.at(at + static_cast<std::size_t>(i)));
  }
  return v;
}

TEST(Diskette, IconFileHoldsThePictureAtThreeSizes) {
  const std::string ico = Diskette("QVANE.ICO");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Le(ico, 0, 2), 0u);
  EXPECT_EQ(Le(ico, 2, 2), 1u) << "an icon, not a cursor";
  ASSERT_EQ(Le(ico, 4, 2), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The directory has a 6-byte head and 16 bytes for each picture, so the entries start at 6, 22
    // and 38.
    const std::size_t entry = 6 + 16 * i;
    const int size = host::kIconArtSize * static_cast<int>(i + 1);
    EXPECT_EQ(Le(ico, entry, 1), static_cast<std::uint32_t>(size));
    EXPECT_EQ(Le(ico, entry + 6, 2), 32u);
    const std::uint32_t length = Le(ico, entry + 8, 4), offset = Le(ico, entry + 12, 4);
    // Checked before any pixel is read, so that a wrong offset or length stops the test here.
    ASSERT_LE(offset + length, ico.size());
    // Info header, then the color image bottom row first, then the mask.
    EXPECT_EQ(Le(ico, offset, 4), 40u);
    EXPECT_EQ(Le(ico, offset + 4, 4), static_cast<std::uint32_t>(size));
    // The height in the header counts the color image and the mask together, hence twice the size.
    EXPECT_EQ(Le(ico, offset + 8, 4), static_cast<std::uint32_t>(2 * size));
    const auto pixels = host::IconPixels(size);
    const auto n = static_cast<std::size_t>(size);
    for (std::size_t y : {std::size_t{0}, n / 4, n - 1}) {
      for (std::size_t x : {std::size_t{0}, n / 4, n / 2}) {
        std::uint32_t argb = pixels[y * n + x];
        // IconPixels has its top row first and the file its bottom row first, so row 0 is looked
        // up as stored row n - 1. Each pixel takes four bytes after the 40-byte header.
        std::size_t at = offset + 40 + ((n - 1 - y) * n + x) * 4;
        EXPECT_EQ(Le(ico, at, 4), argb) << size << " at " << x << "," << y;
        // Mask rows hold one bit for each pixel, padded to four bytes: a width of 48 needs 6 bytes
        // and takes 8.
        const std::size_t maskRow = (n + 31) / 32 * 4;
        std::size_t maskAt = offset + 40 + n * n * 4 + (n - 1 - y) * maskRow + x / 8;
        // The leftmost pixel is the highest bit, so x = 9 is bit 0x40 of the second byte. A set
        // bit must go with an alpha of zero.
        bool clear = (static_cast<std::uint8_t>(ico.at(maskAt)) & (0x80 >> (x % 8))) != 0;
        EXPECT_EQ(clear, (argb >> 24) == 0) << size << " mask at " << x << "," << y;
      }
    }
  }
}

TEST(Diskette, TextsAreCodePage437LinesOfEightyColumns) {
  for (const char* name : {"LUMADO.BAT", "QVANE.DOC", "ZENTA.FRM", "KOVRA.FRM", "BRAMSIL.DOC"}) {
    const std::string text = Diskette(name);
    ASSERT_GT(text.size(), 500u) << name;
    std::size_t column = 0, lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(text[i]);
      if (c == '\r') {
        ASSERT_EQ(text.at(i + 1), '\n') << name << " line " << lines + 1;
        ++i;
        ++lines;
        column = 0;
        continue;
      }
      // A line feed without its carriage return, a tab or any other control character fails here,
      // while bytes from 0x80 up pass.
      ASSERT_GE(c, 0x20) << name << " line " << lines + 1;
      // The column is counted before it is compared, so the 80th character passes and the 81st
      // fails.
      ASSERT_LT(++column, 81u) << name << " line " << lines + 1;
    }
    // Only a line end sets the column back to 0, so text after the last one would show here.
    EXPECT_EQ(column, 0u) << name << " ends with a line end";
  }
  EXPECT_NE(Diskette("LUMADO.BAT").find("TORVELIN QVANE.DOC"), std::string::npos);
  EXPECT_EQ(Diskette("QVANE.EXE").substr(1, 3), "ELF") << "the program itself";
}

}  // namespace
