/*
 * Keeps a control token in a private file and turns it into a link, also drawn as a QR code in
 * text. DataFolder comes first, since ControlToken and WritePadUrl write into the folder it names
 * and makes. The token then goes through PadUrl, with an address such as ReachableAddress gives,
 * and the finished link to WritePadUrl and PairingText. The functions share no state; those that
 * can fail return false and put the reason in error.
 */
#include "host/onair/pairing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/common/trouble.h"
#include "pc/environment.h"

namespace host::onair {
namespace {

constexpr std::size_t kTokenBytes = 32;  // 256 bits
// 22 characters carry 132 bits; 21 would carry only 126.
constexpr std::size_t kTokenLeast = 22;  // characters: 128 bits of base64
constexpr std::size_t kTokenLongest = 256;
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kOthersBits = 077;
constexpr std::string_view kBase64Url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kBase64Bits = 6;
constexpr unsigned kBase64Mask = 0x3F;
constexpr int kByteBits = 8;
constexpr int kQuietZone = 2;  // modules of light around the code

// Reads errno, so call it before any cleanup that could change it.
std::string SystemError() { return host::SystemError(errno); }

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice; -1 stands for a failed open and is left alone.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Makes each missing folder from the top down: for /a/b, first /a, then /a/b. The scan starts at 1
// so that a leading slash doesn't yield an empty name. Folders already there keep their mode.
bool MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), kPrivateFolder) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + part + ": " + SystemError();
      return false;
    }
  }
  return true;
}

// Unpadded base64. At most 12 bits wait in the accumulator, so older bits shifted off its top are
// already written. 32 bytes give 43 characters: 42 whole ones, then the last 4 bits filled up with
// two zero bits.
std::string Base64Url(const unsigned char* bytes, std::size_t n) {
  std::string out;
  unsigned bits = 0;
  int have = 0;
  for (std::size_t i = 0; i < n; ++i) {
    bits = (bits << kByteBits) | bytes[i];
    have += kByteBits;
    while (have >= kBase64Bits) {
      have -= kBase64Bits;
      out += kBase64Url[(bits >> have) & kBase64Mask];
    }
  }
  if (have > 0) out += kBase64Url[(bits << (kBase64Bits - have)) & kBase64Mask];
  return out;
}

bool NewToken(std::string& token, std::string& error) {
  std::array<unsigned char, kTokenBytes> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    error = "cannot make a control token: no random numbers (" + SystemError() + ")";
    return false;
  }
  token = Base64Url(bytes.data(), bytes.size());
  return true;
}

// Writes text as the whole of folder/name, readable only by the user: a new
// file beside it, flushed, renamed over it.
bool WritePrivate(const std::string& folder, const char* name, const std::string& text,
                  std::string& error) {
  const std::string path = folder + "/" + name;
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  // The mode applies only to a file that open creates, so a leftover must be gone first; O_EXCL
  // fails if the name is taken again.
  Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile));
  bool ok = f.fd >= 0 &&
            ::write(f.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(f.fd) == 0;
  // The rename swaps the file in one step, so a reader finds the old text or the new, not a
  // half-written one. It comes after the flush so that the name doesn't point to data still
  // unwritten.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    error = "cannot write " + path + ": " + SystemError();
    ::unlink(temp.c_str());
  }
  return ok;
}

bool TokenCharacter(char c) { return kBase64Url.find(c) != std::string_view::npos; }

// 1: read; 0: there is none; -1: trouble (error says).
int ReadToken(const std::string& path, std::string& token, std::string& error) {
  Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (f.fd < 0) {
    // Only a missing file counts as none. Any other failure, a symbolic link included, is trouble,
    // so the caller doesn't replace the file.
    if (errno == ENOENT) return 0;
    error = "cannot read the control token " + path + ": " + SystemError();
    return -1;
  }
  struct stat st {};
  // Checks the opened descriptor, not the path, so the file judged is the file read. Mode 0640 is
  // refused, for example, because 0640 & 077 leaves 040.
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & kOthersBits) != 0) {
    error = "the control token " + path +
            " is not a file only you can read: remove it, or start with --control-new-token";
    return -1;
  }
  // Room for the longest token and a two-character line end.
  std::array<char, kTokenLongest + 2> buf{};
  const ssize_t n = ::read(f.fd, buf.data(), buf.size());
  std::string text(buf.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.size() < kTokenLeast || text.size() > kTokenLongest ||
      !std::all_of(text.begin(), text.end(), TokenCharacter)) {
    error = "the control token " + path + " is damaged: start with --control-new-token";
    return -1;
  }
  token = text;
  return 1;
}

