#include "staves/AutoAccomp.h"

#include "layout/MeasureStart.h"
#include "model/ChordNumbers.h"
#include "model/ClefInForce.h"
#include "model/Clefs.h"
#include "model/CopyPaste.h"
#include "model/ElementOrder.h"
#include "model/NoteValues.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "staves/AccompPattern.h"
#include "staves/AccompSpelling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tavrino::staves {

namespace {

// TupletFlag of the notes of a triplet group.
constexpr uint8_t kTripletMember = 2;
// The staff step a generated rest stands on: the middle line.
constexpr float kRestStep = -6.0f;

struct StepValue
{
    float Beats;
    uint16_t Ticks;
};

StepValue PlainValueOf(int32_t code, bool triplet)
{
    switch (code) {
    case 20:
        return {4.0f, 480};
    case 21:
        return {2.0f, 240};
    case 22:
        return triplet ? StepValue{0.666666f, 80} : StepValue{1.0f, 120};
    case 23:
        return triplet ? StepValue{0.33333333f, 40} : StepValue{0.5f, 60};
    case 24:
        return triplet ? StepValue{0.166666665f, 20} : StepValue{0.25f, 30};
    case 25:
        return {0.125f, 15};
    default:
        return {4.0f, 0};
    }
}

// What a note takes of the bar and sounds: its value, dotted as written, a
// triplet member two thirds of its plain value. The steps count the notes
// they write by it, so that the chord's beats, the next step's start and the
// cuts fall where the page and playback put them.
StepValue ValueOf(int32_t code, uint8_t dots, bool triplet)
{
    StepValue v = PlainValueOf(code, triplet);
    if (dots == 1) {
        v.Beats *= 1.5f;
        v.Ticks = static_cast<uint16_t>(v.Ticks * 3 / 2);
    }
    return v;
}

// Beats closer than this count as one place: the values are summed in
// single precision.
constexpr float kBeatSlack = 1e-4f;

// Whether the triplet group that begins at step `first` fits whole after
// `beats` of its chord within both limits (the beats the chord has before
// the next chord or the bar's end, and its own), counted as the walk counts
// it. A triplet needs its three: a group that does not fit is written,
// counted and played in plain values as far as it goes.
bool TripletGroupFits(const AccompPattern &pat, int first, float beats, float chordRoom, float chordLimit)
{
    const uint8_t group = pat.Steps[static_cast<std::size_t>(first)].BeatGroup;
    for (int k = first; k < pat.StepCount && pat.Steps[static_cast<std::size_t>(k)].BeatGroup == group; ++k) {
        const AccompStep &step = pat.Steps[static_cast<std::size_t>(k)];
        beats += ValueOf(step.NoteCode, step.Flag, true).Beats;
        if (beats > chordRoom + kBeatSlack || beats > chordLimit + kBeatSlack)
            return false;
    }
    return true;
}

// A value the walk writes: its symbol code, dots, beats and ticks.
struct WrittenValue
{
    int16_t Code;
    uint8_t Dots;
    StepValue Value;
};

// The longest note value, dotted or plain, that fits `room` beats: a chord's
// first step shortened to end where the next chord begins. None below a
// 32nd.
std::optional<WrittenValue> LongestNoteWithin(float room)
{
    for (int16_t code = model::SymNoteHalf; code <= model::SymNote32nd; ++code)
        for (const uint8_t dots : {uint8_t(1), uint8_t(0)}) {
            if (dots == 1 && code == model::SymNote32nd)
                continue; // no whole number of ticks
            const StepValue v = ValueOf(code, dots, false);
            if (v.Beats <= room + kBeatSlack)
                return WrittenValue{code, dots, v};
        }
    return std::nullopt;
}

// The chord symbol of element e, or null (const or not with the score).
template <typename ScoreT>
auto ChordSymbolOf(ScoreT &score, const model::ScoreElement &e) -> decltype(&score.SymbolData[0])
{
    if (e.Kind != 0 || e.SymbolIndex <= 0 || e.SymbolIndex >= static_cast<int32_t>(score.SymbolData.size()))
        return nullptr;
    auto &s = score.SymbolData[static_cast<std::size_t>(e.SymbolIndex)];
    return s.Source == kChordSource ? &s : nullptr;
}

// The article flags stay on the view only while a note is being made.
void SetArticulation(model::ScoreView &view, const AccompStep &step)
{
    view.NewNoteAccent = step.AccentFlag ? 1 : 0;
    view.NewNoteStaccato = step.StaccatoFlag ? 1 : 0;
    view.NewNoteTenuto = step.TenutoFlag ? 1 : 0;
}

// The step at which the staff writes a note of pitch `key` at x: where the
// clef in force there and the staff's octave shift put it, as a click there
// reads it and as the editor places its notes after a clef or an arrow
// move. A staff without a known clef is read as treble; a pitch its clef has
// no step for stands on step 0.
int16_t StepOnStaff(const model::Score &score, int16_t staff, int16_t measure, float x, int key)
{
    std::optional<int16_t> clef = model::ClefInForce(score, staff, measure, x);
    if (!clef || !model::ClefStaffIndexBase(*clef))
        clef = model::ClefOfSymbolCode(model::SymClefTreble);
    return model::StepOfKey(*clef, score.StaffData[static_cast<std::size_t>(staff)].OctaveShift, key)
        .value_or(0);
}

bool HoldsChord(const model::Score &score, int16_t measure)
{
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (score.ScoreData[i].Measure == measure && ChordSymbolOf(score, score.ScoreData[i]))
            return true;
    return false;
}

// Removes the notes and accidentals an earlier run generated on (staff,
// measure). The deletion works on the selection, so every other element's
// selection is put aside and given back. Returns the number removed.
int RemoveGenerated(model::Score &score, int16_t staff, int16_t measure)
{
    auto generated = [&](const model::ScoreElement &e) {
        if (e.Kind != model::kKindNote || e.Staff != staff || e.Measure != measure)
            return false;
        const model::ScoreNote *note = model::NoteOf(score, e);
        return note && note->Origin == kChordSource;
    };
    std::vector<uint8_t> keptMarks;
    bool any = false;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        model::ScoreElement &e = score.ScoreData[i];
        if (generated(e)) {
            any = true;
            e.Mark = model::kMarkSelected;
        } else {
            keptMarks.push_back(e.Mark);
            e.Mark = model::kMarkNone;
        }
    }
    const int removed = any ? model::DeleteSelectedElements(score) : 0;
    // The elements that stay keep their order.
    for (std::size_t i = 1; i < score.ScoreData.size() && i - 1 < keptMarks.size(); ++i)
        score.ScoreData[i].Mark = keptMarks[i - 1];
    return removed;
}

