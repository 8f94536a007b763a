// Reporting of DOS and input/output errors with an Abort/Retry question.
#pragma once
#include <string>
#include <string_view>

#include "pc/types.h"

namespace sys {

using pc::Byte;
using pc::Word;

// Input/output result numbers beside the DOS error codes (pc/dos.h).
inline constexpr Word kDiskReadError = 100;   // fewer bytes read than asked
inline constexpr Word kDiskWriteError = 101;  // fewer bytes written than asked
inline constexpr Word kFileNotAssigned = 102;
inline constexpr Word kFileNotOpen = 103;
inline constexpr Word kFileNotOpenForInput = 104;
inline constexpr Word kFileNotOpenForOutput = 105;

struct IOErrorState {
  // Code of the last checked operation; 0 for success.
  Word IOError = 0;
  // The operator answered R to the last question.
  bool RetryChosen = false;
  // A failed checked operation asks the question (true from start-up).
  bool ReportErrors = true;
  bool operator==(const IOErrorState&) const = default;
};
extern IOErrorState ioErrorState;

// Text for an error code ("Disk error" for codes without one of their own).
std::string_view IOErrorText(Word code);
// "Error N, text:  (A)bort, (R)etry? ", at most 80 characters.
std::string IOErrorQuestion(Word code);

// Asks the question for IOError, in a window when one is current, else on a
// new line of the plain screen; sets RetryChosen.
void ReportIOError();

}  // namespace sys
