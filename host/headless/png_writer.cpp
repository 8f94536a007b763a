/*
 * Captures the current screen, renders it as it looks at the given time and writes it as PNG.
 */
#include "host/headless/png_writer.h"

#include "host/render/render.h"

namespace host::headless {

bool WriteScreenPng(const std::string& file, std::int64_t micros, std::string& error) {
  render::ScreenImage image;
  render::RenderScreen(render::CaptureScreen(), micros, image);
  return render::WritePng(file, image, error);
}

}  // namespace host::headless