// A note the run placed: where it starts in the bar, in beats, and where
// its chord ends (the next chord's beat or the bar's end).
struct PlacedStep
{
    int32_t Note;
    double Start;
    double Until;
};

// One sounding note of the accompaniment, a note's own or a chord note.
struct Sound
{
    int32_t Struck; // ticks from the start of the bar made, strum offset included
    int Key;        // as it sounds
    int Bar;        // -1 the bar before, 0 the bar made, 1 the bar after
    double Room;    // ticks it may last at most, to its bar's end or the next chord
    uint16_t *Duration;
};

int32_t TicksOf(double beats)
{
    return static_cast<int32_t>(model::RoundHalfEven(beats * 120.0));
}

// The sounds of note n struck at `start` ticks, which may last `room` ticks
// from there: a strum's late note ends by the same time as its step.
void AddSounds(model::ScoreNote &n, int32_t start, int bar, double room, std::vector<Sound> &sounds)
{
    const auto lateRoom = [room](int16_t offset) {
        return std::max(0.0, room - std::max<int16_t>(offset, 0));
    };
    sounds.push_back({start + n.StartTiming, n.Key + n.Alter, bar, lateRoom(n.StartTiming), &n.Duration});
    for (int k = 0; k < model::kChordSlots && n.ChordY[static_cast<std::size_t>(k)] != model::kChordSlotEmpty;
         ++k) {
        model::ChordNoteRec &c = n.ChordNote[static_cast<std::size_t>(k)];
        sounds.push_back({start + c.StartTiming, c.Key + c.Alter, bar, lateRoom(c.StartTiming), &c.Duration});
    }
}

