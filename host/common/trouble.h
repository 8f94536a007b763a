// Trouble the services meet while the program runs (a broker away, a login
// refused): each line goes once to standard error, named by the program,
// and the window's title shows what lasts. Any thread may tell.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::trouble {

// The name lines start with ("QVANE: ...").
void SetProgramName(std::string_view name);
// Tells line for source: to standard error the first time this line is
// told, and as the source's current trouble.
void Tell(std::string_view source, std::string_view line);
// The source's trouble is over.
void Clear(std::string_view source);
// While held (a full-screen terminal owns the screen), lines wait and
// Release writes them.
void Hold();
void Release();
// base followed by the current trouble, for a window title.
std::string Title(std::string_view base);
// Grows with every change of the current trouble.
std::uint64_t Version();
// Called from the telling thread after each change (the window wakes its
// event loop); empty to stop.
void OnChange(std::function<void()> wake);
// Every line told so far, in order.
std::vector<std::string> Told();
// Forgets everything (a new run in the same process).
void Reset();

}  // namespace host::trouble
