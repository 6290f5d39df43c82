#pragma once

// The lines of the read-only reference window beside the note panel: the
// General MIDI programs or the MIDI controller numbers, to look up a number
// while typing it.

#include <string>
#include <vector>

namespace tavrino::edit {

constexpr int kInstrumentReference = 0;
constexpr int kControllerReference = 1;

// Index 0: "[n] name" for the 128 programs; 1: the 42 controller lines;
// any other index: none.
std::vector<std::string> ReferenceListLines(int index);

} // namespace tavrino::edit