// The sounds an earlier run generated on (staff, measure), the bar before
// or after the one made, `shift` ticks from its start: its notes and rests
// follow one another from the bar's start.
void AddNeighbourSounds(model::Score &score, int16_t staff, int16_t measure, int bar, int32_t shift,
                        std::vector<Sound> &sounds)
{
    double at = 0.0;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Kind != model::kKindNote || e.Staff != staff || e.Measure != measure)
            continue;
        model::ScoreNote *n = model::NoteOf(score, e);
        if (!n || n->Origin != kChordSource)
            continue;
        if (model::IsNoteCode(n->Code)) {
            AddSounds(*n, shift + TicksOf(at), bar, std::numeric_limits<double>::max(), sounds);
            at += ValueOf(n->Code, n->Dots, n->TupletFlag == kTripletMember).Beats;
        } else if (model::IsRestCode(n->Code)) {
            at += model::ElementBeatValue(*n, 4.0);
        }
    }
}

// A generated note sounds to the end of its chord at most: the next chord's
// beat, or the end of its bar, where a pattern's long root bass would
// otherwise ring on. The bar ends where playback ends it (a bar its notes
// leave short plays short: model::PlayedMeasureBeats). Nor does a note
// sound into the next strike of its key on the staff, a strum's early note
// or the next bar's included: a string stops when struck again, and
// playback drops a strike made while its key still sounds. The notes of the
// bar before end before this bar strikes their keys; the bar after is left
// as it is. Only the stored Duration is cut; the symbol keeps its note
// value.
void EndGeneratedNotes(model::Score &score, int16_t staff, int16_t measure,
                       const std::vector<PlacedStep> &placed)
{
    const std::vector<double> played = model::PlayedMeasureBeats(score, model::UpperBound(score.ScoreData));
    const auto playedBeats = [&played](int m) {
        return m >= 0 && m < static_cast<int>(played.size()) ? played[static_cast<std::size_t>(m)] : 0.0;
    };
    const double barBeats = playedBeats(measure);
    std::vector<Sound> sounds;
    for (const PlacedStep &step : placed) {
        const double room = std::max(0, TicksOf(std::min(step.Until, barBeats) - step.Start));
        AddSounds(score.NoteData[static_cast<std::size_t>(step.Note)], TicksOf(step.Start), 0, room, sounds);
    }
    if (measure > 1)
        AddNeighbourSounds(score, staff, static_cast<int16_t>(measure - 1), -1,
                           -TicksOf(playedBeats(measure - 1)), sounds);
    if (measure + 1 < static_cast<int>(score.MeasureData.size()))
        AddNeighbourSounds(score, staff, static_cast<int16_t>(measure + 1), 1, TicksOf(barBeats), sounds);
    for (const Sound &s : sounds) {
        if (s.Bar > 0)
            continue;
        double until = s.Room;
        for (const Sound &again : sounds)
            if (again.Key == s.Key && again.Struck > s.Struck && again.Bar >= 0)
                until = std::min(until, double(again.Struck - s.Struck));
        if (*s.Duration > until)
            *s.Duration = static_cast<uint16_t>(until);
    }
}

// Beats of the bar the accompaniment fills: as long as the staves other
// than its own write it, so that a pickup or a short last bar stays as
// short as its melody; the time signature's where they are empty.
double BarToFill(const model::Score &score, int16_t staff, int16_t measure)
{
    const std::vector<double> others =
        model::PlayedMeasureBeats(score, model::UpperBound(score.ScoreData), staff);
    const double written = measure >= 0 && measure < static_cast<int16_t>(others.size())
                               ? others[static_cast<std::size_t>(measure)]
                               : 0.0;
    return written > 0.0 ? written : double(MeasureBeatLimit(score, staff, measure));
}

