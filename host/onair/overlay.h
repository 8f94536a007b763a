// The web overlay: the program's page at "/", its full-window board at
// "/display", the board at "/board.json",
// and every change as a server-sent event at "/events". Requests only read.
// The program's thread only hands over the new board; the server's own
// threads talk to the viewers, so no viewer can stall the program.
#pragma once
#include <memory>
#include <string>

namespace host::onair {

struct Overlay;
struct OverlayHandle {
  std::unique_ptr<Overlay> overlay;
  OverlayHandle();
  OverlayHandle(OverlayHandle&&) noexcept;
  OverlayHandle& operator=(OverlayHandle&&) noexcept;
  ~OverlayHandle();  // stops the server
};

// Listens on address:port (port 0: any free port). False with a message
// when it cannot.
bool StartOverlay(OverlayHandle& handle, const std::string& address, int port,
                  std::string& error);
int OverlayPort(const OverlayHandle& handle);
// The new board (as BoardJson gives it) for every viewer.
void UpdateOverlay(OverlayHandle& handle, const std::string& json);

}  // namespace host::onair
