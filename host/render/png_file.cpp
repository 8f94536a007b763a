/*
 * Writes a picture as an RGB PNG without alpha. The pixels are first unpacked into bytes, then
 * libpng encodes them through row pointers into an open file. Failures from libpng, which jump,
 * and from the file, which return codes, end up in one message for the caller.
 */
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/common/trouble.h"
#include "host/render/render.h"

namespace host::render {
namespace {

constexpr int kBitDepth = 8;
constexpr int kRgbBytes = 3;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // libpng accepts null pointers here, so this also holds when making either structure failed.
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // An error handler must not return to libpng. The message is copied first, and the jump lands at
  // the setjmp in Encode.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

std::vector<png_byte> RgbRows(const ScreenImage& image) {
  std::vector<png_byte> rgb(image.pixels.size() * kRgbBytes);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::uint32_t p = image.pixels[i];
    // A pixel is 0xRRGGBB, so 0xAA5500 becomes the bytes AA, 55, 00 whatever the machine's byte
    // order.
    rgb[i * kRgbBytes] = static_cast<png_byte>(p >> 16);
    rgb[i * kRgbBytes + 1] = static_cast<png_byte>(p >> 8);
    rgb[i * kRgbBytes + 2] = static_cast<png_byte>(p);
  }
  return rgb;
}

// libpng reports errors by longjmp; nothing with a destructor lives here.
bool Encode(PngWriter& w, std::FILE* file, const ScreenImage& image, png_bytepp rows) {
  // Zero on the first pass; an error in any call below comes back here with 1.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, file);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), kBitDepth, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  png_write_image(w.png, rows);
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const ScreenImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    error = "cannot write " + path + ": empty or inconsistent picture";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path + ": " + SystemError(errno);
    return false;
  }
  std::vector<png_byte> rgb = RgbRows(image);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] = rgb.data() + y * static_cast<std::size_t>(image.width) * kRgbBytes;

  // Declared before the writer, which holds its address, so it is destroyed after it.
  std::string pngError;
  PngWriter w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  if (w.png) w.info = png_create_info_struct(w.png);
  bool ok = w.png && w.info && Encode(w, file.get(), image, rows.data());
  // Buffered bytes may first meet a full disk here, after the encoder has already succeeded.
  if (ok && std::fflush(file.get()) != 0) {
    pngError = SystemError(errno);
    ok = false;
  }
  // The release hands over the file, so it is closed once and the result is seen; the deleter,
  // which ignores it, closes the file on the failing paths.
  if (ok && std::fclose(file.release()) != 0) {
    pngError = SystemError(errno);
    ok = false;
  }
  if (!ok)
    error = "cannot write " + path + ": " + (pngError.empty() ? "PNG encoder failed" : pngError);
  return ok;
}

}  // namespace host::render
