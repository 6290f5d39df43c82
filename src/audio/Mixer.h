#pragma once

// The sound card's mixer lines: playback lines (the microphone line among
// them) with their mute switch, and recording lines with selection, level and
// listen (the line's own playback switch). ALSA's simple mixer where there is
// a card; a mixer kept in memory (empty, or filled by tests) otherwise.

#include <memory>
#include <string>
#include <vector>

namespace tavrino::audio {

struct MixerLine
{
    std::string Name;
    bool Muted = false;
    // Recording lines only.
    bool Selected = false;
    int Level = 49151; // 0..65535
    bool HasLevel = true;
    bool Listen = false;
    bool HasListen = true;
};

class Mixer
{
public:
    virtual ~Mixer() = default;
    virtual int PlaybackLineCount() const = 0;
    virtual std::string PlaybackLineName(int i) const = 0;
    virtual bool PlaybackMuted(int i) const = 0;
    virtual void SetPlaybackMuted(int i, bool muted) = 0;

    virtual int RecordLineCount() const = 0;
    virtual MixerLine RecordLine(int i) const = 0;
    virtual void SelectRecordLine(int i) = 0;
    virtual void SetRecordLevel(int i, int level) = 0;
    virtual void SetListen(int i, bool on) = 0;

    // The master output: volume 0..65535, balance 0..100 (50 centre), mute.
    virtual int OutputVolume() const = 0;
    virtual void SetOutputVolume(int v) = 0;
    virtual int OutputBalance() const = 0;
    virtual void SetOutputBalance(int b) = 0;
    virtual bool OutputMuted() const = 0;
    virtual void SetOutputMuted(bool m) = 0;
};

class MemoryMixer final : public Mixer
{
public:
    std::vector<MixerLine> Playback;
    std::vector<MixerLine> Record;
    int Volume = 49151;
    int Balance = 50;
    bool Mute = false;

    int PlaybackLineCount() const override { return int(Playback.size()); }
    std::string PlaybackLineName(int i) const override { return Ok(Playback, i) ? Playback[i].Name : ""; }
    bool PlaybackMuted(int i) const override { return Ok(Playback, i) && Playback[i].Muted; }
    void SetPlaybackMuted(int i, bool m) override
    {
        if (Ok(Playback, i))
            Playback[i].Muted = m;
    }
    int RecordLineCount() const override { return int(Record.size()); }
    MixerLine RecordLine(int i) const override { return Ok(Record, i) ? Record[i] : MixerLine{}; }
    void SelectRecordLine(int i) override
    {
        for (int k = 0; k < int(Record.size()); ++k)
            Record[std::size_t(k)].Selected = k == i;
    }
    void SetRecordLevel(int i, int level) override
    {
        if (Ok(Record, i))
            Record[i].Level = level < 0 ? 0 : level > 65535 ? 65535 : level;
    }
    void SetListen(int i, bool on) override
    {
        if (Ok(Record, i) && Record[i].HasListen)
            Record[i].Listen = on;
    }
    int OutputVolume() const override { return Volume; }
    void SetOutputVolume(int v) override { Volume = v < 0 ? 0 : v > 65535 ? 65535 : v; }
    int OutputBalance() const override { return Balance; }
    void SetOutputBalance(int b) override { Balance = b < 0 ? 0 : b > 100 ? 100 : b; }
    bool OutputMuted() const override { return Mute; }
    void SetOutputMuted(bool m) override { Mute = m; }

private:
    static bool Ok(const std::vector<MixerLine> &v, int i) { return i >= 0 && i < int(v.size()); }
};

// The first sound card's simple mixer, or nullptr without one.
std::unique_ptr<Mixer> CreateAlsaMixer();
// The card's mixer, or an empty one in memory.
std::unique_ptr<Mixer> CreateSystemMixer();

} // namespace tavrino::audio
