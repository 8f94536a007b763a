// The scoreboard as a web page: the page has put the distribution into
// the program's folder before main runs.
#include <emscripten.h>
#include <unistd.h>

#include <array>

#include "app/program.h"
#include "host/web/bridge.h"
#include "host/web/web.h"

namespace {

constexpr int kQuerySize = 1024;

// What a run is given, kept here rather than in RunOnce's frame, so that
// the frame holds nothing to clean up around the program (see RunWeb).
struct Start {
  pc::ProgramEntry entry = &app::RunQvane;
  host::web::PageStart page;
};
Start start;

void RunOnce() {
  std::array<char, kQuerySize> query{};
  qv_page_query(query.data(), kQuerySize);
  start.page = host::web::ReadQuery(query.data());
  int code = host::web::RunWeb(start.entry, start.page);
  qv_page_ended(code);
}

}  // namespace

// "Start again" on the page: another run in the same folder.
extern "C" EMSCRIPTEN_KEEPALIVE void qv_run_again() { RunOnce(); }

int main() {
  if (::chdir(host::web::kProgramFolder) != 0) {
    qv_page_ended(1);
    return 1;
  }
  RunOnce();
  return 0;
}
