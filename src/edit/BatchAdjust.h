#pragma once

// The batch performance adjustments of a score: the velocity of accented
// notes, the start timings of notes and chord notes, the velocities of one
// staff weighted by the beat, and the sounding lengths of staccato and
// tenuto notes (or of every note by one percent). They change only
// performance values, never what the page shows. Each reports Changed only
// when a record really changed, so the edit scope takes the undo snapshot
// and marks the score modified exactly then.
//
// The questions the window asks before them are built here too, so their
// wording is tested with the rest; an empty question means "do not ask".

#include "edit/EditResult.h"
#include "model/Score.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tavrino::edit {

inline constexpr const char *kBatchQuestionTitle = "확인";

// Accented notes get 30 % over their staff's velocity (their own when the
// staff has none), at most 127; chord notes follow.
std::string AccentBatchQuestion();
EditResult AccentBatch(model::Score &score);

// Start timings: 0 random in -4..4, 1 all zero, 2 chords of two to five
// notes spread upward in steps of 4 ticks. Accompaniment notes keep theirs
// except with 1.
enum class TimingBatch : int16_t { Random = 0, Zero = 1, StaggeredChords = 2 };
std::string StartTimingBatchQuestion(int16_t index);
// random gives numbers in [0, 1); only the random adjustment draws.
EditResult StartTimingBatch(model::Score &score, int16_t index, const std::function<double()> &random);
// A draw seeded with the millisecond clock.
std::function<double()> ClockSeededRandom(uint32_t seed);

// The staff velocity reset of the staff dialog: with gubun 1 the staff's
// notes and grace notes get `velocity`; its rests (and with another gubun
// its notes too) are weighted by where they stand in the measure: the
// first of a measure +10 %, those on a beat `velocity`, the rest -10 %.
EditResult ResetStaffVelocity(model::Score &score, int16_t gubun, int16_t staff, uint8_t velocity);

// Sounding lengths: 0 staccato notes (their plain written length times the
// window's factor), 1 tenuto notes (the length of the value they are written
// with, dots and triplets counted, times the factor), 2 every note -1 %,
// 3 every note +1 %.
struct LengthFactors
{
    float Staccato = 0.5f;
    float Tenuto = 1.1f;
};
// Empty for 2 and 3, which do not ask.
std::string NoteLengthBatchQuestion(int16_t index, const LengthFactors &factors);
EditResult NoteLengthBatch(model::Score &score, int16_t index, const LengthFactors &factors);

// factor × 100 in 32-bit arithmetic as the shortest decimal that reads
// back as the same 32-bit value ("110" for 1.1, "50" for 0.5).
std::string PercentText(float factor);

} // namespace tavrino::edit
