/*
 * Turns an adapter's name into its pc::Adapter by walking a small table; a name added to the table
 * must also go into kAdapterNames in the header, a separate text that nothing here compares with
 * it.
 */
#include "host/common/adapters.h"

#include <array>

namespace host {
namespace {

struct AdapterName {
  std::string_view name;
  pc::Adapter adapter;
};
constexpr std::array<AdapterName, 8> kAdapters = {{
    {"mda", pc::Adapter::kMda},
    {"cga", pc::Adapter::kCga},
    {"ega", pc::Adapter::kEgaColor},
    {"ega-mono", pc::Adapter::kEgaMono},
    {"vga", pc::Adapter::kVgaColor},
    {"vga-mono", pc::Adapter::kVgaMono},
    {"mcga", pc::Adapter::kMcgaColor},
    {"mcga-mono", pc::Adapter::kMcgaMono},
}};

}  // namespace

std::optional<pc::Adapter> AdapterNamed(std::string_view name) {
  for (const auto& a : kAdapters) {
    if (a.name == name) return a.adapter;
  }
  return std::nullopt;
}

}  // namespace host