// Places closer than this are one.
constexpr float kSamePlace = 1e-3f;

// Where a note or rest of the staves other than the accompaniment's begins
// in a bar: its place and its beat from the bar's start as its staff's
// clock runs, which playback follows.
struct Onset
{
    float X;
    double Beat;
};

struct BarOnsets
{
    std::vector<Onset> Places; // by place, then beat
    bool HoldsNotes = false;   // a note among them, not rests alone
};

// The onsets of every measure, by measure, in one walk over the list.
std::vector<BarOnsets> OnsetsOfBars(const model::Score &score, int16_t staff)
{
    std::vector<BarOnsets> bars(score.MeasureData.size());
    std::map<std::pair<int16_t, int16_t>, double> clocks; // by measure and staff
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Measure < 0 || static_cast<std::size_t>(e.Measure) >= bars.size() ||
            e.Kind != model::kKindNote || e.Staff < 1 || e.Staff == staff ||
            static_cast<std::size_t>(e.Staff) >= score.StaffData.size())
            continue;
        const model::ScoreNote *n = model::NoteOf(score, e);
        if (!n || !model::MovesStaffClock(*n))
            continue;
        BarOnsets &bar = bars[static_cast<std::size_t>(e.Measure)];
        double &clock = clocks[{e.Measure, e.Staff}];
        bar.Places.push_back({e.X, clock});
        bar.HoldsNotes = bar.HoldsNotes || model::IsNoteCode(n->Code);
        clock += model::StaffClockBeats(
            *n, model::WholeMeasureBeats(score.StaffData[static_cast<std::size_t>(e.Staff)]));
    }
    for (BarOnsets &bar : bars)
        std::sort(bar.Places.begin(), bar.Places.end(), [](const Onset &a, const Onset &b) {
            return a.X < b.X || (a.X == b.X && a.Beat < b.Beat);
        });
    return bars;
}

// The columns a beat takes in a bar, from its first onset to its last; none
// where they all begin on one beat.
std::optional<double> ColumnsPerBeat(const BarOnsets &bar)
{
    const Onset *first = nullptr;
    const Onset *last = nullptr;
    for (const Onset &p : bar.Places) {
        if (!first || p.Beat < first->Beat)
            first = &p;
        if (!last || p.Beat > last->Beat)
            last = &p;
    }
    if (!first || last->Beat - first->Beat < kBeatSlack || last->X <= first->X + kSamePlace)
        return std::nullopt;
    return double(last->X - first->X) / (last->Beat - first->Beat);
}

// How wide a reader takes a beat of a bar: as its notes space them; in a bar
// whose notes all begin on one beat (held through the bar), as the score's
// bars space them (the middle of their spacings); none where no bar shows
// it.
std::optional<double> BeatWidth(const std::vector<BarOnsets> &bars, int16_t measure)
{
    if (measure >= 0 && static_cast<std::size_t>(measure) < bars.size())
        if (const std::optional<double> own = ColumnsPerBeat(bars[static_cast<std::size_t>(measure)]))
            return own;
    std::vector<double> widths;
    for (const BarOnsets &bar : bars)
        if (const std::optional<double> w = ColumnsPerBeat(bar))
            widths.push_back(*w);
    if (widths.empty())
        return std::nullopt;
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    return *middle;
}

// The first half beat of the bar after `beat`.
double NextHalfBeat(double beat)
{
    return (std::floor(beat * 2.0 + kBeatSlack) + 1.0) / 2.0;
}

