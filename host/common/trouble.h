// Trouble an on-air listener (the feed, the log, the overlay, a broker)
// meets while the program runs: the front ends show it in their title as it
// comes, and the launcher writes one line a listener at the end. Any thread
// may report.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What a listener loses, counted: {"line not written", "lines not written"}.
struct Loss {
  std::string_view one;
  std::string_view many;
};

// `source` ("log") met `problem` ("disk full"); with a loss, `count` more
// of it are counted.
void ReportTrouble(std::string_view source, std::string_view problem, Loss loss = {},
                   std::uint64_t count = 1);
// `count` more of loss for `source`, for the end, without changing the
// title.
void CountLoss(std::string_view source, Loss loss, std::uint64_t count);
// `source` works again: it leaves the title; what it lost stays for the end.
void ClearTrouble(std::string_view source);

// Changes whenever TroubleTitle would: a front end compares it each frame.
unsigned TroubleStamp();
// "log: disk full; feed: Permission denied", "" while all is well.
std::string TroubleTitle();
// title, with the trouble after it when there is any.
std::string TitleWithTrouble(std::string_view title);
// The lines for the end: one a listener still failing, with what it lost
// ("log: disk full, 1,560 lines not written"), and apart, one a listener
// whose trouble went away ("mqtt: recovered during the run: lost the broker
// (2 times), 5 events not delivered"); what was lost goes on the first of
// them.
std::vector<std::string> TroubleLines();

// Called from the reporting thread after each change of the title, so a
// waiting front end wakes; nullptr for none. Once this returns, an earlier
// waker is no longer called.
void SetTroubleWaker(void (*wake)());
// Forgets all trouble (a new session).
void ResetTrouble();

// The short words for a failed write's errno: "disk full" for a full disk
// or quota, the system's message otherwise. Any thread may ask.
std::string ProblemOf(int error);
// The system's message for an errno ("Permission denied"), from any thread.
std::string SystemError(int error);

}  // namespace host
