/*
 * Keeps two fixed tables of program names (a long name whose two halves are joined by a dash, and
 * a short name) and copies them into string arrays when InitInstrumentNames runs; until then every
 * lookup returns an empty string, so it must run before any name is read. InstrumentNames and
 * InstrumentShortNames look a program up in those arrays and return a reference to a string that
 * lives for the whole program. SplitInstrumentName cuts a long name at its first dash.
 * InstrumentDisplayName and InstrumentListItem build what is shown from the long name.
 */
#include "model/InstrumentNames.h"

#include <array>

namespace tavrino::model {

namespace {

// The names are the program's own texts, odd spellings included: scores and
// users' habits depend on them, so they stay exactly as they are.
// clang-format off
constexpr std::array<std::string_view, InstrumentProgramCount> kLongNames = {
    "그랜드피아노-Acoustic Grand Piano", // 0
    "어쿠스틱피아노-Bright Acoustic Piano", // 1
    "전자피아노-Electric Grand Piano", // 2
    "홍키통크피아노-Honky-Tonk Piano", // 3
    "로즈피아노-Rhodes Piano", // 4
    "코러스피아노-Chorused Piano2", // 5
    "하프시코드-Harpsichord", // 6
    "클라비넷-Clavinet", // 7
    "첼레스타-Chelesta", // 8
    "글로켄슈필-Glockenspiel", // 9
    "뮤직박스-Music Box", // 10
    "비브라폰-Vibraphone", // 11
    "마림바-Marimba", // 12
    "자이로폰-Xylophone", // 13
    "튜브라벨-Tubla-Bell", // 14
    "둘시머(심발론)-Dulcimer", // 15
    "드로우바오르간-Drawbar Organ", // 16
    "퍼커시브오르간-Percursive Organ", // 17
    "락오르간-Rock Organ", // 18
    "교회오르간-Church Organ", // 19
    "리드오르간-Reed Organ", // 20
    "아코디안-Accordian", // 21
    "하모니카-Harmonica", // 22
    "탱고아코디안-Tanggo Accordian", // 23
    "기타(나일론줄)-Nylon String Guitar", // 24
    "기타(철)-Steel String Guitar", // 25
    "전자재즈기타-Electric Jazz Guitar", // 26
    "전자클린기타-Electric Clean Guitar", // 27
    "전자뮤트기타-Electric Muted Guitar", // 28
    "오버드리븐기타-Overdriven Guitar", // 29
    "디스토션기타-Distortion Guitar", // 30
    "기타하모닉-Guitar Harmonics", // 31
    "어쿠스틱바쓰-Acoustic Bass", // 32
    "전자바쓰(손가락)-Electric Bass(finger)", // 33
    "전자바쓰(피크)-Electric Bass(pick)", // 34
    "프렛바쓰-Fretless Bass", // 35
    "슬랩바쓰1-Slap Bass 1", // 36
    "슬랩바쓰2-Slap Bass 2", // 37
    "씬스바쓰1-Synth Bass 1", // 38
    "씬스바쓰2-Synth Bass 2", // 39
    "바이올린-Violin", // 40
    "비올라-Viola", // 41
    "첼로-Cello", // 42
    "콘트라바스-Contrabass", // 43
    "트레몰로스트링-Tremolo Strings", // 44
    "피치카토스트링-Pizzicato Strings", // 45
    "오케스트라하프-Orchestral Harp", // 46
    "팀파니-Timpani", // 47
    "스트링앙상블1-String Ensemble 1", // 48
    "스트링앙상블2-String Ensemble 2", // 49
    "씬스스트링1-SynthString 1", // 50
    "씬스스트링2-SynthString 2", // 51
    "합주용아아-Choir Aahs", // 52
    "보이스오오-Voice Oohs", // 53
    "씬스보이스-Synth Voice", // 54
    "오케스트라히트-Orchestra Hit", // 55
    "트럼펫-Trumpet", // 56
    "트럼본-Trumbon", // 57
    "튜바-Tuba", // 58
    "뮤트트럼펫-Muted Trumpet", // 59
    "프랑스호른-Frech Horn", // 60
    "브라스섹션-Brass Section", // 61
    "씬쓰브라스1-SynthBrass 1", // 62
    "씬쓰브라스2-SynthBrass 2", // 63
    "소프라노섹스폰-Sprprano Sax", // 64
    "알토섹스폰-Alto Sax", // 65
    "테너섹스폰-Tenor Sax", // 66
    "바리톤섹스폰-Baritone Sax", // 67
    "오보네-Oboe", // 68
    "영국호른-English Horn", // 69
    "바손-Basson", // 70
    "클라리넷-Clarinet", // 71
    "피콜로-Piccolo", // 72
    "플루트-Flute", // 73
    "레코더-Recorder", // 74
    "팬플루트-Pan Flute", // 75
    "병부는소리-Brown Bottle", // 76
    "사쿠하찌-Shakuhachi", // 77
    "휘파람-Whistle", // 78
    "오카리나-Ocarina", // 79
    "씬쓰리드1-Synth Lead 1 (square)", // 80
    "씬쓰리드2-Synth Lead 2 (saw tooth)", // 81
    "씬쓰리드3-Synth Lead 3 (calliope)", // 82
    "씬쓰리드4-Synth Lead 4 (chiff)", // 83
    "씬쓰리드5-Synth Lead 5 (charang)", // 84
    "씬쓰리드6-Synth Lead 6 (voice)", // 85
    "씬쓰리드7-Synth Lead 7 (fifths)", // 86
    "씬쓰리드8-Synth Lead 8 (bass+leal)", // 87
    "패드1-Pad 1 (new age)", // 88
    "패드2-Pad 2 (warm)", // 89
    "패드3-Pad 3 (polysynth)", // 90
    "패드4-Pad 4 (choir)", // 91
    "패드5-Pad 5 (bowed)", // 92
    "패드6-Pad 6 (metalic)", // 93
    "패드7-Pad 7 (halo)", // 94
    "패드8-Pad 8 (sweep)", // 95
    "효과1(비)-FX1 (rain)", // 96
    "효과2(사운드트랙)-FX2 (soundtrack)", // 97
    "효과3(크리스탈)-FX3 (crystal)", // 98
    "효과4(앳모스피어)-FX4 (atmosphere)", // 99
    "효과5(브라이트)-FX5 (brightness)", // 100
    "효과6(가브린)-FX6 (goblins)", // 101
    "효과7(에코)-FX7 (echoes)", // 102
    "효과8(sci fi)-FX8 (sci fi)", // 103
    "씨탈-Sital", // 104
    "반조-Banjo", // 105
    "사미센-Shamisen", // 106
    "고또-Koto", // 107
    "카리바-Kalimba", // 108
    "백파이프-Bagpipe", // 109
    "피들-Fiddle", // 110
    "사네이-Shanai", // 111
    "팅클벨-Tinke Bell", // 112
    "어고고-Agogo", // 113
    "스틸드럼-Steel Drums", // 114
    "우드블럭-Woodblock", // 115
    "태이코드럼-Taiko Drum", // 116
    "멜로딕톰-Melodic Tom", // 117
    "씬쓰드럼-Synth Drum", // 118
    "리버스심벌-Reverse Symbal", // 119
    "기타줄소음-Guitar Fret Noise", // 120
    "숨소리-Breath Noise", // 121
    "바다소리-Seashore", // 122
    "새소리-Bird Tweet", // 123
    "전화벨-Telephone Ring", // 124
    "헬리콥터-Helicopter", // 125
    "박수갈채-Applause", // 126
    "총소리-Gunshot", // 127
};

// Several programs share a short name (33 and 34 are both "E_Bass", 88 to 95 are all "Pad"), so a
// short name cannot be turned back into a program number.
constexpr std::array<std::string_view, InstrumentProgramCount> kShortNames = {
    "G_Piano", // 0
    "A_Piano", // 1
    "E_Piano", // 2
    "H_Piano", // 3
    "R_Piano", // 4
    "C_Piano", // 5
    "Harpsi", // 6
    "Clavinet", // 7
    "Chelesta", // 8
    "Glocken", // 9
    "Music", // 10
    "Vibra", // 11
    "Marimba", // 12
    "Xyloph", // 13
    "TublaBel", // 14
    "Dulcimer", // 15
    "D_Organ", // 16
    "P_Organ", // 17
    "R_Organ", // 18
    "C_Organ", // 19
    "ReOrgan", // 20
    "Accord", // 21
    "Harmoni", // 22
    "T_Accord", // 23
    "N_Guitar", // 24
    "S_Guitar", // 25
    "J_Guitar", // 26
    "C_Guitar", // 27
    "M_Guitar", // 28
    "O_Guitar", // 29
    "D_Guitar", // 30
    "H_Guitar", // 31
    "A_Bass", // 32
    "E_Bass", // 33
    "E_Bass", // 34
    "F_Bass", // 35
    "Sl_Bass", // 36
    "Sl_Bass", // 37
    "Sy_Bass", // 38
    "Sy_Bass", // 39
    "Violin", // 40
    "Viola", // 41
    "Cello", // 42
    "Contrab", // 43
    "T_Strin", // 44
    "P_Strin", // 45
    "O_Harp", // 46
    "Timpani", // 47
    "Ensembl", // 48
    "Ensembl", // 49
    "Synth", // 50
    "Synth", // 51
    "Aahs", // 52
    "Oohs", // 53
    "S_Voice", // 54
    "Hit", // 55
    "Trumpet", // 56
    "Trumbon", // 57
    "Tuba", // 58
    "M_Trump", // 59
    "F_Horn", // 60
    "Brass", // 61
    "Sy_Brass", // 62
    "Sy_Brass", // 63
    "S_Sax", // 64
    "A_Sax", // 65
    "T_Sax", // 66
    "B_Sax", // 67
    "Oboe", // 68
    "E_Horn", // 69
    "Basson", // 70
    "Clarin", // 71
    "Piccolo", // 72
    "Flute", // 73
    "Recorder", // 74
    "PanFlute", // 75
    "Bottle", // 76
    "Shakuha", // 77
    "Whistle", // 78
    "Ocarina", // 79
    "Sy_Lead", // 80
    "Sy_Lead", // 81
    "Sy_Lead", // 82
    "Sy_Lead", // 83
    "Sy_Lead", // 84
    "Sy_Lead", // 85
    "Sy_Lead", // 86
    "Sy_Lead", // 87
    "Pad", // 88
    "Pad", // 89
    "Pad", // 90
    "Pad", // 91
    "Pad", // 92
    "Pad", // 93
    "Pad", // 94
    "Pad", // 95
    "FX", // 96
    "FX", // 97
    "FX", // 98
    "FX", // 99
    "FX", // 100
    "FX", // 101
    "FX", // 102
    "FX", // 103
    "Sital", // 104
    "Banjo", // 105
    "Shamisen", // 106
    "Koto", // 107
    "Kalimba", // 108
    "Bagpipe", // 109
    "Fiddle", // 110
    "Shanai", // 111
    "T_Bell", // 112
    "Agogo", // 113
    "Drum_Steel", // 114
    "Woodblock", // 115
    "Drum_Taiko", // 116
    "Drum_Tom", // 117
    "Drum_Synth", // 118
    "Symbal_Reverse", // 119
    "Effect", // 120
    "Effect", // 121
    "Effect", // 122
    "Effect", // 123
    "Effect", // 124
    "Effect", // 125
    "Effect", // 126
    "Effect", // 127
};
// clang-format on

// One spare entry after the 128 programs, always empty.
std::array<std::string, InstrumentProgramCount + 1> gInstrumentNames;
// Like gInstrumentNames, this has one more slot than the tables. Index InstrumentProgramCount is
// the spare, which stays empty.
std::array<std::string, InstrumentProgramCount + 1> gInstrumentShortNames;

// Returned by reference for a program outside the arrays. Its static storage keeps that reference
// valid for as long as the caller holds it.
const std::string kEmpty;

} // namespace

// Fills both arrays from the constexpr tables by converting each string_view into an owned
// std::string. Calling it again rewrites the same contents.
void InitInstrumentNames()
{
    for (int n = 0; n < InstrumentProgramCount; ++n) {
        gInstrumentNames[std::size_t(n)] = kLongNames[std::size_t(n)];
        gInstrumentShortNames[std::size_t(n)] = kShortNames[std::size_t(n)];
    }
    // The spare slot is set empty explicitly, so a lookup of exactly InstrumentProgramCount gives
    // "" even after this runs again.
    gInstrumentNames[InstrumentProgramCount].clear();
    gInstrumentShortNames[InstrumentProgramCount].clear();
}

// The bound check uses > rather than >=, so InstrumentProgramCount itself gets through and returns
// the empty spare entry. For example, 128 (when that is the count) gives the spare, while -1 or
// 129 give kEmpty. Either way the caller receives an empty string and never an out-of-range index.
const std::string &InstrumentNames(int program)
{
    if (program < 0 || program > InstrumentProgramCount)
        return kEmpty;
    return gInstrumentNames[std::size_t(program)];
}

// Same rule as InstrumentNames, applied to the short-name array: the spare index yields its empty
// entry, and anything else out of range yields kEmpty.
const std::string &InstrumentShortNames(int program)
{
    if (program < 0 || program > InstrumentProgramCount)
        return kEmpty;
    return gInstrumentShortNames[std::size_t(program)];
}

// Only the first dash splits the name, so any later dash stays in the second half. For example,
// "튜브라벨-Tubla-Bell" gives "튜브라벨" and "Tubla-Bell". A dash at the very end leaves the second half
// empty.
InstrumentNameHalves SplitInstrumentName(std::string_view longName)
{
    // "-" is one byte in UTF-8 and never part of a multi-byte character, so a
    // byte search finds the same place as a character search.
    const std::size_t dash = longName.find('-');
    // An empty name, a name with no dash, or one that starts with a dash gives two single spaces
    // rather than empty halves.
    if (dash == std::string_view::npos || dash == 0)
        return {" ", " "};
    return {std::string(longName.substr(0, dash)), std::string(longName.substr(dash + 1))};
}

// Takes the first half of the long name. An out-of-range program or the spare entry has an empty
// name, so it comes back as " " because of the no-dash rule.
std::string InstrumentDisplayName(int program)
{
    return SplitInstrumentName(InstrumentNames(program)).Korean;
}

// The number is printed exactly as given, even out of range, in which case the name part is empty.
// For example, program 5 gives "(5)코러스피아노-Chorused Piano2" for NewScore, "코러스피아노-Chorused
// Piano2(5)" for Dialog, and "[5] 코러스피아노-Chorused Piano2" for ListWindow.
std::string InstrumentListItem(int program, InstrumentListStyle style)
{
    const std::string n = std::to_string(program);
    // A reference into the static arrays is enough here, since every case below builds a new
    // string from it.
    const std::string &name = InstrumentNames(program);
    switch (style) {
    case InstrumentListStyle::NewScore:
        return "(" + n + ")" + name;
    case InstrumentListStyle::Dialog:
        return name + "(" + n + ")";
    case InstrumentListStyle::ListWindow:
        return "[" + n + "] " + name;
    }
    // Reached only when style holds a value outside the three named enumerators; the bare name is
    // returned then.
    return name;
}

} // namespace tavrino::model