// The beat a symbol at x stands over. The onset at or left of it (the bar's
// start where there is none) and the next one right of it bound the time it
// lies in: a note held under it. Right of the bar's last onset the bar's end
// bounds it, where beats of `beatWidth` columns from that onset put it (the
// bar's drawn end, `width`, where no width is known): the accompaniment
// widens the bar it writes, and a chord must not move when it is made again.
// Within that time the symbol stands at the beat its place gives in
// proportion, taken to the nearest half beat of the bar or, nearer, to
// either onset's own beat, the earlier of two as near: a symbol a little
// right of a note's head reads as over that note. A chord never starts at
// the bar's end.
double BeatUnder(const std::vector<Onset> &places, float x, std::optional<double> beatWidth, float width,
                 double barEnd)
{
    Onset left{0.0f, 0.0};
    std::optional<Onset> right;
    for (const Onset &p : places) {
        if (p.X > x + kSamePlace) {
            right = p;
            break;
        }
        if (p.X > left.X + kSamePlace)
            left = p;
    }
    const float endX = beatWidth ? static_cast<float>(left.X + (barEnd - left.Beat) * *beatWidth) : width;
    const Onset end = right.value_or(Onset{endX, barEnd});
    if (end.Beat <= left.Beat + kBeatSlack || end.X <= left.X + kSamePlace)
        return left.Beat;
    const double along = std::clamp(double(x - left.X) / double(end.X - left.X), 0.0, 1.0);
    const double beat = left.Beat + along * (end.Beat - left.Beat);
    double best = left.Beat;
    const auto consider = [&](double candidate) {
        if (std::abs(candidate - beat) < std::abs(best - beat) - kBeatSlack)
            best = candidate;
    };
    for (double half = NextHalfBeat(left.Beat); half < end.Beat - kBeatSlack; half += 0.5)
        consider(half);
    if (right)
        consider(right->Beat);
    return best;
}

// The beat the chord dialog gave a chord symbol to start on, from its bar's
// start (the dialog counts from beat 1).
double DialogStartBeat(const model::ScoreSymbol &symbol)
{
    return std::max(0.0, double(model::ChordStartOf(symbol)) - 1.0);
}

// A chord symbol of the measure being made and the beat it sounds from.
struct ChordAt
{
    model::ScoreSymbol *Symbol;
    float X;
    double Start;
};

// The chord symbols of `measure` not yet made in this run, in the order they
// sound, each with the beat it sounds from: the beat a reader sees it over
// (BeatUnder the notes and rests of the other staves); in a bar where those
// hold no note, the chord dialog's start, unless that lies past the bar or
// would silence the symbol before it. A symbol right of another starts a
// half beat after it at least, so that each sounds; of two at one place the
// later in the list sounds.
std::vector<ChordAt> ChordsToMake(model::Score &score, int16_t staff, int16_t measure, double barEnd)
{
    std::vector<ChordAt> chords;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        model::ScoreSymbol *chord = e.Measure == measure ? ChordSymbolOf(score, e) : nullptr;
        if (!chord || chord->AccompDone == 1)
            continue;
        chord->AccompDone = 1;
        chords.push_back({chord, e.X, 0.0});
    }
    std::stable_sort(chords.begin(), chords.end(),
                     [](const ChordAt &a, const ChordAt &b) { return a.X < b.X; });
    const std::vector<BarOnsets> bars = OnsetsOfBars(score, staff);
    static const BarOnsets kNone;
    const BarOnsets &onsets = measure >= 0 && static_cast<std::size_t>(measure) < bars.size()
                                  ? bars[static_cast<std::size_t>(measure)]
                                  : kNone;
    const std::optional<double> beatWidth = BeatWidth(bars, measure);
    const float width = measure >= 0 && measure < static_cast<int16_t>(score.MeasureData.size())
                            ? score.MeasureData[static_cast<std::size_t>(measure)].Width
                            : 0.0f;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        ChordAt &chord = chords[c];
        const bool apart = c > 0 && chord.X > chords[c - 1].X + kSamePlace;
        const double before = c > 0 ? chords[c - 1].Start : 0.0;
        double start = onsets.HoldsNotes ? -1.0 : DialogStartBeat(*chord.Symbol);
        if (onsets.HoldsNotes || start >= barEnd - kBeatSlack || (apart && start <= before + kBeatSlack))
            start = BeatUnder(onsets.Places, chord.X, beatWidth, width, barEnd);
        if (apart)
            start = std::max(start, NextHalfBeat(before));
        else if (c > 0)
            start = std::max(start, before);
        chord.Start = start;
    }
    return chords;
}

} // namespace

