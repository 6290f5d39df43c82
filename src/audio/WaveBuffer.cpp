#include "audio/WaveBuffer.h"

#include <algorithm>
#include <new>

namespace tavrino::audio {

void WaveBuffer::Reset(int rate, int channels, std::vector<int16_t> samples)
{
    rate_ = rate > 0 ? rate : 22050;
    channels_ = channels == 1 ? 1 : 2;
    samples_ = std::move(samples);
    samples_.resize(samples_.size() - samples_.size() % std::size_t(channels_));
    undo_.clear();
    redo_.clear();
    appendStart_ = -1;
    dirtyFrom_ = 0;
    PrepareSpare();
}

void WaveBuffer::PrepareSpare()
{
    if (spareWork_.valid())
        spareWork_.wait(); // the block of the wave before is dropped with it
    spareWork_ = {};
    spare_ = {};
    const std::size_t samples = samples_.size();
    if (samples < kSpareFromSamples)
        return;
    spareWork_ = std::async(std::launch::async, [samples] {
        SampleBlock block;
        // The spare only saves time: without the memory for it an edit asks
        // for its own.
        try {
            block.resize(samples); // touches every page
        } catch (const std::bad_alloc &) {
            return SampleBlock();
        }
        block.clear(); // keeps them
        return block;
    });
}

void WaveBuffer::Clamp(int64_t &start, int64_t &count) const
{
    const int64_t frames = Frames();
    start = std::clamp<int64_t>(start, 0, frames);
    count = std::clamp<int64_t>(count, 0, frames - start);
}

void WaveBuffer::ReserveSteps()
{
    undo_.reserve(undo_.size() + 1);
    redo_.reserve(redo_.size() + 1);
}

void WaveBuffer::ReserveSamples(std::size_t samples, std::size_t spare)
{
    if (samples <= samples_.capacity())
        return;
    for (std::size_t more = samples_.size(); samples_.size() + more > samples + spare; more /= 2) {
        try {
            samples_.reserve(samples_.size() + more);
            return;
        } catch (const std::bad_alloc &) {
        }
    }
    samples_.reserve(samples + spare);
}

void WaveBuffer::Push(Step step)
{
    redo_.clear();
    undo_.push_back(std::move(step));
    std::size_t kept = 0;
    for (const Step &s : undo_)
        kept += s.Removed.size();
    // The newest step always stays, however large: the last edit can be undone.
    while (kept > historySamples_ && undo_.size() > 1) {
        kept -= undo_.front().Removed.size();
        undo_.erase(undo_.begin());
    }
}

SampleBlock WaveBuffer::Storage(std::size_t samples)
{
    // The edit about to be made drops the redo steps, and the oldest undo
    // steps once its data is over the history limit; a block of about the
    // right size among them is taken over, so that a long wave's edit neither
    // asks the system for fresh memory nor gives a block back.
    const auto fits = [samples](const Step &s) {
        const std::size_t have = s.Removed.capacity();
        return have >= samples && have - samples <= samples / 4;
    };
    for (Step &s : redo_) {
        if (fits(s)) {
            SampleBlock block = std::move(s.Removed);
            redo_.clear(); // no redo step is left without its data
            return block;
        }
    }
    std::size_t kept = samples;
    for (const Step &s : undo_)
        kept += s.Removed.size();
    // As in Push: while the history is over its limit, the oldest step goes.
    for (std::size_t i = 0; i < undo_.size() && kept > historySamples_; ++i) {
        if (fits(undo_[i])) {
            SampleBlock block = std::move(undo_[i].Removed);
            // This step and those before it would go with this edit anyway.
            undo_.erase(undo_.begin(), undo_.begin() + std::ptrdiff_t(i) + 1);
            return block;
        }
        kept -= undo_[i].Removed.size();
    }
    // Waits for the worker if the edit comes early: no slower than touching
    // the memory here. Smaller edits touch little fresh memory, so the spare
    // is kept for a later edit of the whole wave.
    if (spareWork_.valid())
        spare_ = spareWork_.get();
    const std::size_t have = spare_.capacity();
    if (have >= samples && have - samples <= samples / 4)
        return std::exchange(spare_, SampleBlock());
    return {};
}

void WaveBuffer::Replace(int64_t start, int64_t count, std::vector<int16_t> replacement)
{
    Clamp(start, count);
    replacement.resize(replacement.size() - replacement.size() % std::size_t(channels_));
    const std::size_t removed = std::size_t(count * channels_);
    ReserveSteps();
    ReserveSamples(samples_.size() - removed + replacement.size());
    const auto first = samples_.begin() + start * channels_;
    const auto last = first + count * channels_;
    Step step;
    step.Start = start;
    step.Removed = Storage(removed);
    step.Removed.assign(first, last);
    step.Inserted = int64_t(replacement.size()) / channels_;
    Dirty(start);
    if (count == step.Inserted) {
        std::copy(replacement.begin(), replacement.end(), first);
    } else {
        const auto at = samples_.erase(first, last);
        samples_.insert(at, replacement.begin(), replacement.end());
    }
    Push(std::move(step));
}

void WaveBuffer::Modify(int64_t start, int64_t count, const std::function<void(int16_t *, int64_t)> &change)
{
    Clamp(start, count);
    ReserveSteps();
    int16_t *first = samples_.data() + start * channels_;
    Step step;
    step.Start = start;
    step.Removed = Storage(std::size_t(count * channels_));
    step.Removed.assign(first, first + count * channels_);
    step.Inserted = count;
    Dirty(start);
    try {
        change(first, count);
    } catch (...) {
        std::copy(step.Removed.begin(), step.Removed.end(), first); // a change cut short is undone
        throw;
    }
    Push(std::move(step));
}

void WaveBuffer::BeginAppend()
{
    // Grown as push_back would grow it, so that a session of many takes does
    // not copy the history at each.
    if (undo_.size() == undo_.capacity())
        undo_.reserve(std::max<std::size_t>(4, undo_.size() * 2));
    appendStart_ = Frames();
}

void WaveBuffer::Append(const int16_t *frames, int64_t count)
{
    if (count <= 0)
        return;
    // A recording grows by small blocks: it keeps room for the next ones, so
    // that a long take is not copied anew for each.
    ReserveSamples(samples_.size() + std::size_t(count * channels_), samples_.size() / 8);
    Dirty(Frames());
    samples_.insert(samples_.end(), frames, frames + count * channels_);
}

void WaveBuffer::EndAppend()
{
    if (appendStart_ < 0)
        return;
    Step step;
    step.Start = appendStart_;
    step.Inserted = Frames() - appendStart_;
    appendStart_ = -1;
    if (step.Inserted <= 0)
        return;
    // An edit during the take took the room kept for its step: the oldest
    // step makes way, as nothing here may ask for memory.
    if (undo_.size() == undo_.capacity() && !undo_.empty())
        undo_.erase(undo_.begin());
    Push(std::move(step));
}

WaveBuffer::Step WaveBuffer::Swap(Step &step)
{
    Step back;
    back.Start = step.Start;
    back.Inserted = int64_t(step.Removed.size()) / channels_;
    if (step.Inserted == back.Inserted) {
        // Same length: the step's data and the wave's trade places, with no copy.
        Dirty(step.Start);
        std::swap_ranges(step.Removed.begin(), step.Removed.end(), samples_.begin() + step.Start * channels_);
        back.Removed = std::move(step.Removed);
        return back;
    }
    ReserveSamples(samples_.size() - std::size_t(step.Inserted * channels_) + step.Removed.size());
    const auto first = samples_.begin() + step.Start * channels_;
    const auto last = first + step.Inserted * channels_;
    back.Removed.assign(first, last);
    Dirty(step.Start);
    const auto at = samples_.erase(first, last);
    samples_.insert(at, step.Removed.begin(), step.Removed.end());
    return back;
}

void WaveBuffer::Undo()
{
    if (undo_.empty())
        return;
    ReserveSteps(); // before holding a step of the history
    redo_.push_back(Swap(undo_.back()));
    undo_.pop_back();
}

void WaveBuffer::Redo()
{
    if (redo_.empty())
        return;
    ReserveSteps();
    undo_.push_back(Swap(redo_.back()));
    redo_.pop_back();
}

} // namespace tavrino::audio
