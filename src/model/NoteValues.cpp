#include "model/NoteValues.h"

#include "model/ElementOrder.h"
#include "model/SymbolCodes.h"

#include <algorithm>

namespace tavrino::model {

namespace {

// Plain values of whole to 32nd by their step below the whole (0..5).
constexpr double kPlainBeats[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125};

// Index 0..5 (whole..32nd) of a note-like code of one of the four families;
// -1 for 64ths and everything else.
int ValueStep(int code)
{
    for (int base : {SymNoteWhole, SymRestWhole, SymGraceWhole, SymGraceRestWhole})
        if (code >= base && code <= base + 5)
            return code - base;
    return -1;
}

double Dotted(double v, int dots)
{
    if (dots == 1)
        return v + 0.5 * v;
    if (dots == 2)
        return v + 0.75 * v;
    return v;
}

constexpr int kTripletFlag = 2;

// What moves a staff's clock: notes and rests, not grace notes.
bool IsClockCode(int code)
{
    return IsNoteCode(code) || IsRestCode(code);
}

} // namespace

double WholeMeasureBeats(const ScoreStaff &staff)
{
    if (staff.TimeDenominator == 0)
        return 0.0;
    return double(staff.TimeNumerator) * 4.0 / double(staff.TimeDenominator);
}

double ElementBeatValue(const ScoreNote &note, double wholeBeats)
{
    const int step = ValueStep(note.Code);
    if (step < 0)
        return 0.0;
    // Only a whole rest stands for a whole measure; a whole note is four
    // beats in 3/2 as in 4/4.
    if (note.Code == SymRestWhole || note.Code == SymGraceRestWhole)
        return wholeBeats;
    const double plain = kPlainBeats[step];
    if (note.TupletFlag == kTripletFlag)
        return plain * 2.0 / 3.0;
    return Dotted(plain, note.Dots);
}

float WithLengthPercent(double beats, int16_t lengthPercent)
{
    return static_cast<float>(beats + beats * lengthPercent / 100.0);
}

bool MovesStaffClock(const ScoreNote &note)
{
    return note.PlayFlag != -1 && note.SortPriority == 0 && IsClockCode(note.Code);
}

double StaffClockBeats(const ScoreNote &note, double wholeBeats)
{
    if (!MovesStaffClock(note))
        return 0.0;
    return double(WithLengthPercent(ElementBeatValue(note, wholeBeats), note.LengthPercent));
}

namespace {

// The note of an element that counts on its staff's clock in a measure
// 1..upper; null for every other element.
const ScoreNote *ClockNote(const Score &score, const ScoreElement &e, int upper, int16_t leftOut)
{
    if (e.Measure < 1 || e.Measure > upper || e.Staff < 1 || e.Staff == leftOut || e.Kind != kKindNote ||
        std::size_t(e.Staff) >= score.StaffData.size())
        return nullptr;
    const ScoreNote *n = NoteOf(score, e);
    return n && MovesStaffClock(*n) ? n : nullptr;
}

} // namespace

double PlayedBeatsOfMeasure(const Score &score, int16_t m, int16_t leftOut)
{
    const ElementRun run = MeasureRun(score, m);
    std::vector<double> staffSums(score.StaffData.size(), 0.0);
    const int upper = UpperBound(score.MeasureData);
    for (int32_t i = run.First; i < run.End; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (const ScoreNote *n = ClockNote(score, e, upper, leftOut))
            staffSums[std::size_t(e.Staff)] +=
                StaffClockBeats(*n, WholeMeasureBeats(score.StaffData[std::size_t(e.Staff)]));
    }
    return staffSums.empty() ? 0.0 : *std::max_element(staffSums.begin(), staffSums.end());
}

std::vector<double> PlayedMeasureBeats(const Score &score, int32_t elementLimit, int16_t leftOut)
{
    std::vector<double> beats(score.MeasureData.size(), 0.0);
    // The beats each staff's clock runs through in the current measure.
    std::vector<double> staffSums(score.StaffData.size(), 0.0);
    std::vector<double> whole(score.StaffData.size(), 0.0);
    for (std::size_t s = 1; s < score.StaffData.size(); ++s)
        whole[s] = WholeMeasureBeats(score.StaffData[s]);
    const int upper = UpperBound(score.MeasureData);
    const int32_t last = std::min(elementLimit, UpperBound(score.ScoreData));
    int current = 0;
    auto closeMeasure = [&] {
        double &b = beats[std::size_t(current)];
        for (double &sum : staffSums) {
            b = std::max(b, sum);
            sum = 0.0;
        }
    };
    for (int32_t i = 1; i <= last; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        const ScoreNote *n = ClockNote(score, e, upper, leftOut);
        if (!n)
            continue;
        if (e.Measure != current) {
            closeMeasure();
            current = e.Measure;
        }
        staffSums[std::size_t(e.Staff)] += StaffClockBeats(*n, whole[std::size_t(e.Staff)]);
    }
    closeMeasure();
    return beats;
}

} // namespace tavrino::model
