#include "playback/PerformEvents.h"

#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/NoteValues.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "playback/Tempo.h"
#include "playback/TiedNotes.h"

#include <algorithm>

namespace tavrino::playback {

using model::ScoreElement;
using model::ScoreNote;

namespace {

constexpr int kLastControllerCode = 198;

// Notes, accidentals and rests up to the 32nd rest: they move the staff clock.
bool IsRegular(int code)
{
    return model::InCodeRange(code, model::SymSharp, model::SymRest32nd);
}
bool IsGraceRange(int code)
{
    return model::InCodeRange(code, model::SymGraceSharp, model::SymGraceRest32nd);
}
// Notes and rests up to the 32nd: what a grace run leads to.
bool IsMainNote(int code)
{
    return model::InCodeRange(code, model::SymNoteWhole, model::SymRest32nd);
}
bool YieldsEvents(int code)
{
    return model::InCodeRange(code, model::SymController, kLastControllerCode) ||
           model::InCodeRange(code, model::SymNoteWhole, model::SymRest64th) ||
           model::InCodeRange(code, model::SymGraceWhole, model::SymGraceRest64th);
}

int32_t StartMs(double seconds)
{
    return std::max<int32_t>(0, model::RoundTo<int32_t>(seconds * 1000.0));
}

class EventBuilder
{
public:
    EventBuilder(const model::Score &score, const model::ScoreView &view, const MeasurePlayOrder &order)
        : score_(score), view_(view), order_(order), staffSlots_(score.StaffData.size()),
          staffClock_(staffSlots_, 0.0), graceClock_(staffSlots_, 0.0), whole_(staffSlots_, 0.0),
          page_(score.MeasureData.size(), -1), first_(score.MeasureData.size(), 0)
    {
        for (std::size_t s = 1; s < staffSlots_; ++s)
            whole_[s] = model::WholeMeasureBeats(score.StaffData[s]);
        limit_ = std::min(order.ElementLimit, model::UpperBound(score.ScoreData));
        // The runs of the list itself, so a stale FirstElement cannot misplace
        // a measure.
        for (int32_t i = limit_; i >= 1; --i) {
            const int m = score.ScoreData[std::size_t(i)].Measure;
            if (m >= 0 && std::size_t(m) < first_.size())
                first_[std::size_t(m)] = i;
        }
    }

    PerformList Run(bool roomForNoteOffs)
    {
        events_.assign(1, PerformEvent{});
        events_.reserve((std::size_t(limit_) + 1) * (roomForNoteOffs ? 2 : 1));
        origin_ = order_.Entries[std::size_t(order_.StartEntry - 1)].StartTime;
        // Which entry made each event, kept only when ties need it.
        const std::vector<std::pair<NoteHead, NoteHead>> ties = FindTiedHeads(score_, view_, limit_);
        std::vector<int32_t> entryOf;
        if (!ties.empty())
            entryOf.reserve(events_.capacity());
        for (int32_t entry = order_.StartEntry; entry <= order_.Count; ++entry) {
            const int m = order_.Entries[std::size_t(entry)].Measure;
            // The measure as the page reads it, whatever order the list holds.
            model::ElementRun run{first_[std::size_t(m)], first_[std::size_t(m)]};
            while (run.End >= 1 && run.End <= limit_ && score_.ScoreData[std::size_t(run.End)].Measure == m)
                ++run.End;
            model::PageOrderOfRun(score_, run, walk_);
            for (at_ = 0; at_ < walk_.size(); ++at_) {
                AddElementEvents(walk_[at_], entry);
                if (!ties.empty())
                    entryOf.resize(events_.size(), entry);
            }
        }
        JoinTiedNotes(ties, order_, entryOf, events_);
        return std::move(events_);
    }

private:
    const ScoreNote &NoteAt(const ScoreElement &e) const
    {
        const ScoreNote *n = model::ItemAt(score_.NoteData, e.NoteIndex);
        return n ? *n : kNoRecord;
    }

    int16_t PageOf(int measure)
    {
        int16_t &p = page_[std::size_t(measure)];
        if (p < 0)
            p = layout::FindMeasurePage(view_, measure);
        return p;
    }

