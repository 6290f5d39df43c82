/*
 * Turns an accompaniment pattern number and a guitar voicing into an AccompPattern of steps.
 * SetAccompPattern splits the pattern's row into step texts and notes every note name the pattern
 * ever plays. PicksFor then gives one pitch per name from the voicing, and ParseStep turns each
 * text into a note code, a dotted flag, pitches, strum offsets and articulation and beat-group
 * fields. The picks are computed once per pattern, so a name plays the same pitch in every step.
 * MakeAccompaniment gets the voicing from a chord number, and PatternName and PatternCaption give
 * the display text.
 */
#include "staves/AccompPattern.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string_view>
#include <tuple>
#include <vector>

namespace tavrino::staves {

namespace {

// Steps is how many step texts are read from List, and it also becomes the result's StepCount.
struct PatternRow
{
    const char *Name;
    int Steps;
    // Steps separated by ";": note value (q e s t, "." = dotted), the notes
    // joined by "+" (R root bass, T1..T3 chord tones, B1 first other bass),
    // then acc / stac / ten, L2 (main note sounds 2 beats) and gN (beat group).
    const char *List;
};

// Indexed from 0 by pattern number, while the caption numbers from 1. Several rows share a name,
// so the name alone does not identify a pattern.
constexpr PatternRow kPatterns[kPatternCount] = {
    {"슬로우고고", 8,
     "e R L2 g1 ; e T1 g1 ; e T2+T3 g1 ; e T2 g1 ; e R L2 g2 ; e T1 g2 ; e T2+T3 g2 ; e T1 g2"},
    {"슬로우고고", 8, "e R g1 ; e T1 g1 ; e T2 g1 ; e T1 g1 ; e T3 g2 ; e T1 g2 ; e T2 g2 ; e T1 g2"},
    {"슬로우고고", 8,
     "e R g1 ; e T1 g1 ; e T2+T3 g1 ; e T1 g1 ; e T2+T3 g2 ; e T1 g2 ; e T2+T3 g2 ; e T1 g2"},
    {"슬로우고고", 8, "e R+T3 g1 ; e T1 g1 ; e T2 g1 ; e T3 g1 ; e T2 g2 ; e T1 g2 ; e T2+T3 g2 ; e T1 g2"},
    {"슬로우고고", 8,
     "e R+T2+T3 g1 ; e T1 g1 ; e T2+T3 g1 ; e T1 g1 ; e T2+T3 g2 ; e T1 g2 ; e T2+T3 g2 ; e T1 g2"},
    {"슬로우고고", 8,
     "e R+T1+T3 g1 ; e B1 g1 ; e R+T1+T3 g1 ; e B1 g1 ; e R+T1+T3 g2 ; e B1 g2 ; e R+T1+T3 g2 ; e B1 g2"},
    {"슬로우고고", 8,
     "e R g1 ; e R+T1+T2+T3 g1 ; e T1+T2+T3 acc stac g1 ; e R+T3+T2+T1 g1 ; e R g2 ; e R+T1+T2+T3 g2 ; "
     "e T1+T2+T3 acc stac g2 ; e R+T3+T2+T1 g2"},
    {"슬로우고고", 10,
     "e R g1 ; e R g1 ; e T1+T2+T3 acc g2 ; s T1+T2+T3 g2 ; s R+T3+T2+T1 g2 ; s R g3 ; s R+T3+T2+T1 g3 ; "
     "e T1+T2+T3 g4 ; e T1+T2+T3 acc g4 ; e R+T1+T2+T3 g4"},
    {"슬로우락", 12,
     "e R g100 ; e T1 g100 ; e T2 g100 ; e T3 g101 ; e T2 g101 ; e T1 g101 ; e R g102 ; e T1 g102 ; "
     "e T2 g102 ; e T3 g103 ; e T2 g103 ; e T1 g103"},
    {"슬로우락", 12,
     "e R g100 ; e T1 g100 ; e T2 g100 ; e T3 g101 ; e T2 g101 ; e T1 g101 ; e T3 g102 ; e T2 g102 ; "
     "e T1 g102 ; e T3 g103 ; e T2 g103 ; e T1 g103"},
    {"슬로우락", 12,
     "e R g100 ; e R+T3+T2+T1 g100 ; e T1+T2+T3 g100 ; e T1+T2+T3 acc g101 ; e R+T3+T2+T1 g101 ; "
     "e T1+T2+T3 g101 ; e R g102 ; e R+T3+T2+T1 g102 ; e T1+T2+T3 g102 ; e T1+T2+T3 acc g103 ; "
     "e R+T3+T2+T1 g103 ; e T1+T2+T3 g103"},
    {"슬로우락", 14,
     "s. R g1 ; t T1+T2+T3 g1 ; t R+T3+T2+T1 g1 ; s. T1+T2+T3 g1 ; e T1+T2+T3 acc g100 ; "
     "e R+T3+T2+T1 g100 ; e T1+T2+T3 g100 ; s. R g2 ; t T1+T2+T3 g2 ; t R+T3+T2+T1 g2 ; s. T1+T2+T3 g2 ; "
     "e T1+T2+T3 acc g101 ; e R+T3+T2+T1 g101 ; e T1+T2+T3 g101"},
    {"왈츠", 6, "e R g1 ; e T1 g1 ; e T2 g2 ; e T1 g2 ; e T2 g3 ; e T1 g3"},
    {"왈츠", 6, "e R g1 ; e T1 g1 ; e T2 g1 ; e T3 g2 ; e T2 g2 ; e T1 g2"},
    {"왈츠", 6, "e R g1 ; e T1 g1 ; e T2+T3 g2 ; e T1 g2 ; e T2+T3 g3 ; e T1 g3"},
    {"왈츠", 6, "e R g1 ; e T1 g1 ; e T2 g2 ; e T1 g2 ; e T2+T3 g3 ; e T1 g3"},
    {"쓰리핑거", 14,
     "e R+T3 g1 ; s T1 g1 ; s T2 g1 ; s R g2 ; s T3 g2 ; s T1 g2 ; s T2 g2 ; e R+T3 g3 ; s T1 g3 ; "
     "s T2 g3 ; s R g4 ; s T3 g4 ; s T1 g4 ; s T2 g4"},
    {"왈츠", 3, "q R acc ; q T1+T2+T3 ; q T1+T2+T3"},
    {"왈츠", 6,
     "e R acc g1 ; e R+T3+T2+T1 g1 ; e T1+T2+T3 g1 ; e R+T3+T2+T1 g1 ; e T1+T2+T3 g1 ; e R+T1+T2+T3 g1"},
    {"응용패턴", 8, "e R g1 ; e T1 g1 ; e T2 g1 ; e T3 g1 ; e R g2 ; e T3 g2 ; e T2 g2 ; e T1 g2"},
    {"응용패턴", 8, "e R g1 ; e T1 g1 ; e T2 g1 ; e T3 g1 ; e R g2 ; e T1 g2 ; e T2 g2 ; e T3 g2"},
    {"고고", 8,
     "e R g1 ; e R+T3+T2+T1 g1 ; e T1+T2+T3 acc stac g1 ; e R+T3+T2+T1 g1 ; e R g2 ; e R+T3+T2+T1 g2 ; "
     "e T1+T2+T3 acc stac g2 ; e R+T3+T2+T1 g2"},
    {"굿거리", 6,
     "e. R g1 ; s R+T3+T2+T1 stac g1 ; e T1+T2+T3 acc g1 ; e T1+T2+T3 g2 ; e R+T3+T2+T1 acc stac g2 ; "
     "e T1+T2+T3 g2"},
    {"도돔바", 7,
     "q R+T1+T2+T3 ; q T1+T2+T3 stac ; s T1+T2+T3 g1 ; s R+T3+T2+T1 g1 ; e T1+T2+T3 g1 ; "
     "e. R+T3+T2+T1 stac g2 ; s R+T3+T2+T1 g2"},
    {"디스코", 13,
     "e R acc g1 ; e R g1 ; e T1+T2+T3 acc g2 ; s T1+T2+T3 g2 ; s R+T3+T2+T1 g2 ; s R acc g3 ; "
     "s R+T3+T2+T1 g3 ; s T1+T2+T3 g3 ; s R+T3+T2+T1 acc g3 ; s R+T3+T2+T1 g4 ; s R+T3+T2+T1 g4 ; "
     "s T1+T2+T3 g4 ; s R+T3+T2+T1 g4"},
    {"룸바", 7,
     "e R ; q R+B1+T1+T2+T3 acc ; e T1+T2+T3 ; e R g1 ; e T1+T2+T3 stac g1 ; e R g1 ; e T1+T2+T3 stac g1"},
    {"보사노바", 9,
     "e R acc g1 ; s T1+T2+T3 g1 ; s R+T3+T2+T1 g1 ; e T1+T2+T3 g2 ; e T1+T2+T3 acc g2 ; e R+T3+T2+T1 g3 ; "
     "e T1+T2+T3 g3 ; e T1+T2+T3 acc g3 ; e R+T3+T2+T1 g3"},
    {"블루스", 8,
     "e. R+T1+T2+T3 g1 ; s T1+T2+T3 g1 ; e. T1+T2+T3 acc stac g2 ; s T1+T2+T3 g2 ; e. R+T1+T2+T3 g3 ; "
     "s T1+T2+T3 g3 ; e. T1+T2+T3 acc stac g4 ; s T1+T2+T3 g4"},
    {"비긴", 7,
     "e R ; q T1+T2+T3 acc ; e T1+T2+T3 ; e R g1 ; e T1+T2+T3 stac g1 ; e R g1 ; e T1+T2+T3 stac g1"},
    {"세마치", 5,
     "q R+T1+T2+T3 ; e. T1+T2+T3 acc g1 ; s R+T3+T2+T1 g1 ; s T1+T2+T3 stac g2 ; e. R+T3+T2+T1 g2"},
    {"소울", 9,
     "e R g1 ; e R g1 ; e. T1+T2+T3 acc g2 ; s R+T3+T2+T1 g2 ; s R+T1+T2+T3 g3 ; s R+T3+T2+T1 g3 ; "
     "e T1+T2+T3 g3 ; e T1+T2+T3 acc g4 ; e R+T3+T2+T1 g4"},
    {"스윙", 7,
     "q R+T1+T2+T3 ; e. T1+T2+T3 acc g1 ; s R+T3+T2+T1 g1 ; e. T1+T2+T3 g2 ; s R+T3+T2+T1 g2 ; "
     "e. T1+T2+T3 acc g3 ; s R+T3+T2+T1 g3"},
    {"차차차", 8,
     "e R+T1+T2+T3 g1 ; e T1+T2+T3 g1 ; e R+T1+T2+T3 g1 ; e T1+T2+T3 g1 ; e R+T1+T2+T3 g2 ; e T1+T2+T3 g2 ; "
     "e T1+T2+T3 stac g2 ; e T1+T2+T3 g2"},
    {"차차차2", 8,
     "e R+T1+T2+T3 g1 ; e T1+T2+T3 stac g1 ; e R+T1+T2+T3 g1 ; e T1+T2+T3 stac g1 ; e R+T1+T2+T3 g2 ; "
     "e T1+T2+T3 stac g2 ; e T1+T2+T3 stac g2 ; e T1+T2+T3 stac g2"},
    {"칼립소", 7,
     "q R ; e T1+T2+T3 g1 ; e R+T3+T2+T1 acc g1 ; e T1+T2+T3 g2 ; e R+T3+T2+T1 g2 ; e T1+T2+T3 g2 ; "
     "e R+T1+T2+T3 g2"},
    {"컨트리풍", 14,
     "e R acc g1 ; s T1+T2+T3 g1 ; s R+T3+T2+T1 g1 ; s R g2 ; s R+T3+T2+T1 g2 ; s T1+T2+T3 g2 ; "
     "s R+T3+T2+T1 g2 ; e R acc g1 ; s T1+T2+T3 g1 ; s R+T3+T2+T1 g1 ; s R g2 ; s R+T3+T2+T1 g2 ; "
     "s T1+T2+T3 g2 ; s R+T3+T2+T1 g2"},
    {"탱고", 5,
     "q R+T1+T2+T3 stac ; q T1+T2+T3 stac ; q T1+T2+T3 stac ; e T1+T2+T3 stac g1 ; e T1+T2+T3 ten g1"},
    {"트롯트(앞)", 4, "q R ; q T1+T2+T3 ; q R ; q T1+T2+T3"},
    {"트롯트(뒤)", 5, "q R ; e T1+T2+T3 g1 ; e T1+T2+T3 g1 ; q R ; q T1+T2+T3"},
    {"빠른트롯트", 9,
     "e R g1 ; e T1+T2+T3 g1 ; e R g2 ; e T1+T2+T3 g2 ; e R g3 ; s T1+T2+T3 g3 ; s T1+T2+T3 g3 ; e R g4 ; "
     "e T1+T2+T3 g4"},
    {"폴카", 8,
     "e R acc g1 ; e T1+T2+T3 stac g1 ; e R g2 ; e T1+T2+T3 stac g2 ; e R acc g3 ; e T1+T2+T3 stac g3 ; "
     "e R g4 ; e T1+T2+T3 stac g4"},
    {"폴카", 12,
     "e R acc g1 ; s T1+T2+T3 g1 ; s R+T3+T2+T1 g1 ; s R g2 ; s R+T3+T2+T1 g2 ; e R+T1+T2+T3 stac g2 ; "
     "e R acc g3 ; s T1+T2+T3 g3 ; s R+T3+T2+T1 g3 ; s R g4 ; s R+T3+T2+T1 g4 ; e R+T1+T2+T3 stac g4"},
};

// Only the first letter counts. Every letter other than q, s and t, including e, gives the default
// code.
int32_t NoteCodeOf(char c)
{
    switch (c) {
    case 'q':
        return 22;
    case 's':
        return 24;
    case 't':
        return 25;
    default:
        return 23;
    }
}

// The note names of the table: R the root bass, B1 the first other bass,
// T1..T3 the chord tones from low to high.
enum PickName { kPickR, kPickB1, kPickT1, kPickT2, kPickT3, kPickCount };
using Picks = std::array<int16_t, kPickCount>;

// Needs an exact match, so "T4" or an empty name gives nullopt. Such a name still counts toward
// NoteCount but gets no pitch.
std::optional<PickName> PickNameOf(std::string_view name)
{
    constexpr std::array<std::string_view, kPickCount> kNames{"R", "B1", "T1", "T2", "T3"};
    for (std::size_t k = 0; k < kNames.size(); ++k)
        if (name == kNames[k])
            return static_cast<PickName>(k);
    return std::nullopt;
}

// This relies on the enum order, with T1 to T3 after R and B1.
bool IsChordTonePick(int pick)
{
    return pick >= kPickT1;
}

// The note names a step's text plays, in order.
std::vector<std::string> StepNames(const std::string &text)
{
    // The second word is the note list. For example, "e R+T3 g1" gives {"R", "T3"}, and a text
    // with no notes gives one empty name, because start 0 <= size 0 runs the loop once.
    std::istringstream in(text);
    std::string value, notes;
    in >> value >> notes;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= notes.size()) {
        const std::size_t plus = notes.find('+', start);
        names.push_back(notes.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return names;
}

// The pitch each note name of a pattern takes of the voicing. By string
// (the voicing's roles) they sound the chord whole where a pattern plays
// every string of it; a pattern that leaves some out (the chord tones it
// never plays) must still sound the chord's root, third and, of a seventh
// chord, its seventh. Each of those it lacks is taken from the nearest
// string holding it, in place of a note the pattern plays twice over (a
// doubled root first) or of the fifth: a chord tone's name from the chord
// tones, else a bass's from the basses, so each note keeps its string's
// octave and the bass stays in the bass. The chord tones it plays then rise
// with their names, as the pattern's figure has them.
Picks PicksFor(const GuitarVoicing &v, const std::array<bool, kPickCount> &played)
{
    // The starting picks come straight from the voicing's roles. Without a chord they are returned
    // unchanged and are not even sorted.
    Picks picks{v.PickRole2(), v.PickRole1(1), v.PickRole3(1), v.PickRole3(2), v.PickRole3(3)};
    if (!v.Chord)
        return picks;
    const NamedChord chord = *v.Chord;
    const auto degree = [&chord](int pitch) { return DegreeInChord(chord, pitch); };
    std::vector<ChordDegree> needed{ChordDegree::Root, ChordDegree::Third};
    if (chord.Seventh)
        needed.push_back(ChordDegree::Seventh);
    const auto isNeeded = [&needed](ChordDegree d) {
        return std::find(needed.begin(), needed.end(), d) != needed.end();
    };
    // The chord-tone pitches are copied before any swap, so the candidates stay the same while
    // picks change; basses holds every bass-role string's pitch.
    const std::vector<int16_t> tones{picks[kPickT1], picks[kPickT2], picks[kPickT3]};
    std::vector<int16_t> basses;
    for (const VoicingString &s : v.Strings)
        if (s.Role == kRoleRootBass || s.Role == kRoleOtherBass)
            basses.push_back(s.Pitch);
    for (const ChordDegree missing : needed) {
        // Counts the played picks that currently sound degree d. It is recounted on every use,
        // because a swap made for an earlier missing degree changes the picks.
        const auto heard = [&](ChordDegree d) {
            int count = 0;
            for (int k = 0; k < kPickCount; ++k)
                count +=
                    played[static_cast<std::size_t>(k)] && degree(picks[static_cast<std::size_t>(k)]) == d;
            return count;
        };
        if (heard(missing) > 0)
            continue;
        struct Swap
        {
            int Rank, Distance, Pick;
            int16_t Pitch;
        };
        std::optional<Swap> best;
        // The first pass tries only chord-tone picks with chord-tone pitches. Bass picks with bass
        // pitches are tried only when that pass finds nothing, so a bass never takes a chord
        // tone's pitch.
        for (const bool chordTones : {true, false}) {
            for (int k = 0; k < kPickCount; ++k) {
                const int16_t now = picks[static_cast<std::size_t>(k)];
                const ChordDegree d = degree(now);
                // A played pick may be replaced only when its degree is not needed or is heard at
                // least twice, so a swap never silences the last copy of a needed degree. Rank 0,
                // a doubled needed degree such as a doubled root, beats rank 1, such as a fifth,
                // at any distance.
                if (!played[static_cast<std::size_t>(k)] || IsChordTonePick(k) != chordTones ||
                    (isNeeded(d) && heard(d) < 2))
                    continue;
                const int rank = isNeeded(d) ? 0 : 1;
                for (const int16_t pitch : chordTones ? tones : basses) {
                    const Swap swap{rank, std::abs(pitch - now), k, pitch};
                    // The comparison is strict, so on equal rank and distance the first pick and
                    // candidate found are kept.
                    if (degree(pitch) == missing &&
                        (!best || std::tie(swap.Rank, swap.Distance) < std::tie(best->Rank, best->Distance)))
                        best = swap;
                }
            }
            if (best)
                break;
        }
        // When no pick can be swapped, the degree stays missing.
        if (best)
            picks[static_cast<std::size_t>(best->Pick)] = best->Pitch;
    }
    // The played chord-tone picks are sorted again into name order; for example, T1..T3 = 67, 60,
    // 64 become 60, 64, 67. Picks that are not played keep their values.
    std::vector<int16_t> rising;
    for (int k = kPickT1; k <= kPickT3; ++k)
        if (played[static_cast<std::size_t>(k)])
            rising.push_back(picks[static_cast<std::size_t>(k)]);
    std::sort(rising.begin(), rising.end());
    auto next = rising.begin();
    for (int k = kPickT1; k <= kPickT3; ++k)
        if (played[static_cast<std::size_t>(k)])
            picks[static_cast<std::size_t>(k)] = *next++;
    return picks;
}

// Strum offsets of a chord step by its note names: a triad strums -5..5, a
// root bass under a triad -5..5 in four, the five-note chord -7..7; every
// other combination sounds together.
void SetStrum(AccompStep &step, const std::vector<std::string> &notes)
{
    static const int16_t kTriad[] = {-5, 0, 5};
    static const int16_t kBassChord[] = {-5, -1, 2, 5};
    static const int16_t kFive[] = {-7, -4, -1, 3, 7};
    std::string joined;
    for (const std::string &n : notes)
        joined += n;
    const int16_t *offsets = nullptr;
    // The names must match exactly and in the given order; for example, "R+T3+T2+T1" joins to
    // "RT3T2T1" and uses kBassChord. Any other mix, such as "T1+T2", leaves the offsets at their
    // defaults.
    if (joined == "T1T2T3" || joined == "T3T2T1")
        offsets = kTriad;
    else if (joined == "RT1T2T3" || joined == "RT3T2T1")
        offsets = kBassChord;
    else if (joined == "RB1T1T2T3")
        offsets = kFive;
    // Each matched join has exactly as many names as its array has entries (3, 4 or 5), so i stays
    // within the array.
    if (offsets)
        for (std::size_t i = 0; i < notes.size(); ++i)
            step.StrumOffsets[i] = offsets[i];
}

AccompStep ParseStep(const std::string &text, const Picks &picks)
{
    AccompStep step;
    std::istringstream in(text);
    std::string value, notes, token;
    in >> value >> notes;
    // An empty value word counts as 'e'.
    step.NoteCode = NoteCodeOf(value.empty() ? 'e' : value[0]);
    // A '.' as the second character, as in "e." or "s.", marks the note as dotted.
    step.Flag = value.size() > 1 && value[1] == '.' ? 1 : 0;
    const std::vector<std::string> names = StepNames(text);
    // NoteCount counts every name, including unknown ones and those past kStepNotes, but only the
    // first kStepNotes names get a pitch.
    step.NoteCount = static_cast<uint8_t>(names.size());
    for (std::size_t i = 0; i < names.size() && i < kStepNotes; ++i)
        if (const std::optional<PickName> pick = PickNameOf(names[i]))
            step.Pitches[i] = static_cast<uint8_t>(picks[*pick]);
    SetStrum(step, names);
    // Reads the words after the value and the notes; unknown words are skipped. "gN" sets
    // BeatGroup to N, so g101 gives 101.
    while (in >> token) {
        if (token == "acc")
            step.AccentFlag = 1;
        else if (token == "stac")
            step.StaccatoFlag = 1;
        else if (token == "ten")
            step.TenutoFlag = 1;
        else if (token == "L2")
            step.Lengths[0] = 2.0f;
        else if (token[0] == 'g')
            step.BeatGroup = static_cast<uint8_t>(std::stoi(token.substr(1)));
    }
    return step;
}

} // namespace

AccompPattern SetAccompPattern(int pattern, const GuitarVoicing &voicing)
{
    AccompPattern result;
    // A pattern number out of range gives a default AccompPattern.
    if (pattern < 0 || pattern >= kPatternCount)
        return result;
    const PatternRow &row = kPatterns[pattern];
    result.StepCount = row.Steps;
    const std::string list = row.List;
    std::vector<std::string> texts;
    std::size_t start = 0;
    // The last text, which has no ';' after it, takes the rest of the list; for example, "q R ; q
    // T1" gives "q R " and " q T1". Blanks left around each text are skipped by the stream.
    for (int k = 0; k < row.Steps && start < list.size(); ++k) {
        const std::size_t semi = list.find(';', start);
        texts.push_back(list.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        start = semi == std::string::npos ? list.size() : semi + 1;
    }
    // Collects the names played in any step, so PicksFor sees the whole pattern at once.
    std::array<bool, kPickCount> played{};
    for (const std::string &text : texts)
        for (const std::string &name : StepNames(text))
            if (const std::optional<PickName> pick = PickNameOf(name))
                played[*pick] = true;
    const Picks picks = PicksFor(voicing, played);
    for (std::size_t k = 0; k < texts.size(); ++k)
        result.Steps[k] = ParseStep(texts[k], picks);
    return result;
}

AccompPattern MakeAccompaniment(int chord, int pattern)
{
    return SetAccompPattern(pattern, ChordVoicing(chord));
}

std::string PatternName(int pattern)
{
    return pattern < 0 || pattern >= kPatternCount ? std::string() : std::string(kPatterns[pattern].Name);
}

std::string PatternCaption(int pattern)
{
    const std::string name = PatternName(pattern);
    // The caption numbers from 1, so pattern 0 gives "1. 슬로우고고"; out of range gives an empty
    // string.
    return name.empty() ? name : std::to_string(pattern + 1) + ". " + name;
}

} // namespace tavrino::staves
