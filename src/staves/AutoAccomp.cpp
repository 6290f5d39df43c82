#include "staves/AutoAccomp.h"

#include "layout/MeasureStart.h"
#include "model/AccidentalSigns.h"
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

// A value the walk writes: its symbol code, dots, beats and ticks, and
// whether it is a triplet member's.
struct WrittenValue
{
    int16_t Code;
    uint8_t Dots;
    StepValue Value;
    bool Triplet = false;
};

// Whether rests of plain and triplet values add up to `ticks` exactly
// (15 a 32nd, 20 a triplet sixteenth).
bool RestsAddUpTo(int32_t ticks)
{
    for (int32_t inTriplets = 0; inTriplets <= ticks; inTriplets += 20)
        if ((ticks - inTriplets) % 15 == 0)
            return true;
    return false;
}

// The longest note value, dotted, plain or a triplet member's, that fits
// `room` beats and leaves what rests can fill: a step shortened to end
// where the next chord begins, however far that lies off the plain values
// (a chord over a triplet note). None below a 32nd.
std::optional<WrittenValue> LongestNoteWithin(float room)
{
    std::optional<WrittenValue> best;
    const int32_t roomTicks = static_cast<int32_t>(model::RoundHalfEven(double(room) * 120.0));
    const auto consider = [&](WrittenValue v) {
        if (v.Value.Beats > room + kBeatSlack ||
            !RestsAddUpTo(std::max(0, roomTicks - int32_t(v.Value.Ticks))))
            return;
        if (!best || v.Value.Beats > best->Value.Beats + kBeatSlack)
            best = v;
    };
    for (int16_t code = model::SymNoteHalf; code <= model::SymNote32nd; ++code) {
        const StepValue plain = ValueOf(code, 0, false);
        if (code != model::SymNote32nd) { // no whole number of ticks dotted, no triplet value
            consider({code, 1, ValueOf(code, 1, false)});
            consider(
                {code, 0, {plain.Beats * 2.0f / 3.0f, static_cast<uint16_t>(plain.Ticks * 2 / 3)}, true});
        }
        consider({code, 0, plain});
    }
    return best;
}