    void SetAllClocks(std::vector<double> &clocks, double value)
    {
        if (clocks.size() > 1)
            std::fill(clocks.begin() + 1, clocks.end(), value);
    }

    void AddElementEvents(int32_t e, int32_t entry)
    {
        const ScoreElement &el = score_.ScoreData[std::size_t(e)];
        const int s = el.Staff;
        const float factor = TempoFactor(score_, el.Measure);
        if (el.Kind != model::kKindNote || s < 1 || std::size_t(s) >= staffSlots_)
            return;
        const ScoreNote &n = NoteAt(el);
        const int code = n.Code;
        if (n.PlayFlag == -1 || !YieldsEvents(code))
            return;

        const double entryStart = order_.Entries[std::size_t(entry)].StartTime - origin_;
        if (entry != lastEntry_) {
            // Every pass starts all staves together, also a measure repeated
            // at once, whose shorter staves end before its longest.
            lastEntry_ = entry;
            SetAllClocks(staffClock_, entryStart);
        }
        if (events_.size() <= 1)
            previous_ = &n;
        if (IsRegular(code) && graceSync_ == 0) {
            graceClock_ = staffClock_;
            graceSync_ = 1;
            graceLead_ = 0.0f;
        }
        if (graceLead_ == 0.0f && IsGraceRange(code))
            OpenGraceRun(s, factor);

        const float value =
            model::WithLengthPercent(model::ElementBeatValue(n, whole_[std::size_t(s)]), n.LengthPercent);
        // An overfull measure: what lies past the next entry's start is not
        // played at all.
        const double entryEnd = order_.Entries[std::size_t(entry + 1)].StartTime - origin_;
        if (staffClock_[std::size_t(s)] > entryEnd)
            return;
        if (IsRegular(code)) {
            graceClock_[std::size_t(s)] = staffClock_[std::size_t(s)];
            graceLead_ = 0.0f;
            graceSync_ = 0;
        }

        const double offset = n.StartTiming * double(factor) / 240.0;
        const bool grace = IsGraceRange(code);
        double &clock = grace ? graceClock_[std::size_t(s)] : staffClock_[std::size_t(s)];
        // A grace note steps by its share of the run's lead, so that the run
        // ends on its main note, and sounds no longer than its step.
        const double graceStep =
            grace ? GraceRunValue(n, s, gracePercent_) * graceShare_ * 0.5 * double(factor) : 0.0;
        const double graceLength = graceStep > 0.0 ? graceStep * 240.0 : -1.0;
        auto soundingLength = [graceLength](double length) {
            return graceLength < 0.0 ? length : std::min(length, graceLength);
        };
        const model::ScoreStaff &staff = score_.StaffData[std::size_t(s)];
        const bool controller = code >= model::SymController;
        const double percent = n.LengthPercent / 100.0;

        PerformEvent own = Common(el, n, e);
        own.Code = code;
        own.Key = controller ? n.Key : n.Key + staff.Transposition + n.PitchShift;
        own.Velocity = model::IsRestCode(code) ? 0 : n.Velocity;
        own.StartTime = StartMs(offset + clock);
        own.Length = soundingLength((n.Duration + n.Duration * percent) * double(factor));
        own.Alter = n.Alter;
        events_.push_back(own);

        if (n.CtrlNumber > 0) {
            PerformEvent ctrl = Common(el, n, e);
            ctrl.Code = model::SymController;
            ctrl.Key = n.CtrlNumber;
            ctrl.Velocity = n.CtrlValue;
            // On the staff clock even for a grace note, with no length change.
            ctrl.StartTime = StartMs(offset + staffClock_[std::size_t(s)]);
            ctrl.Length = n.Duration * double(factor);
            ctrl.Alter = n.Alter;
            events_.push_back(ctrl);
        }

        for (int k = 0; k < model::kChordSlots && n.ChordY[std::size_t(k)] != model::kChordSlotEmpty; ++k) {
            const model::ChordNoteRec &c = n.ChordNote[std::size_t(k)];
            PerformEvent chord = Common(el, n, e);
            chord.Code = code;
            chord.Key = c.Key + staff.Transposition + n.PitchShift;
            chord.Velocity = c.Velocity;
            chord.Alter = c.Alter;
            // The chord note's own offset replaces the note's.
            chord.StartTime = StartMs(c.StartTiming * double(factor) / 240.0 + clock);
            chord.Length = soundingLength((c.Duration + c.Duration * percent) * double(factor));
            chord.ChordOffset = c.StartTiming * double(factor);
            events_.push_back(chord);
        }

        // A note that shares its place with the next one takes no time.
        if (n.SortPriority != 0)
            return;
        clock += grace ? graceStep : double(value) * 0.5 * double(factor);
        previous_ = &n;
    }

