// Private parts of the line editor: picture tests and shared helpers.
#pragma once
#include <string>
#include <string_view>

#include "forms/editor.h"

namespace forms::detail {

inline constexpr std::size_t kMaxEditText = 80;  // EditBuffer, EditWork, pictures
inline constexpr std::size_t kMaxValidText = 40;
inline constexpr std::uint16_t kRefusedKeyHz = 1000;
inline constexpr std::uint16_t kFailedCheckHz = 800;

// What a typed character does under a picture character.
enum class Typed {
  kAccept,   // type it in
  kRefuse,   // beep, change nothing
  kIgnore,   // change nothing, no beep
  kReplace,  // the whole text becomes this one character
  kInvalid,  // the picture has no rule for this position
};

// Tests ch (upcased in place where the picture character asks for it)
// against picture character pic at 1-based position pos of text.
Typed TestTyped(char pic, Byte& ch, Byte pos, std::string_view text);

// The cursor steps over these picture characters.
bool IsLiteral(char pic);

// Beep for a refused key.
void RefuseKey();

}  // namespace forms::detail
