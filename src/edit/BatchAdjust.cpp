/*
 * Batch edits over a score's note records, together with the question texts shown before running
 * them. The edits raise accented notes' velocity; zero, stagger or randomise start timings; reset
 * one staff's velocities by beat position; and scale note lengths for staccato, tenuto or every
 * note. Each edit runs inside ChangeNotes, which copies NoteData first and reports Changed by
 * comparing afterwards. The accent and velocity edits walk ScoreData in score order and reach
 * notes through NoteOf; the timing and length edits walk NoteData directly. Both walks skip index
 * 0.
 */
#include "edit/BatchAdjust.h"

#include "edit/Tuplets.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <random>

namespace tavrino::edit {

using model::ScoreNote;

namespace {

constexpr const char *kLineBreak = "\r\n";
constexpr const char *kContinue = "계속하시겠습니까?";

// Joins the first line, the middle line and the continue prompt with CRLF.
std::string Question(const std::string &first, const std::string &middle)
{
    return first + kLineBreak + middle + kLineBreak + kContinue;
}

bool HasChordNotes(const ScoreNote &n)
{
    // A chord is detected from slot 0 alone.
    return n.ChordY[0] != model::kChordSlotEmpty;
}

// Velocity v for the note and, when it has chord notes, every chord slot.
void SetVelocity(ScoreNote &n, uint8_t v)
{
    n.Velocity = v;
    // When chord notes exist, every slot gets v, empty ones included.
    if (HasChordNotes(n))
        for (model::ChordNoteRec &c : n.ChordNote)
            c.Velocity = v;
}

uint8_t Velocity(double v)
{
    // Rounds half to even, then clamps to 0..127: 96*1.3 = 124.8 gives 125, and 110*1.3 = 143
    // gives 127.
    return uint8_t(std::clamp(model::RoundHalfEven(v), 0.0, 127.0));
}

// Runs change over the score's note records and reports whether any changed.
template <typename Change> EditResult ChangeNotes(model::Score &score, Change change)
{
    // Copies every note record for the comparison. Changed is false when an edit only rewrote
    // values with equal ones.
    const std::vector<ScoreNote> before = score.NoteData;
    change();
    EditResult result;
    result.Changed = score.NoteData != before;
    return result;
}

// Length in quarter notes of a counted element of the staff velocity reset.
float QuarterLength(int code)
{
    // Whole down to 32nd, in quarters. Note codes and rest codes map in the same order; any other
    // code counts as one quarter.
    static constexpr std::array<float, 6> quarters{4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    if (code >= model::SymNoteWhole && code <= model::SymNote32nd)
        return quarters[std::size_t(code - model::SymNoteWhole)];
    if (code >= model::SymRestWhole && code <= model::SymRest32nd)
        return quarters[std::size_t(code - model::SymRestWhole)];
    return 1.0f;
}

// Whether a counted element at `pos` quarters (not the first of its
// measure) starts on a beat.
bool OnBeat(int beats, float pos)
{
    // Even numerators have beats on whole quarters 1..10, so pos 2.0 in 4/4 is a beat. Other
    // numerators use dotted-quarter beats 1.5 to 9, so 1.5 in 6/8 is a beat.
    if (beats % 2 == 0) {
        for (int b = 1; b <= 10; ++b)
            if (pos == float(b))
                return true;
        return false;
    }
    for (float b : {1.5f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f})
        if (pos == b)
            return true;
    return false;
}

// Nominal length in ticks of the note values 20..25; 0 for other codes.
int NominalTicks(int code)
{
    // 120 ticks per quarter: whole 480 down to 32nd 15.
    static constexpr std::array<int, 6> ticks{480, 240, 120, 60, 30, 15};
    if (code < model::SymNoteWhole || code > model::SymNote32nd)
        return 0;
    return ticks[std::size_t(code - model::SymNoteWhole)];
}

// Length in ticks of the value a note of 20..25 is written with: dotted as
// its dots say, a triplet member two thirds of its plain length; 0 for
// other codes.
int WrittenValueTicks(const ScoreNote &n)
{
    const int nominal = NominalTicks(n.Code);
    if (nominal == 0)
        return 0;
    // A triplet eighth gives 60*2/3 = 40; otherwise WrittenTicks applies the dots.
    return n.TupletFlag == 2 ? nominal * 2 / 3 : WrittenTicks(n.Code, n.Dots);
}

} // namespace

std::string PercentText(float factor)
{
    const float p = factor * 100.0f;
    std::array<char, 32> buf{};
    // Shortest round-trip text of the percentage, so a factor of 0.5 gives "50".
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), p).ptr;
    return std::string(buf.data(), end);
}