    // The fields every event of an element shares.
    PerformEvent Common(const ScoreElement &el, const ScoreNote &n, int32_t e)
    {
        PerformEvent ev;
        ev.Channel = score_.StaffData[std::size_t(el.Staff)].Channel;
        ev.Measure = el.Measure;
        ev.Page = PageOf(el.Measure);
        ev.X = n.X;
        ev.Program = n.Program;
        ev.Staff = static_cast<uint8_t>(el.Staff);
        ev.ElementIndex = e;
        return ev;
    }

    // What a grace note adds to its run: its value stretched by the length
    // change of the note before the run; grace rests and small accidentals
    // add nothing.
    double GraceRunValue(const ScoreNote &n, int s, int16_t percent) const
    {
        if (!model::InCodeRange(n.Code, model::SymGraceWhole, model::SymGrace32nd))
            return 0.0;
        const double v = model::ElementBeatValue(n, whole_[std::size_t(s)]);
        return v + v * percent / 100.0;
    }

    // Sums the grace notes of the staff from the one being built to the next
    // main note of the measure and starts the grace clock that much before the staff clock:
    // a run leads its main note by half its value, a run with no main note
    // after it by three quarters. Its graces share that lead.
    void OpenGraceRun(int s, float factor)
    {
        double lead = 0.0;
        bool mainFollows = false;
        gracePercent_ = previous_->LengthPercent;
        // The rest of the measure as the page reads it, from this grace note.
        for (std::size_t k = at_; k < walk_.size(); ++k) {
            const ScoreElement &el = score_.ScoreData[std::size_t(walk_[k])];
            if (el.Staff != s)
                continue;
            const ScoreNote &n = NoteAt(el);
            if (IsMainNote(n.Code)) {
                mainFollows = true;
                break;
            }
            lead += GraceRunValue(n, s, gracePercent_);
        }
        graceLead_ = static_cast<float>(lead);
        graceShare_ = mainFollows ? 0.5 : 0.75;
        graceClock_[std::size_t(s)] =
            staffClock_[std::size_t(s)] - double(graceLead_) * graceShare_ * 0.5 * double(factor);
    }

    static inline const ScoreNote kNoRecord{};

    const model::Score &score_;
    const model::ScoreView &view_;
    const MeasurePlayOrder &order_;
    const std::size_t staffSlots_;
    std::vector<double> staffClock_;
    std::vector<double> graceClock_;
    std::vector<double> whole_;
    std::vector<int16_t> page_;
    std::vector<int32_t> first_;
    std::vector<int32_t> walk_; // the measure being built, in page order
    std::size_t at_ = 0;        // the element of walk_ being built
    int32_t limit_ = 0;
    double origin_ = 0.0;
    int32_t lastEntry_ = 0;
    float graceLead_ = 0.0f;
    double graceShare_ = 0.5;  // part of its value each grace of the run leads by
    int16_t gracePercent_ = 0; // length change the run's values take
    int graceSync_ = 0;
    const ScoreNote *previous_ = &kNoRecord;
    PerformList events_;
};

} // namespace

PerformList BuildPerformEvents(const model::Score &score, const model::ScoreView &view,
                               const MeasurePlayOrder &order, bool roomForNoteOffs)
{
    if (order.StartEntry < 1 || order.StartEntry > order.Count)
        return PerformList(1);
    return EventBuilder(score, view, order).Run(roomForNoteOffs);
}

} // namespace tavrino::playback
