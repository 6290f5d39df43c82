/*
 * Checks and applies the values typed into the note, controller, measure and tempo panels. The
 * Check functions clamp or replace an out-of-range box text and return the text to show, with the
 * spin value when the box has one. A panel is bound to one element through a PanelTarget made by
 * MakePanelTarget. FillNotePanel and each element-bound Apply function first confirm with
 * TargetStillValid that the element and its note are unchanged, and they report a stale target
 * instead of writing. Texts are read by their leading number, and Changed is reported only when a
 * stored value really differs.
 */
#include "edit/PropertyPanels.h"

#include "edit/ScoreInfo.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"

#include <string_view>

namespace tavrino::edit {

using model::ItemAt;
using model::LeadingNumber;
using model::RoundTo;

namespace {

int Whole(double v)
{
    return RoundTo<int32_t>(v);
}

// The spin value is the rounded leading number of the text kept, so a replaced text also replaces
// the spin.
BoxCheck Spun(std::string text)
{
    BoxCheck c{std::move(text), std::nullopt};
    c.Spin = Whole(LeadingNumber(c.Text));
    return c;
}

std::string_view Trimmed(std::string_view s)
{
    // Only spaces and tabs are trimmed; other white space stays.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool InByteRange(double v)
{
    // The range is tested before rounding, so 127.4 and -0.2 fall outside it.
    return v >= 0.0 && v <= 127.0;
}

// A controller field of the controller panel: 0..127 after rounding, else 0.
uint8_t ControllerByte(const std::string &text)
{
    const int v = Whole(LeadingNumber(text));
    return v >= 0 && v <= 127 ? uint8_t(v) : uint8_t(0);
}

// Fermata lengthening: -300..2999.x, rounded; else 0.
int16_t FermataPercent(double v)
{
    return v >= -300.0 && v < 3000.0 ? RoundTo<int16_t>(v) : int16_t(0);
}

} // namespace

BoxCheck CheckDurationText(const std::string &text)
{
    const double v = LeadingNumber(text);
    // Example: "1000" shows "960" and "2" shows "4"; a text inside 4..960 is kept as typed, with
    // its rounded spin value.
    if (v > 960.0)
        return Spun("960");
    if (v < 4.0)
        return Spun("4");
    return Spun(text);
}

BoxCheck CheckVelocityText(const std::string &text)
{
    return Spun(InByteRange(LeadingNumber(text)) ? text : "127");
}

BoxCheck CheckTimingText(const std::string &text)
{
    // A leading plus sign and the blanks around it are dropped, so " + 45 " shows "45" with spin
    // 45; the clamped texts carry their sign.
    std::string_view t = Trimmed(text);
    if (!t.empty() && t.front() == '+')
        t = Trimmed(t.substr(1));
    const double v = LeadingNumber(t);
    if (v > 120.0)
        return {"+120", 120};
    if (v < -120.0)
        return {"-120", -120};
    return {std::string(t), Whole(v)};
}

BoxCheck CheckTransposeText(const std::string &text)
{
    const double v = LeadingNumber(text);
    return Spun(v < -120.0 || v > 120.0 ? "0" : text);
}

BoxCheck CheckByteText(const std::string &text)
{
    // The byte box has no spin, so Spin stays unset.
    return {InByteRange(LeadingNumber(text)) ? text : "0", std::nullopt};
}

int OctaveStep(int value, int direction)
{
    // Example: 115 raised an octave gives 127, which is clamped to 120.
    const int v = value + (direction < 0 ? -12 : 12);
    return v < -120 ? -120 : (v > 120 ? 120 : v);
}

std::optional<PanelTarget> MakePanelTarget(const model::Score &score, int32_t index)
{
    if (index < 1)
        return std::nullopt;
    const model::ScoreElement *e = ItemAt(score.ScoreData, index);
    if (e == nullptr || e->NoteIndex < 1)
        return std::nullopt;
    const model::ScoreNote *n = ItemAt(score.NoteData, e->NoteIndex);
    if (n == nullptr)
        return std::nullopt;
    // The target keeps a copy of the element and its note's code; TargetStillValid compares
    // against both to notice an element that was changed or given another note.
    return PanelTarget{index, *e, n->Code};
}

bool TargetStillValid(const model::Score &score, const PanelTarget &target)
{
    const model::ScoreElement *e = ItemAt(score.ScoreData, target.Index);
    if (e == nullptr || target.Index < 1 || !(*e == target.Element))
        return false;
    const model::ScoreNote *n = ItemAt(score.NoteData, e->NoteIndex);
    return n != nullptr && e->NoteIndex >= 1 && n->Code == target.NoteCode;
}

NotePanelValues FillNotePanel(model::Score &score, const PanelTarget &target, int slot, bool *fermataRepaired)
{
    NotePanelValues v;
    if (fermataRepaired)
        *fermataRepaired = false;
    if (!TargetStillValid(score, target))
        return v;
    // The index is known to exist, because TargetStillValid has just looked it up.
    model::ScoreNote &n = score.NoteData[std::size_t(target.Element.NoteIndex)];
    // A slot outside the chord slots, -1 included, selects the note's own duration, velocity and
    // timing.
    v.Slot = slot >= 0 && slot < model::kChordSlots ? slot : -1;
    if (v.Slot >= 0) {
        const model::ChordNoteRec &c = n.ChordNote[std::size_t(v.Slot)];
        v.DurationText = std::to_string(int16_t(c.Duration));
        v.VelocityText = std::to_string(c.Velocity);
        v.TimingText = std::to_string(c.StartTiming);
    } else {
        v.DurationText = std::to_string(int16_t(n.Duration));
        v.VelocityText = std::to_string(n.Velocity);
        v.TimingText = std::to_string(n.StartTiming);
    }
    v.TransText = std::to_string(n.PitchShift);
    v.InstrumentText = std::to_string(n.Program);
    v.ControlNumber = std::to_string(n.CtrlNumber);
    v.ControlData = std::to_string(n.CtrlValue);
    v.StemDown = n.StemDown != 0;
    v.AddedNote = n.SortPriority != 0;
    // A stored lengthening outside -299..2999 is reset to 0 in the score itself, which is why this
    // fill takes a mutable score; the caller learns of the reset through fermataRepaired.
    if (n.LengthPercent <= -300 || n.LengthPercent >= 3000) {
        n.LengthPercent = 0;
        if (fermataRepaired)
            *fermataRepaired = true;
    }
    v.FermataText = std::to_string(n.LengthPercent);
    return v;
}

NotePanelResult ApplyNotePanel(model::Score &score, const PanelTarget &target, const NotePanelValues &values)
{
    NotePanelResult r;
    r.FermataText = values.FermataText;
    if (!TargetStillValid(score, target)) {
        r.Stale = true;
        return r;
    }
    model::ScoreNote &n = score.NoteData[std::size_t(target.Element.NoteIndex)];
    // The copy taken before editing lets an unchanged panel return without sorting or marking the
    // score changed.
    const model::ScoreNote before = n;

    const auto duration = RoundTo<uint16_t>(LeadingNumber(values.DurationText));
    const auto velocity = RoundTo<uint8_t>(LeadingNumber(values.VelocityText));
    const auto timing = RoundTo<int16_t>(LeadingNumber(values.TimingText));
    // The slot chooses between the chord record and the note's own fields in the same way as
    // FillNotePanel.
    if (values.Slot >= 0 && values.Slot < model::kChordSlots) {
        model::ChordNoteRec &c = n.ChordNote[std::size_t(values.Slot)];
        c.Duration = duration;
        c.Velocity = velocity;
        c.StartTiming = timing;
    } else {
        n.Duration = duration;
        n.Velocity = velocity;
        n.StartTiming = timing;
    }
    n.PitchShift = RoundTo<int16_t>(LeadingNumber(values.TransText));
    n.SortPriority = values.AddedNote ? 1 : 0;
    n.StemDown = values.StemDown ? 1 : 0;
    n.Program = RoundTo<uint8_t>(LeadingNumber(values.InstrumentText));
    const double fermata = LeadingNumber(values.FermataText);
    n.LengthPercent = FermataPercent(fermata);
    // The panel is told to show 0 whenever the typed lengthening was refused and stored as 0.
    if (!(fermata >= -300.0 && fermata < 3000.0))
        r.FermataText = "0";
    n.CtrlValue = RoundTo<uint8_t>(LeadingNumber(values.ControlData));
    n.CtrlNumber = RoundTo<uint8_t>(LeadingNumber(values.ControlNumber));

    if (n == before)
        return r;
    // The added-note flag takes part in the measure's order.
    model::SortMeasureElements(score, target.Element.Measure);
    r.Edit.Changed = true;
    return r;
}

ControllerPanelResult ApplyControllerPanel(model::Score &score, const PanelTarget &target,
                                           const std::string &numberText, const std::string &valueText)
{
    ControllerPanelResult r;
    if (!TargetStillValid(score, target)) {
        r.Stale = true;
        return r;
    }
    model::ScoreNote &n = score.NoteData[std::size_t(target.Element.NoteIndex)];
    const uint8_t number = ControllerByte(numberText);
    const uint8_t value = ControllerByte(valueText);
    // The controller panel stores its number in the note's Key and its value in Velocity; an
    // unchanged pair reports no change.
    if (n.Key == number && n.Velocity == value)
        return r;
    n.Key = number;
    n.Velocity = value;
    r.Edit.Changed = true;
    return r;
}

EditResult ApplyMeasurePanel(model::Score &score, const std::string &measureText,
                             const std::string &tempoText, bool toLast)
{
    EditResult r;
    // Rounded first, then checked; a number beyond 16 bits saturates and so
    // counts as out of range.
    const int16_t m = RoundTo<int16_t>(LeadingNumber(measureText));
    // The measure must lie in 1..MeasureCount and must also have an entry in MeasureData.
    if (m < 1 || m > score.MeasureCount || std::size_t(m) >= score.MeasureData.size()) {
        r.Message = kMeasureRangeMessage;
        return r;
    }
    const int16_t t = RoundTo<int16_t>(LeadingNumber(tempoText));
    if (t < 32 || t > 360) {
        r.Message = kTempoRangeMessage;
        return r;
    }
    // With toLast the tempo goes from m to the last MeasureData entry, not to MeasureCount.
    // Example: m 3 with 11 entries sets entries 3..10.
    const std::size_t last = toLast ? score.MeasureData.size() - 1 : std::size_t(m);
    for (std::size_t i = std::size_t(m); i <= last; ++i) {
        // Only differing tempos are written, so Changed stays false when every one already
        // matched.
        if (score.MeasureData[i].Tempo != t) {
            score.MeasureData[i].Tempo = t;
            r.Changed = true;
        }
    }
    return r;
}

int16_t EffectiveMeasureTempo(const model::Score &score, int16_t m)
{
    const model::ScoreMeasure *measure = ItemAt(score.MeasureData, m);
    // A tempo of 0, or no measure at m, falls back to the file's tempo and then to 120.
    if (measure != nullptr && measure->Tempo != 0)
        return measure->Tempo;
    return score.FileInfo.Tempo != 0 ? score.FileInfo.Tempo : int16_t(120);
}

std::optional<int> TempoWhileTyping(const std::string &text)
{
    const double v = LeadingNumber(text);
    if (v >= kScoreTempoMin && v <= kScoreTempoMax)
        return Whole(v);
    // Out of range while typing, no value is returned, so the caller gets no new spin value.
    return std::nullopt;
}

BoxCheck TempoOnLeave(const std::string &text, int spinValue)
{
    // A text within range keeps both the typed text and the spin value passed in.
    BoxCheck c{text, spinValue};
    if (LeadingNumber(c.Text) < kScoreTempoMin)
        c = {std::to_string(kScoreTempoMin), kScoreTempoMin};
    // The second test reads the text the first may already have replaced, so at most one
    // replacement applies.
    if (LeadingNumber(c.Text) > kScoreTempoMax)
        c = {std::to_string(kScoreTempoMax), kScoreTempoMax};
    return c;
}

EditResult SetScoreTempo(model::Score &score, model::ScoreView &view, int tempo)
{
    EditResult r;
    // The tempo saturates to 16 bits before ChangeScoreTempo sees it.
    r.Changed = ChangeScoreTempo(score, view, model::Saturate<int16_t>(tempo));
    return r;
}

} // namespace tavrino::edit
