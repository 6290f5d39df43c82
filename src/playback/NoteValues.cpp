#include "playback/NoteValues.h"

#include "model/SymbolCodes.h"

namespace tavrino::playback {

namespace {

// Plain values of whole to 32nd by their step below the whole (0..5).
constexpr double kPlainBeats[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125};

// Index 0..5 (whole..32nd) of a note-like code of one of the four families;
// -1 for 64ths and everything else.
int ValueStep(int code)
{
    for (int base :
         {model::SymNoteWhole, model::SymRestWhole, model::SymGraceWhole, model::SymGraceRestWhole})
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

} // namespace

double WholeMeasureBeats(const model::ScoreStaff &staff)
{
    if (staff.TimeDenominator == 0)
        return 0.0;
    return double(staff.TimeNumerator) * 4.0 / double(staff.TimeDenominator);
}

double ElementBeatValue(const model::ScoreNote &note, double wholeBeats)
{
    const int step = ValueStep(note.Code);
    if (step < 0)
        return 0.0;
    // Only a whole rest stands for a whole measure; a whole note is four
    // beats in 3/2 as in 4/4.
    if (note.Code == model::SymRestWhole || note.Code == model::SymGraceRestWhole)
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

} // namespace tavrino::playback