int16_t FindAccompStaff(const model::Score &score)
{
    for (int16_t s = 1; s <= score.StaffDataCount && s < static_cast<int16_t>(score.StaffData.size()); ++s)
        if (score.StaffData[static_cast<std::size_t>(s)].AccompFlag == 1)
            return s;
    return 0;
}

int16_t TakeAccompStaff(model::Score &score, const std::function<void()> &addStaff)
{
    if (const int16_t found = FindAccompStaff(score))
        return found;
    const int16_t before = score.StaffDataCount;
    if (addStaff)
        addStaff();
    const int16_t last = score.StaffDataCount;
    if (last == before || last <= 0 || last >= static_cast<int16_t>(score.StaffData.size()))
        return 0;
    score.StaffData[static_cast<std::size_t>(last)].AccompFlag = 1;
    return last;
}

std::vector<int16_t> ChordMeasures(const model::Score &score)
{
    std::vector<int16_t> measures;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (ChordSymbolOf(score, score.ScoreData[i]))
            measures.push_back(score.ScoreData[i].Measure);
    std::sort(measures.begin(), measures.end());
    measures.erase(std::unique(measures.begin(), measures.end()), measures.end());
    return measures;
}

float MeasureBeatLimit(const model::Score &score, int16_t staff, int16_t measure)
{
    int num = score.FileInfo.TimeNumerator;
    int den = score.FileInfo.TimeDenominator;
    if (const model::StaffMeasureState *cell = score.StaffMeasureData.Cell(staff, measure);
        cell && cell->TimeNumerator > 0 && cell->TimeDenominator > 0) {
        num = cell->TimeNumerator;
        den = cell->TimeDenominator;
    }
    if (num <= 0 || den <= 0)
        return 4.0f;
    return static_cast<float>(num) * 4.0f / static_cast<float>(den);
}