// ------------------------------------------------------------------ accents

std::string AccentBatchQuestion()
{
    return Question("지금 실행을 하시면 악센트 표시음의 세기가 ", "30퍼센트 세기로 일괄 조정됩니다");
}

EditResult AccentBatch(model::Score &score)
{
    return ChangeNotes(score, [&] {
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const model::ScoreElement &e = score.ScoreData[i];
            ScoreNote *n = model::NoteOf(score, e);
            // Only notes with Accent 1 change.
            if (!n || n->Accent != 1)
                continue;
            const model::ScoreStaff *staff = model::ItemAt(score.StaffData, e.Staff);
            // The base is the staff's velocity when it is nonzero, otherwise the note's own; the
            // result is 130% of the base, capped at 127.
            const uint8_t base = staff && staff->Velocity != 0 ? staff->Velocity : n->Velocity;
            SetVelocity(*n, Velocity(base * 1.3));
        }
    });
}

// ------------------------------------------------------------ start timings

std::string StartTimingBatchQuestion(int16_t index)
{
    const char *middle = index == int16_t(TimingBatch::Zero) ? "0 으로 일괄 조정됩니다"
                         : index == int16_t(TimingBatch::StaggeredChords)
                             ? "순차적으로 4씩 증가하여 일괄 조정됩니다"
                             : "4 에서 -4 사이로 일괄 조정됩니다";
    return Question("지금 실행을 하시면 음의 시작 타이밍 수치가 ", middle);
}

std::function<double()> ClockSeededRandom(uint32_t seed)
{
    // Every copy of the returned function shares one engine, so the copies continue a single
    // sequence; the same seed gives the same draws.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::generate_canonical<double, 32>(*engine); };
}

EditResult StartTimingBatch(model::Score &score, int16_t index, const std::function<double()> &random)
{
    constexpr uint8_t kAccompaniment = 7;
    // -4..4; the ends come up half as often as the values between.
    auto draw = [&] { return int16_t(model::RoundHalfEven(std::clamp(random(), 0.0, 0.999999) * 8.0) - 4); };
    return ChangeNotes(score, [&] {
        for (std::size_t i = 1; i < score.NoteData.size(); ++i) {
            ScoreNote &n = score.NoteData[i];
            // Zeroing covers every note, accompaniment included; the other modes skip records
            // whose Origin is 7.
            if (index == int16_t(TimingBatch::Zero)) {
                n.StartTiming = 0;
                if (HasChordNotes(n))
                    for (model::ChordNoteRec &c : n.ChordNote)
                        c.StartTiming = 0;
                continue;
            }
            if (n.Origin == kAccompaniment)
                continue;
            if (index == int16_t(TimingBatch::StaggeredChords)) {
                // One to four chord notes; bigger chords keep their timings.
                if (!HasChordNotes(n) || n.ChordY[4] != model::kChordSlotEmpty)
                    continue;
                // The main note gets -4 and filled chord slots get 0, 4, 8, 12 in slot order.
                n.StartTiming = -4;
                for (int k = 0; k < model::kChordSlots && n.ChordY[std::size_t(k)] != model::kChordSlotEmpty;
                     ++k)
                    n.ChordNote[std::size_t(k)].StartTiming = int16_t(4 * k);
                continue;
            }
            // A draw of 0.3 gives 2.4, which rounds to 2, and minus 4 gives -2.
            n.StartTiming = draw();
            if (HasChordNotes(n))
                for (model::ChordNoteRec &c : n.ChordNote)
                    c.StartTiming = draw();
        }
    });
}

// ------------------------------------------------------ staff velocity reset

