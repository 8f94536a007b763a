// Module state: each module keeps its variables in one record whose member
// initialisers are its initial values, written once. Every program run
// starts by assigning each registered record a fresh one.
//
//   struct KeyboardState { Byte KeyCode = 0; ...;
//                          bool operator==(const KeyboardState&) const = default; };
//   extern KeyboardState keyboardState;              // header
//   KeyboardState keyboardState;                     // source
//   pc::StateRecord<KeyboardState> keyboardRecord{"ui/keyboard", keyboardState};
//   keyboardState.KeyCode = code;                    // users name the owner
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pc {

// Registers a record: reset makes it fresh, fresh tells whether it is.
void RegisterState(const char* name, std::function<void()> reset, std::function<bool()> fresh);

template <class T>
struct StateRecord {
  StateRecord(const char* name, T& state) {
    RegisterState(
        name, [&state] { state = T{}; }, [&state] { return state == T{}; });
  }
};

// Assigns every registered record a fresh one (RunProgram does this first).
void ResetAllStates();
// Names of the registered records that differ from a fresh one.
std::vector<std::string> StaleStates();
// Names of every registered record.
std::vector<std::string> StateNames();

}  // namespace pc
