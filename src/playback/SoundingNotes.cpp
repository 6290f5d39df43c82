/*
 * Keeps a fixed table of sounding notes that PlayPerformEvent fills and Tick empties, each slot
 * holding a note's channel, key, strike time and length in milliseconds. activeNoteTop_ bounds
 * every scan: a new note raises it to its slot, and Tick lowers it by one only when the top slot
 * itself ends. Every message, the notes and the program changes before them, goes out through the
 * one sink in the order the table decides them.
 */
#include "playback/SoundingNotes.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "platform/Clock.h"
#include "platform/ShortMessage.h"

#include <algorithm>

namespace tavrino::playback {

using platform::PackShortMessage;

std::int32_t NoteLengthMs(double length)
{
    return model::RoundTo<std::int32_t>(model::RoundHalfEven(length) * kMsPerLengthUnit);
}

void SoundingNotes::PlayPerformEvent(const SoundingEvent &e, std::uint32_t now,
                                     std::span<std::uint8_t> staffProgram)
{
    const bool controller = model::IsControllerCode(e.code);
    // A controller event's key is its controller number, so only notes add the alteration.
    const int key = e.code == model::SymController ? e.key : e.key + e.alter;

    // A controller shares no state with the notes: sent at once, it can
    // neither restrike a note whose key equals its number nor be lost to a
    // full table.
    if (controller) {
        send_(PackShortMessage(platform::kControlChange, e.channel, key, e.velocity));
        return;
    }
    // A key the transposition pushed out of the MIDI range cannot be sent.
    if (key < 0 || key > 127)
        return;

    const std::int32_t lengthMs = NoteLengthMs(e.length);
    const std::uint32_t noteOn = PackShortMessage(platform::kNoteOn, e.channel, key, e.velocity);
    // Only slots up to the top can hold a sounding note, so the restrike search stops there.
    for (int k = 1; k <= activeNoteTop_; ++k) {
        SoundingSlot &s = slots_[std::size_t(k)];
        if (s.sounding && s.key == key && s.channel == e.channel) {
            s.lengthMs = lengthMs;
            s.start = now;
            send_(noteOn);
            return;
        }
    }

    // One slot past the top is tried, capped at kSlots: with slots 1..3 sounding the note takes
    // slot 4 and the top becomes 4.
    const int last = std::min(activeNoteTop_ + 1, kSlots);
    int free = 0;
    for (int k = 1; k <= last && free == 0; ++k)
        if (!slots_[std::size_t(k)].sounding)
            free = k;
    if (free == 0)
        return;

    activeNoteTop_ = std::max(activeNoteTop_, free);
    if (e.staff >= 0 && std::size_t(e.staff) < staffProgram.size() &&
        staffProgram[std::size_t(e.staff)] != e.program) {
        send_(PackShortMessage(platform::kProgramChange, e.channel, e.program));
        staffProgram[std::size_t(e.staff)] = e.program;
    }
    slots_[std::size_t(free)] = SoundingSlot{e.channel, key, lengthMs, now, true, e.code};
    send_(noteOn);
}

void SoundingNotes::PlayPerformEvent(const PerformEvent &e, std::uint32_t now,
                                     std::span<std::uint8_t> staffProgram)
{
    const SoundingEvent s{.channel = e.Channel,
                          .key = e.Key,
                          .alter = e.Alter,
                          .velocity = e.Velocity,
                          .length = e.Length,
                          .code = e.Code,
                          .staff = e.Staff,
                          .program = e.Program};
    PlayPerformEvent(s, now, staffProgram);
}

void SoundingNotes::Tick(std::uint32_t now)
{
    // The signed difference keeps the deadline test right across a wrap of the millisecond clock.
    if (holdDeadline_ && std::int32_t(now - *holdDeadline_) >= 0) {
        AllSoundingNotesOff();
        return;
    }
    const int top = activeNoteTop_;
    for (int k = 1; k <= top; ++k) {
        SoundingSlot &s = slots_[std::size_t(k)];
        // A note sounds through its full length: struck at 1000 with 500 ms, it survives a tick at
        // 1500 and ends at the tick at 1550.
        if (!s.sounding || std::int64_t(platform::ClockElapsed(s.start, now)) <= s.lengthMs)
            continue;
        // Ending the top slot lowers the top by one; silent slots below it stay inside the scans
        // until the top comes down to them.
        if (k == activeNoteTop_)
            --activeNoteTop_;
        NoteOff(s);
    }
}

void SoundingNotes::AllSoundingNotesOff()
{
    for (int k = 1; k <= activeNoteTop_; ++k)
        if (slots_[std::size_t(k)].sounding)
            NoteOff(slots_[std::size_t(k)]);
    activeNoteTop_ = 0;
}

std::int32_t SoundingNotes::MsUntilLastEnds(std::uint32_t now) const
{
    // Starting at 0 makes notes already past their length count as ending now.
    std::int64_t last = 0;
    for (int k = 1; k <= activeNoteTop_; ++k) {
        const SoundingSlot &s = slots_[std::size_t(k)];
        if (s.sounding)
            last =
                std::max(last, std::int64_t(s.lengthMs) - std::int64_t(platform::ClockElapsed(s.start, now)));
    }
    return std::int32_t(last);
}

int SoundingNotes::SoundingCount() const
{
    int n = 0;
    for (int k = 1; k <= activeNoteTop_; ++k)
        n += slots_[std::size_t(k)].sounding ? 1 : 0;
    return n;
}

void SoundingNotes::NoteOff(SoundingSlot &slot)
{
    slot.sounding = false;
    send_(PackShortMessage(platform::kNoteOff, slot.channel, slot.key));
}

} // namespace tavrino::playback
