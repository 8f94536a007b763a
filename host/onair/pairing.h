// The control token and how a device pairs: the token kept in the data
// folder ($XDG_DATA_HOME/qvane, or ~/.local/share/qvane) in a file only
// the user can read, the pad's address with the token in its fragment
// (pad-url.txt beside it, as private), and that address as a QR code in
// text. The token goes nowhere else: no message here names it.
#pragma once
#include <string>

namespace host::onair {

inline constexpr const char* kTokenFileName = "control-token";
inline constexpr const char* kPadUrlFileName = "pad-url.txt";

// The data folder (made, with its parents, only the user's); false with a
// message when there is none.
bool DataFolder(std::string& folder, std::string& error);
// The token from folder, made on first use or when fresh is asked; false
// with a message when the file cannot be read or written, or others could
// read it.
bool ControlToken(const std::string& folder, bool fresh, std::string& token, std::string& error);
// Writes url to pad-url.txt in folder, only the user's.
bool WritePadUrl(const std::string& folder, const std::string& url, std::string& error);

// The address a device on the network reaches the overlay at: listening
// on every address, this machine's first address on a network (127.0.0.1
// where it has none).
std::string ReachableAddress(const std::string& listening);
// http[s]://ADDRESS:PORT/pad#token=TOKEN
std::string PadUrl(const std::string& address, int port, bool https, const std::string& token);

// The address and its QR code, drawn in half blocks, dark on light (colours
// of a terminal where colors is set), lines ending in '\n'. Only the
// address where no code can be made.
std::string PairingText(const std::string& url, bool colors);

}  // namespace host::onair
