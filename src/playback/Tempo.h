#pragma once

// The tempo a measure plays at, and the factor that scales beats and ticks
// at that tempo (1 at 120 quarter notes per minute).

#include "model/Score.h"

namespace tavrino::playback {

// The measure's own Tempo, or the score's when it is 0 (or the measure does
// not exist).
inline int EffectiveTempo(const model::Score &score, int measure)
{
    const model::ScoreMeasure *m = model::ItemAt(score.MeasureData, measure);
    return (m && m->Tempo != 0) ? m->Tempo : score.FileInfo.Tempo;
}

// 120 / tempo in single precision; 0 for a tempo of 0 or below, which the
// build refuses before it gets here.
inline float TempoFactor(const model::Score &score, int measure)
{
    const int t = EffectiveTempo(score, measure);
    return t > 0 ? static_cast<float>(120.0 / t) : 0.0f;
}

} // namespace tavrino::playback