EditResult ResetStaffVelocity(model::Score &score, int16_t gubun, int16_t staff, uint8_t velocity)
{
    // Clamped to 127 first. Stressed is 110% and weak 90%, so 100 gives 110 and 90.
    velocity = std::min<uint8_t>(velocity, 127);
    const int beats = score.FileInfo.TimeNumerator;
    const uint8_t stressed = Velocity(velocity * 1.1);
    const uint8_t weak = Velocity(velocity * 0.9);
    return ChangeNotes(score, [&] {
        float pos = 0.0f;
        // pos restarts at 0 whenever the measure number changes.
        int16_t last = 0;
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const model::ScoreElement &e = score.ScoreData[i];
            if (e.Staff != staff)
                continue;
            ScoreNote *n = model::NoteOf(score, e);
            if (!n)
                continue;
            const int code = n->Code;
            const bool plainNote = code >= model::SymNoteWhole && code <= model::SymNote32nd;
            // Grace notes up to SymGrace32nd get the plain velocity and do not advance pos. With
            // gubun 1, plain notes do the same, so only rests walk the beat.
            if (model::IsGraceNoteCode(code) && code <= model::SymGrace32nd) {
                SetVelocity(*n, velocity);
                continue;
            }
            if (gubun == 1 && plainNote) {
                SetVelocity(*n, velocity);
                continue;
            }
            // Only codes from whole note through 32nd rest count toward the beat position.
            if (code < model::SymNoteWhole || code > model::SymRest32nd)
                continue;
            if (e.Measure != last) {
                pos = 0.0f;
                last = e.Measure;
            }
            float len = QuarterLength(code);
            // Triplet members count two thirds of their length: an eighth counts 1/3.
            if (n->TupletFlag == 2)
                len = len * 2.0f / 3.0f;
            uint8_t v = weak;
            // The first counted element of a measure is stressed. In 4/4 with quarters, pos 1, 2
            // and 3 are beats and get velocity. In 3/4, pos 1 and 2 match none of 1.5, 3.0 and so
            // on, so they get weak. A numerator such as 5 never advances pos, so everything after
            // the first element gets weak.
            if (pos == 0.0f) {
                v = stressed;
                pos += len;
            } else if (beats % 2 == 0 || beats % 3 == 0) {
                if (OnBeat(beats, pos))
                    v = velocity;
                pos += len;
            }
            SetVelocity(*n, v);
        }
    });
}

// ------------------------------------------------------------- note lengths

std::string NoteLengthBatchQuestion(int16_t index, const LengthFactors &factors)
{
    // Only staccato (0) and tenuto (1) have a question; other indexes give an empty text.
    if (index != 0 && index != 1)
        return {};
    const std::string first = index == 0 ? "지금 실행을 하시면 스타카토 표시된 모음 음의 길이가 "
                                         : "지금 실행을 하시면 테누토 표시된 모음 음의 길이가 ";
    const float factor = index == 0 ? factors.Staccato : factors.Tenuto;
    return Question(first, "기준 음길이의" + PercentText(factor) + "퍼센트로 조정됩니다");
}

EditResult NoteLengthBatch(model::Score &score, int16_t index, const LengthFactors &factors)
{
    // 0 staccato, 1 tenuto, 2 all notes shortened by 1%, 3 all notes lengthened by 1%. Other
    // indexes return a default EditResult without touching the score.
    if (index < 0 || index > 3)
        return {};
    return ChangeNotes(score, [&] {
        if (index <= 1) {
            const float factor = index == 0 ? factors.Staccato : factors.Tenuto;
            for (std::size_t i = 1; i < score.NoteData.size(); ++i) {
                ScoreNote &n = score.NoteData[i];
                // A tenuto holds on from the note's whole value, dotted or
                // triplet; a staccato is measured from the plain value.
                const int base = index == 0 ? NominalTicks(n.Code) : WrittenValueTicks(n);
                if ((index == 0 ? n.Staccato : n.Tenuto) != 1 || base == 0)
                    continue;
                // A staccato factor of 0.5 on a dotted quarter uses base 120 and gives 60; a
                // tenuto factor of 0.9 on a triplet eighth gives 40*0.9 = 36. Chord notes copy the
                // main note's length.
                n.Duration = model::RoundTo<uint16_t>(double(factor * float(base)));
                if (HasChordNotes(n))
                    for (model::ChordNoteRec &c : n.ChordNote)
                        c.Duration = n.Duration;
            }
            return;
        }
        // Unlike the branch above, every chord slot is scaled, filled or not. Each run rounds, so
        // 100 becomes 99 at 0.99.
        const float factor = index == 2 ? 0.99f : 1.01f;
        auto scaled = [factor](uint16_t d) { return model::RoundTo<uint16_t>(double(float(d) * factor)); };
        for (std::size_t i = 1; i < score.NoteData.size(); ++i) {
            ScoreNote &n = score.NoteData[i];
            n.Duration = scaled(n.Duration);
            for (model::ChordNoteRec &c : n.ChordNote)
                c.Duration = scaled(c.Duration);
        }
    });
}

} // namespace tavrino::edit
