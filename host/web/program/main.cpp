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

void RunOnce() {
  std::array<char, kQuerySize> query{};
  qv_page_query(query.data(), kQuerySize);
  int code = host::web::RunWeb(&app::RunQvane, host::web::ReadQuery(query.data()));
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
