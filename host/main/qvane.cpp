#include "app/overlay_page.h"
#include "app/program.h"
#include "host/main/launch.h"
#include "host/main/programs.h"
#include "pc/board.h"
#include "report/report.h"

int main(int argc, char** argv) {
  // Offered before any listener's thread can ask for it.
  pc::board::SetPage(app::kOverlayPage);
  pc::board::SetDisplayPage(app::kDisplayPage);
  pc::board::SetPadPage(app::kPadPage, app::kPadsScript);
  pc::board::SetDisplayFont(app::kDisplayFont);
  host::onair::OnAirOptions onAir;
  onAir.report = &report::LivePage;  // the overlay's /report, from the log
  return host::Launch(argc, argv, &app::RunQvane, false, host::kQvaneInfo, onAir);
}