// Is the module at (x, y) of the code with its quiet zone dark?
bool Dark(const QRcode& code, int x, int y) {
  x -= kQuietZone;
  y -= kQuietZone;
  if (x < 0 || y < 0 || x >= code.width || y >= code.width) return false;
  return (code.data[y * code.width + x] & 1) != 0;
}

}  // namespace

bool DataFolder(std::string& folder, std::string& error) {
  const std::string* data = pc::environment::Variable("XDG_DATA_HOME");
  const std::string* home = pc::environment::Variable("HOME");
  // A relative path is passed over as if unset, so the folder doesn't depend on the working
  // directory.
  if (data != nullptr && data->starts_with('/')) {
    folder = *data + "/qvane";
  } else if (home != nullptr && home->starts_with('/')) {
    folder = *home + "/.local/share/qvane";
  } else {
    error = "no data folder for the control token (set HOME or XDG_DATA_HOME)";
    return false;
  }
  return MakeFolders(folder, error);
}

// Without fresh, a good token is kept, so links given out earlier still match it; a damaged or
// exposed file is an error, not silently replaced. With fresh, the old file isn't even read.
bool ControlToken(const std::string& folder, bool fresh, std::string& token, std::string& error) {
  const std::string path = folder + "/" + kTokenFileName;
  if (!fresh) {
    const int read = ReadToken(path, token, error);
    if (read != 0) return read > 0;
  }
  return NewToken(token, error) && WritePrivate(folder, kTokenFileName, token + "\n", error);
}

bool WritePadUrl(const std::string& folder, const std::string& url, std::string& error) {
  return WritePrivate(folder, kPadUrlFileName, url + "\n", error);
}

std::string ReachableAddress(const std::string& listening) {
  if (listening != "0.0.0.0" && listening != "::") {
    return listening.find(':') != std::string::npos ? "[" + listening + "]" : listening;
  }
  std::string found = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_LOOPBACK) != 0 || (a->ifa_flags & IFF_UP) == 0) continue;
    sockaddr_in v4{};
    std::memcpy(&v4, a->ifa_addr, sizeof v4);
    std::array<char, INET_ADDRSTRLEN> text{};
    if (::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size()) != nullptr) {
      found = text.data();
      break;
    }
  }
  ::freeifaddrs(list);
  return found;
}

// The token sits after the #, a part browsers keep to themselves, so it isn't sent in the request
// for the page.
std::string PadUrl(const std::string& address, int port, bool https, const std::string& token) {
  return std::string(https ? "https" : "http") + "://" + address + ":" + std::to_string(port) +
         "/pad#token=" + token;
}

std::string PairingText(const std::string& url, bool colors) {
  std::string text = "Scoring pad: " + url + "\n";
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString(url.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
  // Without a code, the link alone still serves.
  if (!code) return text;
  // Two rows of modules a line: the upper half block is the upper one.
  const int side = code->width + 2 * kQuietZone;
  const char* on = colors ? "\x1b[30;47m" : "";
  const char* off = colors ? "\x1b[0m" : "";
  // A QR code's width is odd, so the last line has no lower row: with width 21, side is 25 and y +
  // 1 reaches 25, which Dark reports as light.
  for (int y = 0; y < side; y += 2) {
    text += on;
    for (int x = 0; x < side; ++x) {
      const bool top = Dark(*code, x, y), bottom = Dark(*code, x, y + 1);
      text += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    // Resets before the line end so the background doesn't spill past the code.
    text += off;
    text += "\n";
  }
  return text;
}

}  // namespace host::onair