AccompResult GenerateAccompaniment(model::Score &score, model::ScoreView &view, int16_t measure,
                                   int16_t staff, const AccompOptions &options, const AccompHooks &hooks)
{
    AccompResult result;
    if (staff <= 0 || staff >= static_cast<int16_t>(score.StaffData.size()))
        return result;
    const model::ScoreStaff staffRec = score.StaffData[static_cast<std::size_t>(staff)];
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (model::ScoreSymbol *s = ChordSymbolOf(score, score.ScoreData[i]))
            s->AccompDone = 0;

    // A run makes the measure's accompaniment anew rather than a second copy over the first.
    if (HoldsChord(score, measure))
        result.NotesRemoved = RemoveGenerated(score, staff, measure);

    view.NewNoteOrigin = kChordSource;
    const model::StaffMeasureState *cell = score.GridCell(staff, measure);
    const int keySignature = cell ? cell->KeySignature : 0;
    // How the notes already there are drawn, which the new ones' accidentals must not change.
    const DrawnAlterations before = DrawnAlterationsOf(score, staff, measure);
    std::set<int32_t> written;
    const double barEnd = BarToFill(score, staff, measure);
    const float spacing = static_cast<float>(options.Spacing) * 0.5f;
    // The first step at the measure's first beat: a quarter column in, after
    // the room its notes keep where they were stored moved past a key
    // change's header.
    const float firstX = 0.25f + static_cast<float>(layout::StoredHeaderRoom(score, measure));
    float x = firstX;
    int32_t lastNote = 0;
    int16_t lastMeasure = 0;
    int currentGroup = 0, nextGroup = 0;
    int groupNotes = 0; // of the open group placed so far: the selection
    std::vector<PlacedStep> steps;
    double filled = 0.0; // beats of the bar the notes and rests written so far take

    // Groups the open group's notes. What a cut leaves of a group is beamed
    // as a group of its own when two or more notes remain, a plain one since
    // a triplet needs all three; one note alone keeps its flag.
    auto closeGroup = [&](bool complete) {
        const bool group = complete || groupNotes >= 2;
        if (group && hooks.GroupSelected)
            hooks.GroupSelected(complete && currentGroup >= kTripletGroupBase);
        // The grouping works on the selection: leave nothing selected for the
        // next group, nor after the run.
        for (model::ScoreElement &e : score.ScoreData)
            if (e.Kind == 1 && e.Staff == staff && e.Measure == measure)
                e.Mark = model::kMarkNone;
        currentGroup = nextGroup = 0;
        groupNotes = 0;
        if (group)
            ++result.GroupsClosed;
    };

    // Appends a generated element at x and keeps the list in order.
    auto appendAt = [&](int32_t note, uint8_t mark) {
        model::ScoreElement e;
        e.Kind = 1;
        e.Staff = staff;
        e.Channel = staffRec.Channel;
        e.Measure = measure;
        e.X = x;
        e.NoteIndex = note;
        e.Mark = mark;
        score.ScoreData.push_back(e);
        model::PlaceElementInOrder(score, static_cast<int32_t>(score.ScoreData.size() - 1));
        x += spacing;
    };

    // Rests of plain values, longest first, for the beats before a chord
    // that stands after the bar's start or after where the chord before
    // ends; the beats they take (what is left below a 32nd is not written).
    auto writeRests = [&](double beats) {
        view.NewNoteAccent = view.NewNoteStaccato = view.NewNoteTenuto = 0;
        double taken = 0.0;
        for (int16_t code = model::SymRestHalf; code <= model::SymRest32nd; ++code) {
            const StepValue v = ValueOf(code - model::SymRestHalf + model::SymNoteHalf, 0, false);
            while (taken + v.Beats <= beats + kBeatSlack) {
                const int32_t rest = model::AddNoteData(score, view, code, x, kRestStep, 0, staffRec.Velocity,
                                                        v.Ticks, 0, 0, 0, 0, staffRec.Program);
                if (rest <= 0)
                    return taken; // the note array is full
                appendAt(rest, model::kMarkNone);
                taken += v.Beats;
            }
        }
        return taken;
    };

    // The measure's chords, each from the beat it stands over, in the order
    // they sound.
    const std::vector<ChordAt> chords = ChordsToMake(score, staff, measure, barEnd);
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const model::ScoreSymbol *chord = chords[c].Symbol;
        lastMeasure = measure;
        // The chord sounds from its beat to the next chord's or the bar's
        // end, and no further than its own beats; its first step at least,
        // shortened where the next chord comes sooner.
        const double chordEnd = c + 1 < chords.size() ? std::min(chords[c + 1].Start, barEnd) : barEnd;
        if (chordEnd - std::max(filled, chords[c].Start) <
            ValueOf(model::SymNote32nd, 0, false).Beats - kBeatSlack)
            continue; // no room for a note of its own
        if (chords[c].Start > filled + kBeatSlack)
            filled += writeRests(chords[c].Start - filled);
        const double chordStart = filled;
        const auto chordRoom = static_cast<float>(chordEnd - chordStart);
        const float chordLimit = model::ChordBeatsOf(*chord);
        const int pattern = options.PatternOverride != -1 ? options.PatternOverride : chord->ChordPattern;
        const AccompPattern pat = MakeAccompaniment(chord->ChordType, pattern);
        float beats = 0.0f;
        bool tripletFits = false; // of the triplet group the step belongs to
        for (int k = 0; k < pat.StepCount; ++k) {
            const AccompStep &step = pat.Steps[static_cast<std::size_t>(k)];
            const bool inTriplet = step.BeatGroup >= kTripletGroupBase;
            if (inTriplet &&
                (k == 0 || pat.Steps[static_cast<std::size_t>(k - 1)].BeatGroup != step.BeatGroup))
                tripletFits = TripletGroupFits(pat, k, beats, chordRoom, chordLimit);
            WrittenValue value{static_cast<int16_t>(step.NoteCode), step.Flag,
                               ValueOf(step.NoteCode, step.Flag, inTriplet && tripletFits)};
            const float stepStart = beats;
            if (beats + value.Value.Beats > chordRoom + kBeatSlack) {
                if (k > 0)
                    break;
                const std::optional<WrittenValue> shorter = LongestNoteWithin(chordRoom);
                if (!shorter)
                    break;
                value = *shorter;
            } else if (k > 0 && beats + value.Value.Beats > chordLimit + kBeatSlack) {
                break;
            }
            beats += value.Value.Beats;
            const SpelledPitch pitch = SpellChordTone(step.Pitches[0], chord->ChordType, keySignature);
            uint16_t duration = value.Value.Ticks;
            if (step.NoteCode >= 22 && step.Lengths[0] > 0.0f)
                duration = static_cast<uint16_t>(model::RoundHalfEven(step.Lengths[0] * 120.0));
            SetArticulation(view, step);
            uint8_t stem = 0, dots = value.Dots;
            const int32_t note = model::AddNoteData(
                score, view, value.Code, x,
                static_cast<float>(StepOnStaff(score, staff, measure, x, pitch.Natural)), pitch.Natural,
                staffRec.Velocity, duration, step.StrumOffsets[0], stem, dots, 0, staffRec.Program);
            if (note <= 0)
                break; // the note array is full
            written.insert(note);
            model::ScoreNote &rec = score.NoteData[static_cast<std::size_t>(note)];
            rec.Alter = pitch.Alter;
            for (int j = 1; j < step.NoteCount && j <= model::kChordSlots; ++j) {
                const auto slot = static_cast<std::size_t>(j - 1);
                const SpelledPitch tone =
                    SpellChordTone(step.Pitches[static_cast<std::size_t>(j)], chord->ChordType, keySignature);
                rec.ChordY[slot] = StepOnStaff(score, staff, measure, x, tone.Natural);
                rec.ChordNote[slot] = {tone.Natural, staffRec.Velocity, value.Value.Ticks,
                                       step.StrumOffsets[static_cast<std::size_t>(j)], tone.Alter};
            }
            uint8_t mark = model::kMarkNone;
            if (step.BeatGroup != 0) {
                mark = model::kMarkSelected;
                ++groupNotes;
                currentGroup = step.BeatGroup;
                nextGroup = k + 1 < pat.StepCount ? pat.Steps[static_cast<std::size_t>(k + 1)].BeatGroup : 30;
            }
            appendAt(note, mark);
            ++result.NotesPlaced;
            lastNote = note;
            steps.push_back({note, chordStart + double(stepStart), chordEnd});
            filled = chordStart + double(beats);
            if ((step.BeatGroup != 0 && currentGroup != nextGroup) ||
                (step.BeatGroup == 0 && currentGroup != 0))
                closeGroup(true);
        }
        // A chord placed whole has closed its last group; a cut one may have
        // stopped inside a group, whose notes must not join the next chord's.
        // Whole or cut, the measure's later chords follow.
        if (currentGroup != 0)
            closeGroup(false);
    }
    EndGeneratedNotes(score, staff, measure, steps);
    if (!written.empty()) {
        model::SortMeasureElements(score, measure);
        PlaceAccidentals(score, view, staff, measure, written, before);
    }
    // The last note keeps a column of room before the next bar line, whether
    // it stands past the measure's end or within a column of it; a cut
    // chord's notes need the room as much as a whole one's.
    if (lastNote > 0 && measure < static_cast<int16_t>(score.MeasureData.size())) {
        // The last note's place once the accidentals have made room.
        const float lastX = score.NoteData[static_cast<std::size_t>(lastNote)].X;
        model::ScoreMeasure &m = score.MeasureData[static_cast<std::size_t>(measure)];
        m.Width = std::max(m.Width, lastX + 1.0f);
    }
    for (int16_t m = 1; m <= lastMeasure; ++m)
        model::SortMeasureElements(score, m);
    view.NewNoteStaccato = view.NewNoteTenuto = view.NewNoteAccent = 0;
    view.NewNoteOrigin = 0;
    return result;
}

} // namespace tavrino::staves
