/*
 * Checks how HostNameToDos turns host paths into DOS names through the drive map, with ~ taken
 * from HOME. The test sets the drives and HOME, converts a table of names, repeats one with a
 * relative HOME, and then restores the settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/dos.h"
#include "pc/environment.h"

namespace {

namespace dos = pc::dos;

// Drives on nested host folders: the name goes to the closest one.
TEST(HostNameToDos, NamesTheClosestDriveAndKeepsTheSpelling) {
  // E: lies inside C:, so a path under /srv/games could be named on either drive and the deeper
  // one must win. Whole parts are compared: /srv/gamesroom is not under /srv/games and stays on
  // C:.
  dos::MapDrive('C', "/");
  dos::MapDrive('E', "/srv/games");
  const char* saved = std::getenv("HOME");
  std::string home = saved ? saved : "";
  setenv("HOME", "/srv/games/Fred", 1);
  pc::environment::Take();
  struct Case {
    const char* host;
    pc::Word code;
    const char* dos;
  } cases[] = {
      {"/tmp/x", dos::kOk, "C:\\tmp\\x"},
      {"/", dos::kOk, "C:\\"},
      {"/srv/games", dos::kOk, "E:\\"},
      {"/srv/games/Qvane/", dos::kOk, "E:\\Qvane"},
      {"/srv/gamesroom/a", dos::kOk, "C:\\srv\\gamesroom\\a"},
      {"/srv/games/../games2/./a", dos::kOk, "C:\\srv\\games2\\a"},
      {"~", dos::kOk, "E:\\Fred"},
      {"~/games/qvane", dos::kOk, "E:\\Fred\\games\\qvane"},
      {"~fred/x", dos::kPathNotFound, ""},
      {"relative/x", dos::kPathNotFound, ""},
      {"/tmp/a\\b", dos::kPathNotFound, ""},  // one host name, two DOS parts
      {"/tmp/c:d", dos::kPathNotFound, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(dos::HostNameToDos(c.host, name), c.code) << c.host;
    if (c.code == dos::kOk) {
      EXPECT_EQ(name, c.dos) << c.host;
    }
  }
  setenv("HOME", "relative", 1);
  pc::environment::Take();
  std::string name;
  EXPECT_EQ(dos::HostNameToDos("~/x", name), dos::kPathNotFound) << "HOME must be absolute";
  setenv("HOME", home.c_str(), 1);
  pc::environment::Take();
  dos::MapDrive('E', "");
}

}  // namespace
