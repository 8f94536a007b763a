// The speaker's device, opened at the start and again mid-game, never
// moves standard error (the services' threads write there at any time),
// and the sound libraries' own messages about the device stay off it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/sdl/audio.h"
#include "tests/support/driver.h"

namespace {

class SdlAudioTest : public qvtest::ScratchTest {};

TEST_F(SdlAudioTest, OpeningTheDeviceNeverMovesStandardError) {
  // SDL's disk driver plays into a file and says so in its log.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", Path("sound.raw").c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  int out[2];
  ASSERT_EQ(::pipe2(out, O_NONBLOCK), 0);
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(::dup2(out[1], STDERR_FILENO), 0);
  ::close(out[1]);
  // Standard error made anew anywhere meanwhile loses this mark.
  ::fcntl(STDERR_FILENO, F_SETFD, FD_CLOEXEC);

  host::sdl::Audio audio;
  const bool opened = host::sdl::OpenAudio(audio);
  host::sdl::AudioSpeaker(audio, 0, 440);        // the device opens
  host::sdl::AudioSpeaker(audio, 100000, 0);     // and goes silent
  host::sdl::AudioIdleCheck(audio, 5000000);     // closed after a while
  host::sdl::AudioSpeaker(audio, 5100000, 880);  // opened again mid-game
  const bool kept = (::fcntl(STDERR_FILENO, F_GETFD) & FD_CLOEXEC) != 0;
  host::sdl::CloseAudio(audio);

  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string said(4096, '\0');
  const ssize_t n = ::read(out[0], said.data(), said.size());
  said.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  ::close(out[0]);
  ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(opened) << "the disk driver plays";
  EXPECT_TRUE(kept) << "standard error was replaced while the device opened";
  EXPECT_EQ(said, "") << "the sound library's messages";
  EXPECT_TRUE(Exists("sound.raw"));
}

}  // namespace
