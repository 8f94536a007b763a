// Writes the program's picture as an icon file (16, 32 and 48 pixels, 32-bit
// images with an outline mask) and as a 48-pixel PNG for the desktop; or as
// a PNG of SIZE pixels (a whole multiple of 16) for an icon theme.
//   make-icon OUT.ICO OUT.PNG
//   make-icon --png SIZE OUT.PNG
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/common/icon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kSizes[] = {host::kIconArtSize, 2 * host::kIconArtSize, 3 * host::kIconArtSize};
constexpr int kPngSize = 3 * host::kIconArtSize;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint32_t kDirSize = 6, kEntrySize = 16, kInfoHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr std::uint32_t kAlphaShift = 24;
constexpr std::uint8_t kByteMask = 0xFF;
constexpr int kMaskRowBits = 32;  // mask rows are padded to 32 bits
constexpr int kBitsPerByte = 8;
constexpr std::uint8_t kFirstPixelBit = 0x80;  // leftmost pixel of a mask byte
constexpr int kRedShift = 16, kGreenShift = 8;
constexpr std::uint32_t kBytesPerPixel = 4;

// Little-endian words.
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & kByteMask));
  b.push_back(static_cast<std::uint8_t>(v >> kBitsPerByte));
}

void Put32(Bytes& b, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += kBitsPerByte) {
    b.push_back(static_cast<std::uint8_t>((v >> shift) & kByteMask));
  }
}

std::uint8_t Channel(std::uint32_t argb, int shift) {
  return static_cast<std::uint8_t>((argb >> shift) & kByteMask);
}

// One image: an info header, the pixels bottom row first as B G R A, then
// the 1-bit mask (set: transparent).
Bytes IconImage(int size) {
  std::vector<std::uint32_t> pixels = host::IconPixels(size);
  const auto n = static_cast<std::uint32_t>(size);
  const std::uint32_t maskRow =
      (n + kMaskRowBits - 1) / kMaskRowBits * (kMaskRowBits / kBitsPerByte);
  Bytes b;
  Put32(b, kInfoHeaderSize);
  Put32(b, n);
  Put32(b, 2 * n);  // the color image and the mask
  Put16(b, 1);      // planes
  Put16(b, kBitsPerPixel);
  Put32(b, 0);  // no compression
  Put32(b, n * n * kBytesPerPixel + maskRow * n);
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // resolution and palette: unused
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      std::uint32_t argb = pixels[static_cast<std::size_t>(y * size + x)];
      for (int shift : {0, kGreenShift, kRedShift, static_cast<int>(kAlphaShift)}) {
        b.push_back(Channel(argb, shift));
      }
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(maskRow, 0);
    for (int x = 0; x < size; ++x) {
      if ((pixels[static_cast<std::size_t>(y * size + x)] >> kAlphaShift) == 0) {
        row[static_cast<std::size_t>(x / kBitsPerByte)] |=
            static_cast<std::uint8_t>(kFirstPixelBit >> (x % kBitsPerByte));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes IconFile() {
  std::vector<Bytes> images;
  for (int size : kSizes) images.push_back(IconImage(size));
  Bytes b;
  Put16(b, 0);
  Put16(b, kIconType);
  Put16(b, static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = kDirSize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    b.push_back(static_cast<std::uint8_t>(kSizes[i]));
    b.push_back(static_cast<std::uint8_t>(kSizes[i]));
    b.push_back(0);  // colors: not a palette image
    b.push_back(0);
    Put16(b, 1);
    Put16(b, kBitsPerPixel);
    Put32(b, static_cast<std::uint32_t>(images[i].size()));
    Put32(b, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) b.insert(b.end(), image.begin(), image.end());
  return b;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WritePng(const std::string& path, int size) {
  std::vector<std::uint32_t> pixels = host::IconPixels(size);
  if (pixels.empty()) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba;
  for (std::uint32_t argb : pixels) {
    for (int shift : {kRedShift, kGreenShift, 0, static_cast<int>(kAlphaShift)}) {
      rgba.push_back(Channel(argb, shift));
    }
  }
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

// A theme size: a whole multiple of the sketch, at most this.
constexpr int kLargestPng = 512;

int WriteThemePng(const std::string& sizeText, const std::string& path) {
  char* end = nullptr;
  long size = std::strtol(sizeText.c_str(), &end, 10);
  if (*end != '\0' || size < host::kIconArtSize || size > kLargestPng ||
      size % host::kIconArtSize != 0) {
    std::cerr << "make-icon: the size " << sizeText << " is not a multiple of "
              << host::kIconArtSize << " up to " << kLargestPng << '\n';
    return 2;
  }
  if (!WritePng(path, static_cast<int>(size))) {
    std::cerr << "make-icon: cannot write " << path << '\n';
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--png") return WriteThemePng(argv[2], argv[3]);
  if (argc != 3) {
    std::cerr << "usage: make-icon OUT.ICO OUT.PNG | make-icon --png SIZE OUT.PNG\n";
    return 2;
  }
  if (!WriteBytes(argv[1], IconFile())) {
    std::cerr << "make-icon: cannot write " << argv[1] << '\n';
    return 1;
  }
  if (!WritePng(argv[2], kPngSize)) {
    std::cerr << "make-icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
