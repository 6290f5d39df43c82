/*
 * Builds the lines of the reference window for a list index. The instrument index gives one "[n]
 * name" line per program number from 0 up to InstrumentProgramCount - 1, each name taken from
 * InstrumentNames. The controller index copies a fixed table in which each line starts with its
 * controller number. Any other index gives an empty list, and every call builds a new vector.
 */
#include "edit/ReferenceLists.h"

#include "model/InstrumentNames.h"

#include <array>

namespace tavrino::edit {

namespace {

// The controller numbers skip the ones left out and run in ascending order. The size 42 must match
// the number of lines, since any unfilled entry would be a null pointer that cannot be turned into
// a std::string.
const std::array<const char *, 42> kControllerLines = {
    "1.Modulation wheel 음의 떨림조절 (data=0~127)",
    "2.Breath control 입김 강약 조절 (data=0~127)",
    "4.Foot controller (data=0~127)",
    "5.Portamento time 음과 음의 연결시간조절(data=0~127)",
    "6.Data Entry (data=0~127)",
    "7.Channel Volume(Main Volume) 채널별 소리크기 조절 (data=0~127)",
    "8.Balance (data=0~127)",
    "10.Pan 스피커 좌우 소리 크기 조절 (data=0~127)",
    "11.Expression Controller (data=0~127)",
    "12.Effect control 1 (data=0~127)",
    "13.Effect control 2 (data=0~127)",
    "32.Bank Select (data=0~127)",
    "64.Damper pedal on/off 피아노 오른쪽 페달 (Sustain) (data=0~127)",
    "65.Portamento on/off (data=0~127)",
    "66.Sustenuto on/off (data=0~127)",
    "67.Soft pedal on/off 피아노 왼쪽 페달 (data=0~127)",
    "68.Legato Footswitch (data=0~127)",
    "69.Hold 2 (data=0~127)",
    "70.Sound Controller 1 (Sound Variation) (data=0~127)",
    "71.Sound Controller 2 (Timbre) (data=0~127)",
    "72.Sound Controller 3 (Release Time) (data=0~127)",
    "73.Sound Controller 4 (Attack Time) (data=0~127)",
    "74.Sound Controller 5 (Brightness) (data=0~127)",
    "75.Sound Controller 6 (data=0~127)",
    "76.Sound Controller 7 (data=0~127)",
    "77.Sound Controller 8 (data=0~127)",
    "78.Sound Controller 9 (data=0~127)",
    "79.Sound Controller 10 (data=0~127)",
    "84.Portamento Control (data=0~127)",
    "91.Reverb(Effects 1 Depth) (data=0~127)",
    "92.Effects 2 Depth (data=0~127)",
    "93.Chorus(Effects 3 Depth) (data=0~127)",
    "94.Effects 4 Depth (data=0~127)",
    "95.Effects 5 Depth (data=0~127)",
    "120.All Sound Off (data=0~127)",
    "121.Reset All Controllers (data=0~127)",
    "122.Local control on/off (data=0~127)",
    "123.All Sound Off (data=0~127)",
    "124.Omni mode off(+ all notes off) (data=0~127)",
    "125.Omni mode on (+ all notes off) (data=0~127)",
    "126.Poly mode on/off (+ all notes off) (data=0~127)",
    "127.Poly mode on (incl mono=off +all notes off) (data=0~127)",
};

} // namespace

std::vector<std::string> ReferenceListLines(int index)
{
    std::vector<std::string> lines;
    if (index == kInstrumentReference) {
        // The bracketed number is the program number passed to InstrumentNames; for example, n = 0
        // gives "[0] " followed by program 0's name.
        for (int n = 0; n < model::InstrumentProgramCount; ++n)
            lines.push_back("[" + std::to_string(n) + "] " + model::InstrumentNames(n));
    } else if (index == kControllerReference) {
        lines.assign(kControllerLines.begin(), kControllerLines.end());
    }
    // An unknown index falls through both branches and returns the list still empty.
    return lines;
}

} // namespace tavrino::edit
