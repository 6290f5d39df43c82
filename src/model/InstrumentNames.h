#pragma once

#include <string>
#include <string_view>

namespace tavrino::model {

// The 128 General MIDI programs, 0-based as a staff's Program holds them.
inline constexpr int InstrumentProgramCount = 128;

// Fills both name tables. Run once at start-up; read-only afterwards.
void InitInstrumentNames();

// Long name of a program: Korean name, "-", English name (UTF-8). Entry 128 and
// any index outside 0..128 give the empty string.
const std::string &InstrumentNames(int program);

// Short name stored in a staff's InstrumentName; related programs share one.
const std::string &InstrumentShortNames(int program);

struct InstrumentNameHalves
{
    std::string Korean;
    std::string English;
};

// Splits at the first "-" only (the English half may hold more). Without a "-",
// or with it as the first character, both halves are a single blank.
InstrumentNameHalves SplitInstrumentName(std::string_view longName);

// The Korean half of a program's long name: what a staff's DisplayName gets.
std::string InstrumentDisplayName(int program);

// How the instrument lists write program n (the number without leading blank).
enum class InstrumentListStyle {
    NewScore,   // "(" n ")" name: the new-score staff selection
    Dialog,     // name "(" n ")": the add-staff and instrument-change dialogs
    ListWindow, // "[" n "] " name: the instrument list window
};
std::string InstrumentListItem(int program, InstrumentListStyle style);

} // namespace tavrino::model
