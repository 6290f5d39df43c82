#pragma once

#include "audio/SampleMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <utility>
#include <vector>

namespace tavrino::audio {

// One wave in memory: interleaved 16-bit frames at a rate, with the undo and
// redo history of its edits. Every edit is the replacement of a range of
// frames by others, so one record (where, what was there, how much came in)
// undoes and redoes any edit bit for bit. An edit, an undo and a redo ask for
// all the memory they need before they change a sample: when it runs out
// they throw std::bad_alloc with the wave and its history as they were.
class WaveBuffer
{
public:
    // The history keeps at most this many samples of replaced data; the oldest
    // steps go first.
    static constexpr std::size_t kHistorySamples = std::size_t(96) << 20;
    // A wave of at least this many samples gets a spare block for its first
    // edit's undo data, made ready on a worker thread while it is shown.
    static constexpr std::size_t kSpareFromSamples = std::size_t(4) << 20;
    explicit WaveBuffer(std::size_t historySamples = kHistorySamples) : historySamples_(historySamples) {}
    WaveBuffer(const WaveBuffer &) = delete;
    WaveBuffer &operator=(const WaveBuffer &) = delete;

    // A new wave; the history is dropped.
    void Reset(int rate, int channels, std::vector<int16_t> samples = {});

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    int64_t Frames() const { return int64_t(samples_.size()) / channels_; }
    const std::vector<int16_t> &Samples() const { return samples_; }

    // Replaces frames [start, start + count) by replacement (interleaved, in
    // this wave's channel count), as one undoable step. Out-of-range parts are
    // clamped to the wave.
    void Replace(int64_t start, int64_t count, std::vector<int16_t> replacement);
    // Changes frames [start, start + count) in place (same length), as one step.
    void Modify(int64_t start, int64_t count,
                const std::function<void(int16_t *first, int64_t frames)> &change);
    // Appends frames without a step of its own: a recording is undone as a whole
    // with EndAppend's step. BeginAppend keeps room for that step (it throws
    // std::bad_alloc, beginning nothing, when there is none), so that
    // EndAppend asks for no memory: a take that ran out of it still ends. An
    // append that runs out of memory throws std::bad_alloc with the wave as it
    // was.
    void BeginAppend();
    void Append(const int16_t *frames, int64_t count);
    void EndAppend();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();

    // The first frame changed since the last call (INT64_MAX when none); the
    // waveform's peak summary rebuilds from there.
    int64_t TakeDirtyFrom() const { return std::exchange(dirtyFrom_, kClean); }

private:
    struct Step
    {
        int64_t Start = 0;
        SampleBlock Removed;  // what the edit took out
        int64_t Inserted = 0; // frames the edit put in its place
    };
    void Clamp(int64_t &start, int64_t &count) const;
    // Room for one more step in each history and for the wave to grow to
    // samples, asked for before a change, so that the change itself asks for
    // no memory.
    void ReserveSteps();
    // Room for samples, and to grow into beyond them as the vector would take
    // it itself (twice the wave); where memory is short, by halves less, down
    // to spare more than samples.
    void ReserveSamples(std::size_t samples, std::size_t spare = 0);
    // Room for the data an edit replaces, reusing the block of a step the edit
    // drops (a redo step, or an undo step the history limit pushes out) when
    // one fits.
    SampleBlock Storage(std::size_t samples);
    void Push(Step step);
    // Applies the reverse of step and returns the step that reverses that;
    // step gives up its data only once nothing can fail.
    Step Swap(Step &step);

    std::size_t historySamples_;
    int rate_ = 22050;
    int channels_ = 2;
    std::vector<int16_t> samples_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    // Room for the undo data of the first edit of a long wave: fresh memory
    // costs a page fault per page on first touch, which for a 10-minute wave
    // takes far longer than the edit itself, so a worker touches it while the
    // wave is only being looked at. Taken by the first edit it fits.
    std::future<SampleBlock> spareWork_;
    SampleBlock spare_;
    void PrepareSpare();
    int64_t appendStart_ = -1;
    static constexpr int64_t kClean = INT64_MAX;
    mutable int64_t dirtyFrom_ = 0;
    void Dirty(int64_t from) { dirtyFrom_ = std::min(dirtyFrom_, from); }
};

} // namespace tavrino::audio
