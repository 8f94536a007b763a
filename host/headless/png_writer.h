// The png command: the screen as the window front end draws it.
#pragma once
#include <cstdint>
#include <string>

namespace host::headless {

bool WriteScreenPng(const std::string& file, std::int64_t micros, std::string& error);

}  // namespace host::headless
