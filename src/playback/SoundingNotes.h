#pragma once

// The score window's table of sounding notes. Each note is ended by elapsed
// time: the window's 50 ms note-off timer calls Tick, which sends the Note Off
// of every note whose length has run out. The table is fixed and searched
// linearly up to ActiveNoteTop, so playing allocates nothing.

#include "playback/PerformEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tavrino::playback {

// Where the packed short messages go: the main window's SendShortMessage.
using ShortMessageSink = std::function<void(std::uint32_t)>;

// What the table needs of one performance event.
struct SoundingEvent
{
    int channel = 0;       // 0-15
    int key = 0;           // MIDI key, or the controller number of code 150
    int alter = 0;         // semitones added to the key
    int velocity = 0;      // or the controller value
    double length = 0;     // 1/240 s
    std::int32_t code = 0; // symbol code; 150..199 are controller events
    int staff = 0;         // index into the window's program-per-staff table
    std::uint8_t program = 0;
};

struct SoundingSlot
{
    int channel = 0;
    int key = 0;
    std::int32_t lengthMs = 0;
    std::uint32_t start = 0; // clock reading at the (last) strike
    bool sounding = false;
    std::int32_t code = 0;
};

// Milliseconds a note of length (1/240 s) sounds: both steps round halves to
// even, so 118.5 gives 492 and 119.5 gives 500.
std::int32_t NoteLengthMs(double length);

class SoundingNotes
{
public:
    static constexpr int kSlots = 1000;

    explicit SoundingNotes(ShortMessageSink send) : send_(std::move(send)) {}

    // Sends one event at clock reading now. A key already sounding on the
    // channel is struck again (Note On without a Note Off, new start and
    // length); otherwise the note takes the first free slot, after a Program
    // Change when staffProgram (the window's program last sent per staff; may
    // be empty) holds another program for its staff. With every slot taken
    // the note is dropped; a key outside 0..127 is left out. Controller
    // events are sent at once and take no slot.
    void PlayPerformEvent(const SoundingEvent &e, std::uint32_t now,
                          std::span<std::uint8_t> staffProgram = {});
    // The same for an event of the performance (the play loop's form).
    void PlayPerformEvent(const PerformEvent &e, std::uint32_t now,
                          std::span<std::uint8_t> staffProgram = {});

    // The note-off timer's tick: ends every note whose length has run out,
    // and every note once the clock has reached a hold deadline.
    void Tick(std::uint32_t now);

    // The play loop hands the thread to the window events until `reading`
    // at most: a tick after it finds the loop held (a message box, a
    // dialog) and ends every note, so that none sounds on through the hold.
    void SetHoldDeadline(std::optional<std::uint32_t> reading) { holdDeadline_ = reading; }

    // Ends every sounding note at once; for a stop, the end of playback and
    // the closing of the window, so that no note hangs on.
    void AllSoundingNotesOff();

    // Milliseconds from now until the last sounding note has run its
    // length; 0 when none sounds.
    std::int32_t MsUntilLastEnds(std::uint32_t now) const;

    int ActiveNoteTop() const { return activeNoteTop_; }
    const SoundingSlot &Slot(int k) const { return slots_[std::size_t(k)]; }
    int SoundingCount() const;

private:
    void NoteOff(SoundingSlot &slot);

    ShortMessageSink send_;
    std::array<SoundingSlot, kSlots + 1> slots_{}; // slot 0 is never used
    int activeNoteTop_ = 0;
    std::optional<std::uint32_t> holdDeadline_;
};

} // namespace tavrino::playback