// Makes note record n a triplet member standing alone, a group of its own
// (a cut step or a rest written in a triplet's value): the page draws its
// bracket over it alone, and playback counts two thirds of its value.
void MakeLoneTriplet(model::ScoreNote &n, int32_t &nextId)
{
    n.TupletFlag = kTripletMember;
    n.TupletId = nextId;
    nextId = nextId < std::numeric_limits<int32_t>::max() ? nextId + 1 : nextId;
    n.TupletMin = n.TupletMax = static_cast<int16_t>(std::lround(n.Y));
    for (std::size_t k = 0; k < n.ChordY.size() && n.ChordY[k] != model::kChordSlotEmpty; ++k) {
        n.TupletMin = std::min(n.TupletMin, n.ChordY[k]);
        n.TupletMax = std::max(n.TupletMax, n.ChordY[k]);
    }
    n.TupletBracket = 1;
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

// The time signature the staff's cell of the measure gives, else the
// score's; 4/4 where neither is a time.
std::pair<int, int> TimeOfBar(const model::Score &score, int16_t staff, int16_t measure)
{
    int num = score.FileInfo.TimeNumerator;
    int den = score.FileInfo.TimeDenominator;
    if (const model::StaffMeasureState *cell = score.StaffMeasureData.Cell(staff, measure);
        cell && cell->TimeNumerator > 0 && cell->TimeDenominator > 0) {
        num = cell->TimeNumerator;
        den = cell->TimeDenominator;
    }
    if (num <= 0 || den <= 0)
        return {4, 4};
    return {num, den};
}

// The beat a reader counts in the time, in quarter beats: a dotted one in
// 6/8, 9/8 and 12/8 (and their sixteenth forms), the denominator's note
// otherwise (a half in 2/2).
double CountedBeat(std::pair<int, int> time)
{
    const double note = 4.0 / double(time.second);
    const bool compound = time.second >= 8 && time.first > 3 && time.first % 3 == 0;
    return compound ? note * 3.0 : note;
}

// The last clef element of a staff in the bars before one (measure 0
// passed over, the later in list order winning), as model::ClefInForce
// reads them; carried from bar to bar when the bars come in order, so that
// reading every bar of a score walks it once.
class ClefsBefore
{
public:
    explicit ClefsBefore(int16_t staff) : staff_(staff) {}

    std::optional<int16_t> At(const model::Score &score, int16_t measure)
    {
        if (measure - 1 < through_) {
            through_ = 0;
            clef_.reset();
        }
        for (int16_t m = static_cast<int16_t>(through_ + 1); m < measure; ++m) {
            const model::ElementRun run = model::MeasureRun(score, m);
            for (int32_t i = run.First; i < run.End; ++i) {
                const model::ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
                if (e.Staff != staff_ || e.Kind != model::kKindNote)
                    continue;
                if (const model::ScoreNote *n = model::NoteOf(score, e))
                    if (const std::optional<int16_t> clef = model::ClefOfSymbolCode(n->Code))
                        clef_ = clef;
            }
        }
        through_ = std::max<int>(through_, measure - 1);
        return clef_;
    }

private:
    int16_t staff_;
    int through_ = 0; // the bars read: 1..through_
    std::optional<int16_t> clef_;
};

// The clefs the staff is read in over one bar: the clef in force before it
// (ClefsBefore), else the bar's attribute clef, replaced from each clef
// element of the bar on, as model::ClefInForce reads them.
class BarClefs
{
public:
    BarClefs(const model::Score &score, int16_t staff, int16_t measure, model::ElementRun run,
             std::optional<int16_t> before)
        : octaveShift_(score.StaffData[static_cast<std::size_t>(staff)].OctaveShift), before_(before)
    {
        if (!before_)
            if (const model::StaffMeasureState *cell = score.GridCell(staff, measure))
                before_ = model::AttributeClef(*cell);
        std::vector<int32_t> order;
        model::PageOrderOfRun(score, run, order);
        for (const int32_t i : order) {
            const model::ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
            if (e.Staff != staff || e.Kind != model::kKindNote)
                continue;
            if (const model::ScoreNote *n = model::NoteOf(score, e))
                if (const std::optional<int16_t> clef = model::ClefOfSymbolCode(n->Code))
                    inBar_.emplace_back(e.X, *clef);
        }
    }

    // The step at which the staff writes a note of pitch `key` at x: where
    // the clef in force there and the staff's octave shift put it, as a
    // click there reads it and as the editor places its notes after a clef
    // or an arrow move (model::StepOfKey). A staff without a known clef is
    // read as treble; a pitch its clef has no step for stands on step 0.
    int16_t StepAt(float x, int key) const
    {
        std::optional<int16_t> clef = before_;
        for (const auto &[at, value] : inBar_)
            if (at <= x)
                clef = value;
        if (!clef || !model::ClefStaffIndexBase(*clef))
            clef = model::ClefOfSymbolCode(model::SymClefTreble);
        return model::StepOfKey(*clef, octaveShift_, key).value_or(0);
    }

private:
    int octaveShift_;
    std::optional<int16_t> before_;
    std::vector<std::pair<float, int16_t>> inBar_;
};

bool HoldsChord(const model::Score &score, model::ElementRun run)
{
    for (int32_t i = run.First; i < run.End; ++i)
        if (ChordSymbolOf(score, score.ScoreData[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

// Whether the element is a note, rest or accidental an earlier run made on
// (staff, measure).
bool Generated(const model::Score &score, const model::ScoreElement &e, int16_t staff, int16_t measure)
{
    if (e.Kind != model::kKindNote || e.Staff != staff || e.Measure != measure)
        return false;
    const model::ScoreNote *note = model::NoteOf(score, e);
    return note && note->Origin == kChordSource;
}

// Removes the notes and accidentals an earlier run generated on staff in
// the bars `made` marks, in one pass (the deletion renumbers every record).
// The deletion works on the selection, so every other element's selection
// is put aside and given back. Returns the number removed.
int RemoveGeneratedIn(model::Score &score, int16_t staff, const std::vector<bool> &made)
{
    const auto madeHere = [&](const model::ScoreElement &e) {
        const auto m = static_cast<std::size_t>(e.Measure);
        return e.Measure >= 0 && m < made.size() && made[m] && Generated(score, e, staff, e.Measure);
    };
    if (std::none_of(score.ScoreData.begin() + (score.ScoreData.empty() ? 0 : 1), score.ScoreData.end(),
                     madeHere))
        return 0;
    std::vector<uint8_t> keptMarks;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        model::ScoreElement &e = score.ScoreData[i];
        if (madeHere(e)) {
            e.Mark = model::kMarkSelected;
        } else {
            keptMarks.push_back(e.Mark);
            e.Mark = model::kMarkNone;
        }
    }
    const int removed = model::DeleteSelectedElements(score);
    // The elements that stay keep their order.
    for (std::size_t i = 1; i < score.ScoreData.size() && i - 1 < keptMarks.size(); ++i)
        score.ScoreData[i].Mark = keptMarks[i - 1];
    return removed;
}

// RemoveGeneratedIn of one measure; with countOnly, removes nothing and
// returns 1 where there is any.
int RemoveGenerated(model::Score &score, int16_t staff, int16_t measure, bool countOnly = false)
{
    const model::ElementRun run = model::MeasureRun(score, measure);
    bool any = false;
    for (int32_t i = run.First; i < run.End && !any; ++i)
        any = Generated(score, score.ScoreData[static_cast<std::size_t>(i)], staff, measure);
    if (!any || countOnly)
        return any ? 1 : 0;
    std::vector<bool> made(static_cast<std::size_t>(measure) + 1, false);
    made[static_cast<std::size_t>(measure)] = true;
    return RemoveGeneratedIn(score, staff, made);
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
// follow one another from the bar's start, as the page reads them.
void AddNeighbourSounds(model::Score &score, int16_t staff, int16_t measure, int bar, int32_t shift,
                        std::vector<Sound> &sounds)
{
    std::vector<int32_t> order;
    model::PageOrderOfRun(score, model::MeasureRun(score, measure), order);
    double at = 0.0;
    for (const int32_t i : order) {
        const model::ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        if (!Generated(score, e, staff, measure))
            continue;
        model::ScoreNote *n = model::NoteOf(score, e);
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
    const auto playedBeats = [&score](int m) {
        return m >= 1 && m < static_cast<int>(score.MeasureData.size())
                   ? model::PlayedBeatsOfMeasure(score, static_cast<int16_t>(m))
                   : 0.0;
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
    const double written = measure >= 1 && measure < static_cast<int16_t>(score.MeasureData.size())
                               ? model::PlayedBeatsOfMeasure(score, measure, staff)
                               : 0.0;
    return written > 0.0 ? written : double(MeasureBeatLimit(score, staff, measure));
}

// Places closer than this are one.
constexpr float kSamePlace = 1e-3f;

// Where a note or rest of the staves other than the accompaniment's begins
// in a bar: its place, the place its grace notes and accidentals begin
// (they belong to its onset: a symbol over them is over the note), and its
// beat from the bar's start as its staff's clock runs, which playback
// follows.
struct Onset
{
    float X;
    float Lead;
    double Beat;
};

// How a reader takes the time of one bar from the page.
struct BarReading
{
    std::vector<Onset> Places; // by place, then beat
    bool HoldsNotes = false;   // a note among them, not rests alone
    // Where the bar ends, as the page shows it apart from the room the
    // accompaniment's own notes made.
    float EndX = 0.0f;
    // Columns a beat takes: between the bar's onsets (none where they all
    // begin on one beat, a bar held by one note), and over the whole bar as
    // drawn, from its first onset to its end.
    std::optional<double> OnsetSpacing;
    std::optional<double> DrawnSpacing;
};

// The columns a beat takes in a bar, from its first onset to its last; none
// where they all begin on one beat.
std::optional<double> ColumnsPerBeat(const std::vector<Onset> &places)
{
    const Onset *first = nullptr;
    const Onset *last = nullptr;
    for (const Onset &p : places) {
        if (!first || p.Beat < first->Beat)
            first = &p;
        if (!last || p.Beat > last->Beat)
            last = &p;
    }
    if (!first || last->Beat - first->Beat < kBeatSlack || last->X <= first->X + kSamePlace)
        return std::nullopt;
    return double(last->X - first->X) / (last->Beat - first->Beat);
}

// Where the bar ends as the page shows it: its width, unless the width is
// the room the accompaniment's last note took (its place and a column),
// which a run gives the bar it makes; then the width its other content
// needs, a new bar's four columns at least (after the room a key change's
// header keeps). So a bar read again after the accompaniment widened it
// gives the same beats.
float BarEndPlace(const model::Score &score, model::ElementRun run, int16_t staff, int16_t measure)
{
    constexpr float kNewBarColumns = 4.0f;
    const float width = score.MeasureData[static_cast<std::size_t>(measure)].Width;
    std::optional<float> lastGenerated;
    float reach = kNewBarColumns + static_cast<float>(layout::StoredHeaderRoom(score, measure));
    for (int32_t i = run.First; i < run.End; ++i) {
        const model::ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        if (Generated(score, e, staff, measure)) {
            lastGenerated = std::max(lastGenerated.value_or(e.X), e.X);
        } else if (const model::ScoreNote *n = model::NoteOf(score, e)) {
            reach = std::max(reach, n->X + 1.0f);
        } else if (const model::ScoreSymbol *s = model::SymbolOf(score, e)) {
            reach = std::max(reach, s->X + 1.0f);
        }
    }
    if (!lastGenerated || std::abs(width - (*lastGenerated + 1.0f)) > kSamePlace)
        return width;
    return std::min(width, reach);
}

// Whether a note record leads in to the next note of its staff: a grace
// note or rest, or an accidental.
bool LeadsIn(const model::ScoreNote &n)
{
    return model::IsGraceNoteCode(n.Code) || model::IsGraceRestCode(n.Code) ||
           model::AlterationOfSign(n.Code).has_value();
}

// The bar of the staves other than the accompaniment's `staff` as a reader
// takes it: their onsets as the page reads each staff, one walk over the
// bar's run, and its end at endX (BarEndPlace).
BarReading ReadBar(const model::Score &score, int16_t staff, model::ElementRun run, float endX, double barEnd)
{
    BarReading bar;
    std::vector<int32_t> order;
    model::PageOrderOfRun(score, run, order);
    std::vector<double> clocks(score.StaffData.size(), 0.0);
    std::vector<float> leads(score.StaffData.size(), std::numeric_limits<float>::infinity());
    for (const int32_t i : order) {
        const model::ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        if (e.Kind != model::kKindNote || e.Staff < 1 || e.Staff == staff ||
            static_cast<std::size_t>(e.Staff) >= score.StaffData.size())
            continue;
        const model::ScoreNote *n = model::NoteOf(score, e);
        if (!n)
            continue;
        float &lead = leads[static_cast<std::size_t>(e.Staff)];
        if (LeadsIn(*n)) {
            lead = std::min(lead, e.X);
            continue;
        }
        if (!model::MovesStaffClock(*n))
            continue;
        double &clock = clocks[static_cast<std::size_t>(e.Staff)];
        bar.Places.push_back({e.X, std::min(lead, e.X), clock});
        lead = std::numeric_limits<float>::infinity();
        bar.HoldsNotes = bar.HoldsNotes || model::IsNoteCode(n->Code);
        clock += model::StaffClockBeats(
            *n, model::WholeMeasureBeats(score.StaffData[static_cast<std::size_t>(e.Staff)]));
    }
    std::sort(bar.Places.begin(), bar.Places.end(),
              [](const Onset &a, const Onset &b) { return a.X < b.X || (a.X == b.X && a.Beat < b.Beat); });
    bar.EndX = endX;
    bar.OnsetSpacing = ColumnsPerBeat(bar.Places);
    const Onset first = bar.Places.empty() ? Onset{0.0f, 0.0f, 0.0} : bar.Places.front();
    if (barEnd > first.Beat + kBeatSlack && bar.EndX > first.X + kSamePlace)
        bar.DrawnSpacing = double(bar.EndX - first.X) / (barEnd - first.Beat);
    return bar;
}

// The first half beat of the bar after `beat`.
double NextHalfBeat(double beat)
{
    return (std::floor(beat * 2.0 + kBeatSlack) + 1.0) / 2.0;
}

// Whether a bar's first chord symbol, at x, sounds from beat 1: a reader
// plays it there when it stands before both the bar's second onset and the
// place of its second beat (`countedBeat` quarter beats in, where the
// bar's onset spacing puts it; the bar's middle in a bar held by one note
// or without notes), however far right of the first note it was clicked.
bool OnBeatOne(const BarReading &bar, float x, double countedBeat)
{
    const Onset first = bar.Places.empty() ? Onset{0.0f, 0.0f, 0.0} : bar.Places.front();
    float second = std::numeric_limits<float>::infinity();
    for (const Onset &p : bar.Places)
        if (p.X > first.X + kSamePlace) {
            second = p.Lead;
            break;
        }
    const double beatTwo = bar.OnsetSpacing ? double(first.X) + (countedBeat - first.Beat) * *bar.OnsetSpacing
                                            : (double(first.X) + double(bar.EndX)) / 2.0;
    return x < second - kSamePlace && double(x) < beatTwo - kSamePlace;
}

// The columns a beat takes in the bar, for the room of the stretch from
// `from`: over the whole bar as drawn, or fewer where the rest of the bar
// spaces its beats more closely (between two of its onsets, or from its
// last to its end as drawn), so that a long stretch elsewhere does not
// squeeze the notes a column apart. None in a bar of that stretch alone.
std::optional<double> BarSpacingBesides(const BarReading &bar, float from, double barEnd)
{
    std::optional<double> tightest;
    const auto take = [&](const Onset &a, float x, double beat) {
        if (std::abs(a.X - from) <= kSamePlace || beat <= a.Beat + kBeatSlack || x <= a.X + kSamePlace)
            return;
        const double spacing = double(x - a.X) / (beat - a.Beat);
        tightest = std::min(tightest.value_or(spacing), spacing);
    };
    for (std::size_t i = 0; i < bar.Places.size(); ++i) {
        const Onset &a = bar.Places[i];
        if (i + 1 < bar.Places.size() && bar.Places[i + 1].X <= a.X + kSamePlace)
            continue; // the last of one place reaches the next
        if (i + 1 < bar.Places.size())
            take(a, bar.Places[i + 1].X, bar.Places[i + 1].Beat);
        else
            take(a, bar.EndX, barEnd);
    }
    if (!tightest || !bar.DrawnSpacing)
        return std::nullopt;
    return std::min(*tightest, *bar.DrawnSpacing);
}

// The onset right of a symbol at x: the first whose note (or its grace
// notes and accidental) begins right of it; none right of the bar's last.
std::optional<Onset> OnsetRightOf(const BarReading &bar, float x)
{
    for (const Onset &p : bar.Places)
        if (p.Lead > x + kSamePlace)
            return p;
    return std::nullopt;
}

// The beat a symbol at x stands over. The onset at or left of it (the bar's
// start where there is none) and the next one right of it bound the time it
// lies in: a note held under it. A symbol over a note's grace notes or
// accidental is over the note. Right of the bar's last onset the bar's end
// bounds it, where beats as wide as the bar's onsets space them put it (the
// bar's end as drawn in a bar held by one note): the accompaniment widens
// the bar it writes, and a chord must not move when it is made again.
// The symbol stands at the beat its place gives in proportion, taken to the
// nearest half beat of the bar or, nearer, to either onset's own beat, the
// earlier of two as near: a symbol a little right of a note's head reads as
// over that note, one between two quarters' heads as on the "and" the
// first is held across. A note held over a whole beat shows that beat only
// where it has room for it: half of what its beats take as the bar spaces
// them (BarSpacingBesides), at least; squeezed into less it shows no beat
// between its onsets, and the symbol sounds with the note it stands
// nearer, the next one from halfway on. A chord never starts at the bar's
// end.
double BeatUnder(const BarReading &bar, float x, double barEnd)
{
    Onset left{0.0f, 0.0f, 0.0};
    for (const Onset &p : bar.Places) {
        if (p.Lead > x + kSamePlace)
            break;
        if (p.X > left.X + kSamePlace)
            left = p;
    }
    const std::optional<Onset> right = OnsetRightOf(bar, x);
    const float endX =
        bar.OnsetSpacing ? static_cast<float>(left.X + (barEnd - left.Beat) * *bar.OnsetSpacing) : bar.EndX;
    const Onset end = right.value_or(Onset{endX, endX, barEnd});
    const float endPlace = end.Lead > left.X + kSamePlace ? end.Lead : end.X;
    if (end.Beat <= left.Beat + kBeatSlack || endPlace <= left.X + kSamePlace)
        return left.Beat;
    const bool holdsABeat = std::ceil(left.Beat + kBeatSlack) < end.Beat - kBeatSlack;
    if (const std::optional<double> spacing = BarSpacingBesides(bar, left.X, barEnd);
        holdsABeat && spacing && double(endPlace - left.X) < 0.5 * (end.Beat - left.Beat) * *spacing) {
        if (right && x >= (left.X + endPlace) / 2.0f - kSamePlace)
            return right->Beat;
        return left.Beat;
    }
    const double along = std::clamp(double(x - left.X) / double(endPlace - left.X), 0.0, 1.0);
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
    int16_t Staff;
    double Start;
};

// The first place after `beat` of the bar's grid of `step` beats.
double NextOnGrid(double beat, double step)
{
    return (std::floor(beat / step + kBeatSlack) + 1.0) * step;
}

// The last place before `beat` of the bar's grid of `step` beats.
double PreviousOnGrid(double beat, double step)
{
    return (std::ceil(beat / step - kBeatSlack) - 1.0) * step;
}

// The chord symbols of the bar's run not yet made in this run, in the order
// they sound, each with the beat it sounds from: the beat a reader sees it
// over (BeatUnder the notes and rests of the other staves; from beat 1 for
// the bar's first symbol where OnBeatOne); in a bar where those hold no
// note, the chord dialog's start, unless that lies past the bar or would
// silence the symbol before it. A symbol right of another starts after it,
// and so does the later of two at one place over one staff, which the page
// draws right of the other (of two over two staves the later in the list
// sounds): one that would start with or before the symbol before goes on
// to the next half beat, or where symbols so pushed would pass the next
// onset right of one of them, or leave it no room before the bar's end, to
// the next quarter or eighth of a beat, the longest that holds them all.
// So every symbol sounds, none later than the note after its place.
std::vector<ChordAt> ChordsToMake(model::Score &score, model::ElementRun run, const BarReading &bar,
                                  double barEnd, double countedBeat)
{
    std::vector<ChordAt> chords;
    for (int32_t i = run.First; i < run.End; ++i) {
        const model::ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        model::ScoreSymbol *chord = ChordSymbolOf(score, e);
        if (!chord || chord->AccompDone == 1)
            continue;
        chord->AccompDone = 1;
        chords.push_back({chord, e.X, e.Staff, 0.0});
    }
    std::stable_sort(chords.begin(), chords.end(),
                     [](const ChordAt &a, const ChordAt &b) { return a.X < b.X; });
    // Whether symbol c reads after the one before: right of it, or at its
    // place over the same staff, where the page draws it right of it.
    const auto apart = [&](std::size_t c) {
        return c > 0 &&
               (chords[c].X > chords[c - 1].X + kSamePlace || chords[c].Staff == chords[c - 1].Staff);
    };
    // The beat symbol c stands for, after one that starts at `before`.
    const auto ownBeat = [&](std::size_t c, double before) {
        const ChordAt &chord = chords[c];
        const double start = bar.HoldsNotes ? -1.0 : DialogStartBeat(*chord.Symbol);
        if (bar.HoldsNotes || start >= barEnd - kBeatSlack || (apart(c) && start <= before + kBeatSlack))
            return c == 0 && OnBeatOne(bar, chord.X, countedBeat) ? 0.0 : BeatUnder(bar, chord.X, barEnd);
        return start;
    };
    // The latest a symbol starts: with the note after its place, and with a
    // 32nd of the bar left to sound in.
    const double shortest = ValueOf(model::SymNote32nd, 0, false).Beats;
    const auto latest = [&](std::size_t c) {
        double at = barEnd - shortest;
        if (const std::optional<Onset> next = OnsetRightOf(bar, chords[c].X); next && bar.HoldsNotes)
            at = std::min(at, next->Beat);
        return at;
    };
    const double steps[] = {0.5, 0.25, shortest};
    std::size_t c = 0;
    while (c < chords.size()) {
        // Symbol c starts on its own beat; the ones after it that would
        // start with or before the one before are pushed on together.
        std::size_t end = c;
        bool fits = false;
        for (const double step : steps) {
            fits = true;
            double before = c > 0 ? chords[c - 1].Start : 0.0;
            for (end = c; end < chords.size(); ++end) {
                double start = ownBeat(end, before);
                const bool pushed = apart(end) && start <= before + kBeatSlack;
                if (end > c && apart(end) && !pushed)
                    break;
                if (pushed)
                    start = NextOnGrid(before, step);
                else if (end > 0)
                    start = std::max(start, before);
                chords[end].Start = start;
                fits = fits && start <= latest(end) + kBeatSlack;
                before = start;
            }
            if (fits)
                break;
        }
        // Symbols that stand before a note their pushed starts would pass
        // (or crowd the bar's end) go back from the latest each may start,
        // by the longest step that keeps the first after the symbol before.
        if (!fits) {
            std::vector<double> pushed;
            for (std::size_t k = c; k < end; ++k)
                pushed.push_back(chords[k].Start);
            for (const double step : steps) {
                for (std::size_t k = end; k-- > c;) {
                    double at = std::min(pushed[k - c], latest(k));
                    if (k + 1 < end)
                        at = std::min(at, apart(k + 1) ? PreviousOnGrid(chords[k + 1].Start, step)
                                                       : chords[k + 1].Start);
                    chords[k].Start = std::max(0.0, at);
                }
                if (c == 0 || chords[c].Start > chords[c - 1].Start + kBeatSlack)
                    break;
            }
        }
        c = end;
    }
    return chords;
}

// A rest the walk writes: its code, and whether it is a triplet member.
struct RestValue
{
    int16_t Code;
    bool Triplet;
};

// The rests that fill `ticks` (120 a quarter), longest first: plain values
// for the whole beats and all else they can write, and triplet values for
// what they cannot (the gap before a chord over a triplet note), the
// fewest rests that add up exactly; what is left below a 32nd is not
// written.
std::vector<RestValue> RestsFilling(int32_t ticks)
{
    const auto plain = [](int32_t t, std::vector<RestValue> &out) {
        for (int16_t code = model::SymRestHalf; code <= model::SymRest32nd; ++code) {
            const uint16_t v = ValueOf(code - model::SymRestHalf + model::SymNoteHalf, 0, false).Ticks;
            for (; t >= v; t -= v)
                out.push_back({code, false});
        }
    };
    const auto triplet = [](int32_t t, std::vector<RestValue> &out) {
        for (int16_t code = model::SymRestHalf; code <= model::SymRest16th; ++code) {
            const int32_t v = ValueOf(code - model::SymRestHalf + model::SymNoteHalf, 0, false).Ticks * 2 / 3;
            for (; t >= v; t -= v)
                out.push_back({code, true});
        }
    };
    const int32_t beats = ticks - ticks % 120;
    const int32_t rest = ticks % 120;
    std::vector<RestValue> best;
    bool found = false;
    for (int32_t inTriplets = 0; inTriplets <= rest; inTriplets += 20) {
        if ((rest - inTriplets) % 15 != 0)
            continue;
        std::vector<RestValue> rests;
        plain(beats + rest - inTriplets, rests);
        triplet(inTriplets, rests);
        if (!found || rests.size() < best.size()) {
            best = std::move(rests);
            found = true;
        }
    }
    if (!found)
        plain(ticks, best);
    return best;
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
    const auto [num, den] = TimeOfBar(score, staff, measure);
    return static_cast<float>(num) * 4.0f / static_cast<float>(den);
}

namespace {

// Clears the made-in-this-run mark of every chord symbol but those of
// `except`: what a run leaves, the marks of the last bar it made.
void ClearChordsMade(model::Score &score, int16_t except)
{
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (model::ScoreSymbol *s = ChordSymbolOf(score, score.ScoreData[i]);
            s && score.ScoreData[i].Measure != except)
            s->AccompDone = 0;
}

// The bars past the one being made and the next, held outside the element
// list while bars are made one after the other: what a bar adds goes into
// the list with only the next bar after it to move. The list keeps its
// order, holding bars 1 up to a bar; the held elements follow in theirs and
// go back at the end (or when the list is wanted whole), never renumbered.
class LaterBars
{
public:
    explicit LaterBars(model::Score &score) : score_(score) {}
    LaterBars(const LaterBars &) = delete;
    LaterBars &operator=(const LaterBars &) = delete;
    ~LaterBars() { Release(); }

    // The list holds every element of the bars up to `through` and none of
    // a later bar.
    void HoldAfter(int16_t through)
    {
        auto &list = score_.ScoreData;
        if (at_ == held_.size()) {
            held_.clear();
            at_ = 0;
            const auto keep = static_cast<std::size_t>(model::MeasureRun(score_, through).End);
            if (keep < list.size()) {
                held_.assign(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
                list.resize(keep);
            }
            return;
        }
        for (; at_ < held_.size() && held_[at_].Measure <= through; ++at_)
            list.push_back(held_[at_]);
    }

    // Gives the held elements back to the list.
    void Release()
    {
        auto &list = score_.ScoreData;
        list.insert(list.end(), held_.begin() + static_cast<std::ptrdiff_t>(at_), held_.end());
        held_.clear();
        at_ = 0;
    }

    int32_t Count() const { return static_cast<int32_t>(held_.size() - at_); }

private:
    model::Score &score_;
    std::vector<model::ScoreElement> held_;
    std::size_t at_ = 0; // the first held element not given back
};

// GenerateAccompaniment of one bar, the clefs of the bars before it read by
// `clefsBefore`, with the later bars held by `later` where it is given.
AccompResult MakeBar(model::Score &score, model::ScoreView &view, int16_t measure, int16_t staff,
                     const AccompOptions &options, const AccompHooks &hooks, ClefsBefore &clefsBefore,
                     LaterBars *later, int32_t &nextId, const float *readEnd = nullptr)
{
    AccompResult result;
    if (staff <= 0 || staff >= static_cast<int16_t>(score.StaffData.size()) || measure < 1 ||
        measure >= static_cast<int16_t>(score.MeasureData.size()))
        return result;
    const model::ScoreStaff staffRec = score.StaffData[static_cast<std::size_t>(staff)];
    // Everything the run reads and writes is the measure's own run of the
    // list and its neighbours', so that accompanying every bar of a long
    // score takes time in proportion to it.
    model::ElementRun run = model::MeasureRun(score, measure);
    // A run makes the bar's chords, each once: the guard is the bar's to
    // clear (the other bars' are cleared once for all, ClearChordsMade).
    for (int32_t i = run.First; i < run.End; ++i)
        if (model::ScoreSymbol *s = ChordSymbolOf(score, score.ScoreData[static_cast<std::size_t>(i)]))
            s->AccompDone = 0;

    // Where the bar ends as the page shows it, read before the notes of an
    // earlier run, which may have widened it, are taken away.
    const float endX = readEnd ? *readEnd : BarEndPlace(score, run, staff, measure);
    // A run makes the measure's accompaniment anew rather than a second copy over the first.
    if (HoldsChord(score, run)) {
        // The deletion renumbers the records every element names: the list
        // is wanted whole.
        if (later && RemoveGenerated(score, staff, measure, true) > 0)
            later->Release();
        result.NotesRemoved = RemoveGenerated(score, staff, measure);
        if (result.NotesRemoved > 0)
            run = model::MeasureRun(score, measure);
    }

    view.NewNoteOrigin = kChordSource;
    const model::StaffMeasureState *cell = score.GridCell(staff, measure);
    const int keySignature = cell ? cell->KeySignature : 0;
    // How the notes already there are drawn, which the new ones' accidentals must not change.
    const DrawnAlterations before = DrawnAlterationsOf(score, staff, measure);
    const BarClefs clefs(score, staff, measure, run, clefsBefore.At(score, measure));
    std::set<int32_t> written;
    const double barEnd = BarToFill(score, staff, measure);
    const BarReading bar = ReadBar(score, staff, run, endX, barEnd);
    const float spacing = static_cast<float>(options.Spacing) * 0.5f;
    // The first step at the measure's first beat: a quarter column in, after
    // the room its notes keep where they were stored moved past a key
    // change's header.
    const float firstX = 0.25f + static_cast<float>(layout::StoredHeaderRoom(score, measure));
    float x = firstX;
    int32_t lastNote = 0;
    int currentGroup = 0, nextGroup = 0;
    int groupNotes = 0; // of the open group placed so far: the selection
    std::vector<PlacedStep> steps;
    double filled = 0.0; // beats of the bar the notes and rests written so far take
    // The new elements wait at the end of the list and go into the
    // measure's run together once the chords are made: one move of what
    // follows the measure rather than one for every note.
    const auto firstNew = static_cast<int32_t>(score.ScoreData.size());

    // Groups the open group's notes. What a cut leaves of a group is beamed
    // as a group of its own when two or more notes remain, a plain one since
    // a triplet needs all three; one note alone keeps its flag.
    auto closeGroup = [&](bool complete) {
        const bool group = complete || groupNotes >= 2;
        if (group && hooks.GroupSelected)
            hooks.GroupSelected(complete && currentGroup >= kTripletGroupBase,
                                model::ElementRun{firstNew, static_cast<int32_t>(score.ScoreData.size())},
                                nextId);
        // The grouping works on the selection: leave nothing selected for the
        // next group, nor after the run.
        for (std::size_t i = static_cast<std::size_t>(firstNew); i < score.ScoreData.size(); ++i)
            score.ScoreData[i].Mark = model::kMarkNone;
        currentGroup = nextGroup = 0;
        groupNotes = 0;
        if (group)
            ++result.GroupsClosed;
    };

    // Appends a generated element at x.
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
        x += spacing;
    };

    // Rests for the beats before a chord that stands after the bar's start
    // or after where the chord before ends (RestsFilling); the beats they
    // take.
    auto writeRests = [&](double beats) {
        view.NewNoteAccent = view.NewNoteStaccato = view.NewNoteTenuto = 0;
        double taken = 0.0;
        for (const RestValue &r : RestsFilling(TicksOf(beats))) {
            const StepValue plain = ValueOf(r.Code - model::SymRestHalf + model::SymNoteHalf, 0, false);
            const auto ticks = static_cast<uint16_t>(r.Triplet ? plain.Ticks * 2 / 3 : plain.Ticks);
            const int32_t rest = model::AddNoteData(score, view, r.Code, x, kRestStep, 0, staffRec.Velocity,
                                                    ticks, 0, 0, 0, 0, staffRec.Program);
            if (rest <= 0)
                return taken; // the note array is full
            model::ScoreNote &rec = score.NoteData[static_cast<std::size_t>(rest)];
            if (r.Triplet)
                MakeLoneTriplet(rec, nextId);
            appendAt(rest, model::kMarkNone);
            taken += model::ElementBeatValue(rec, 4.0);
        }
        return taken;
    };

    // The measure's chords, each from the beat it stands over, in the order
    // they sound.
    const std::vector<ChordAt> chords =
        ChordsToMake(score, run, bar, barEnd, CountedBeat(TimeOfBar(score, staff, measure)));
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const model::ScoreSymbol *chord = chords[c].Symbol;
        // The chord sounds from its beat to the next chord's or the bar's
        // end, and no further than its own beats; its first step at least,
        // and every step that begins before the next chord of the bar,
        // shortened where that chord comes sooner.
        const bool nextChordEnds = c + 1 < chords.size() && chords[c + 1].Start < barEnd - kBeatSlack;
        const double chordEnd = nextChordEnds ? chords[c + 1].Start : barEnd;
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
            const bool cut = beats + value.Value.Beats > chordRoom + kBeatSlack;
            if (cut) {
                // Past the bar's end, or past the chord's own beats as well,
                // the step is left out.
                if (k > 0 && !(nextChordEnds && chordRoom <= chordLimit + kBeatSlack))
                    break;
                const std::optional<WrittenValue> shorter = LongestNoteWithin(chordRoom - beats);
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
                score, view, value.Code, x, static_cast<float>(clefs.StepAt(x, pitch.Natural)), pitch.Natural,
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
                rec.ChordY[slot] = clefs.StepAt(x, tone.Natural);
                rec.ChordNote[slot] = {tone.Natural, staffRec.Velocity, value.Value.Ticks,
                                       step.StrumOffsets[static_cast<std::size_t>(j)], tone.Alter};
            }
            if (value.Triplet)
                MakeLoneTriplet(rec, nextId);
            uint8_t mark = model::kMarkNone;
            // A step cut to a triplet member's value stays out of its beam
            // group, whose grouping would count it as a plain note.
            if (step.BeatGroup != 0 && !value.Triplet) {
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
            if (cut)
                break; // the next chord begins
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
    run = model::PlaceAppendedElements(score, run, firstNew);
    EndGeneratedNotes(score, staff, measure, steps);
    if (!written.empty()) {
        model::SortElementRun(score, run);
        PlaceAccidentals(score, view, staff, measure, written, before, later ? later->Count() : 0);
    }
    // The last note keeps a column of room before the next bar line, whether
    // it stands past the measure's end or within a column of it; a cut
    // chord's notes need the room as much as a whole one's.
    if (lastNote > 0) {
        // The last note's place once the accidentals have made room.
        const float lastX = score.NoteData[static_cast<std::size_t>(lastNote)].X;
        model::ScoreMeasure &m = score.MeasureData[static_cast<std::size_t>(measure)];
        m.Width = std::max(m.Width, lastX + 1.0f);
    }
    if (!chords.empty())
        model::SortElementRun(score, model::MeasureRun(score, measure));
    view.NewNoteStaccato = view.NewNoteTenuto = view.NewNoteAccent = 0;
    view.NewNoteOrigin = 0;
    return result;
}

} // namespace

AccompResult GenerateAccompaniment(model::Score &score, model::ScoreView &view, int16_t measure,
                                   int16_t staff, const AccompOptions &options, const AccompHooks &hooks)
{
    ClefsBefore clefs(staff);
    int32_t nextId = model::NextTupletId(score);
    if (staff > 0 && staff < static_cast<int16_t>(score.StaffData.size()))
        ClearChordsMade(score, measure);
    return MakeBar(score, view, measure, staff, options, hooks, clefs, nullptr, nextId);
}

AccompResult GenerateAccompaniments(model::Score &score, model::ScoreView &view,
                                    const std::vector<int16_t> &measures, int16_t staff,
                                    const AccompOptions &options, const AccompHooks &hooks)
{
    AccompResult total;
    ClefsBefore clefs(staff);
    const bool inOrder = std::is_sorted(measures.begin(), measures.end());
    // The bars made anew lose an earlier run's notes first, all in one
    // deletion (one for each bar would take time in the square of the
    // score), each bar's end read before as MakeBar reads it. So no bar is
    // made against a neighbour's notes that are about to go, and running
    // it again, with another pattern too, gives what a first run gives.
    std::vector<float> ends(score.MeasureData.size());
    std::vector<bool> anew(score.MeasureData.size(), false);
    if (staff > 0 && staff < static_cast<int16_t>(score.StaffData.size())) {
        for (const int16_t measure : measures) {
            if (measure < 1 || measure >= static_cast<int16_t>(score.MeasureData.size()))
                continue;
            const model::ElementRun run = model::MeasureRun(score, measure);
            if (!HoldsChord(score, run))
                continue;
            ends[static_cast<std::size_t>(measure)] = BarEndPlace(score, run, staff, measure);
            anew[static_cast<std::size_t>(measure)] = true;
        }
        total.NotesRemoved = RemoveGeneratedIn(score, staff, anew);
    }
    int32_t nextId = model::NextTupletId(score);
    LaterBars later(score);
    for (const int16_t measure : measures) {
        if (inOrder && measure < std::numeric_limits<int16_t>::max())
            later.HoldAfter(static_cast<int16_t>(measure + 1));
        const bool read = measure >= 1 && measure < static_cast<int16_t>(anew.size()) &&
                          anew[static_cast<std::size_t>(measure)];
        const AccompResult made =
            MakeBar(score, view, measure, staff, options, hooks, clefs, inOrder ? &later : nullptr, nextId,
                    read ? &ends[static_cast<std::size_t>(measure)] : nullptr);
        total.NotesPlaced += made.NotesPlaced;
        total.NotesRemoved += made.NotesRemoved;
        total.GroupsClosed += made.GroupsClosed;
    }
    later.Release();
    if (!measures.empty() && staff > 0 && staff < static_cast<int16_t>(score.StaffData.size()))
        ClearChordsMade(score, measures.back());
    return total;
}

} // namespace tavrino::staves
