/*
 * Fills the on-air options with the overlay's pages and the function that makes its report, then
 * hands the command line and app::RunQvane to host::Launch, whose result becomes the exit status.
 */
#include "app/overlay_page.h"
#include "app/program.h"
#include "host/main/launch.h"
#include "host/main/programs.h"
#include "report/report.h"

#include <string>

int main(int argc, char** argv) {
  host::onair::OnAirOptions onAir;
  onAir.overlayPages = {.page = std::string(app::kOverlayPage),
                        .display = std::string(app::kDisplayPage),
                        .font = std::string(app::kDisplayFont),
                        .pad = std::string(app::kPadPage),
                        .padScript = std::string(app::kPadsScript)};
  onAir.report = &report::LivePage;  // the overlay's /report, from the log
  return host::Launch(argc, argv, &app::RunQvane, false, host::kQvaneInfo, onAir);
}
