/*
 * Implements the Mixer interface over ALSA's simple-element mixer. CreateAlsaMixer opens,
 * attaches, registers and loads the "default" mixer, then the AlsaMixer constructor sorts the
 * active elements once into playback lines, record lines and a master; callers' line indices index
 * those lists, and an index out of range is ignored or yields defaults. Levels cross the interface
 * as 0..65535 and are scaled into each element's own range. Output volume and balance are kept in
 * the object and written together to the master's left and right channels. CreateSystemMixer falls
 * back to a MemoryMixer when ALSA cannot be opened.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <cmath>

namespace tavrino::audio {

namespace {

// A volume in the element's own range from 0..65535, and back.
long ToRange(int v, long lo, long hi)
{
    // Linear scaling with rounding: in a range 0..100, v = 32768 gives 100 × 32768 / 65535 ≈
    // 50.0008, so 50.
    return lo + long(std::lrint(double(hi - lo) * double(v) / 65535.0));
}
int FromRange(long v, long lo, long hi)
{
    // An empty or inverted range reads as 0 instead of dividing by zero; v = 50 in 0..100 gives
    // 32767.5, which rounds to 32768.
    return hi > lo ? int(std::lrint(65535.0 * double(v - lo) / double(hi - lo))) : 0;
}

class AlsaMixer final : public Mixer
{
public:
    explicit AlsaMixer(snd_mixer_t *m) : m_(m)
    {
        // One element may land in both lists, for instance one with both a playback switch and a
        // capture volume.
        for (snd_mixer_elem_t *e = snd_mixer_first_elem(m_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e))
                continue;
            if (snd_mixer_selem_has_playback_switch(e))
                playback_.push_back(e);
            if (snd_mixer_selem_has_capture_switch(e) || snd_mixer_selem_has_capture_volume(e))
                record_.push_back(e);
            // Without any playback-volume element master_ stays null, and the output methods then
            // read 0 or unmuted and write nothing.
            if (!master_ && snd_mixer_selem_has_playback_volume(e))
                master_ = e; // the first volume control is the card's master
        }
    }
    // The element pointers in the lists belong to this handle and are not used after it closes.
    ~AlsaMixer() override { snd_mixer_close(m_); }

    int PlaybackLineCount() const override { return int(playback_.size()); }
    std::string PlaybackLineName(int i) const override { return Name(At(playback_, i)); }
    bool PlaybackMuted(int i) const override
    {
        // Starting at 1 makes a bad index or an unread switch report unmuted; only the front-left
        // channel is read.
        int on = 1;
        if (auto *e = At(playback_, i))
            snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
        return on == 0;
    }
    void SetPlaybackMuted(int i, bool m) override
    {
        if (auto *e = At(playback_, i))
            snd_mixer_selem_set_playback_switch_all(e, m ? 0 : 1);
    }

    int RecordLineCount() const override { return int(record_.size()); }
    MixerLine RecordLine(int i) const override
    {
        MixerLine l;
        snd_mixer_elem_t *e = At(record_, i);
        if (!e)
            return l;
        l.Name = Name(e);
        // Selected keeps its default when the element has no capture switch or the read fails.
        int on = 0;
        if (snd_mixer_selem_has_capture_switch(e) &&
            snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on) == 0)
            l.Selected = on != 0;
        l.HasLevel = snd_mixer_selem_has_capture_volume(e);
        if (l.HasLevel) {
            long lo = 0, hi = 0, v = 0;
            snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
            snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v);
            l.Level = FromRange(v, lo, hi);
        }
        l.HasListen = snd_mixer_selem_has_playback_switch(e);
        if (l.HasListen) {
            int p = 0;
            snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &p);
            l.Listen = p != 0;
        }
        return l;
    }
    void SelectRecordLine(int i) override
    {
        // Only turns this line's capture switch on; other record lines are not switched off here.
        if (auto *e = At(record_, i); e && snd_mixer_selem_has_capture_switch(e))
            snd_mixer_selem_set_capture_switch_all(e, 1);
    }
    void SetRecordLevel(int i, int level) override
    {
        if (auto *e = At(record_, i); e && snd_mixer_selem_has_capture_volume(e)) {
            long lo = 0, hi = 0;
            snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
            snd_mixer_selem_set_capture_volume_all(e, ToRange(level, lo, hi));
        }
    }
    void SetListen(int i, bool on) override
    {
        if (auto *e = At(record_, i); e && snd_mixer_selem_has_playback_switch(e))
            snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0);
    }

    int OutputVolume() const override
    {
        if (!master_)
            return 0;
        long lo = 0, hi = 0, l = 0, r = 0;
        snd_mixer_selem_get_playback_volume_range(master_, &lo, &hi);
        snd_mixer_selem_get_playback_volume(master_, SND_MIXER_SCHN_FRONT_LEFT, &l);
        snd_mixer_selem_get_playback_volume(master_, SND_MIXER_SCHN_FRONT_RIGHT, &r);
        // Taking the louder channel keeps a balance cut on one side from lowering the reported
        // volume.
        return FromRange(std::max(l, r), lo, hi);
    }
    void SetOutputVolume(int v) override
    {
        volume_ = v;
        ApplyMaster();
    }
    int OutputBalance() const override { return balance_; }
    void SetOutputBalance(int b) override
    {
        // Re-reading the card first matters because volume_ starts at 0: without it, a first
        // balance change before any SetOutputVolume would silence both channels.
        volume_ = OutputVolume();
        balance_ = std::clamp(b, 0, 100);
        ApplyMaster();
    }
    bool OutputMuted() const override
    {
        int on = 1;
        if (master_ && snd_mixer_selem_has_playback_switch(master_))
            snd_mixer_selem_get_playback_switch(master_, SND_MIXER_SCHN_FRONT_LEFT, &on);
        return on == 0;
    }
    void SetOutputMuted(bool m) override
    {
        if (master_ && snd_mixer_selem_has_playback_switch(master_))
            snd_mixer_selem_set_playback_switch_all(master_, m ? 0 : 1);
    }

private:
    static snd_mixer_elem_t *At(const std::vector<snd_mixer_elem_t *> &v, int i)
    {
        return i >= 0 && i < int(v.size()) ? v[std::size_t(i)] : nullptr;
    }
    static std::string Name(snd_mixer_elem_t *e) { return e ? snd_mixer_selem_get_name(e) : ""; }
    // Balance takes volume from the far side: 0 all left, 100 all right.
    void ApplyMaster()
    {
        if (!master_)
            return;
        long lo = 0, hi = 0;
        snd_mixer_selem_get_playback_volume_range(master_, &lo, &hi);
        // Balance 75 gives left = 25 / 50 = 0.5 and right = 1.0, so a volume of 40000 writes 20000
        // left and 40000 right, each scaled by ToRange.
        const double left = balance_ <= 50 ? 1.0 : double(100 - balance_) / 50.0;
        const double right = balance_ >= 50 ? 1.0 : double(balance_) / 50.0;
        snd_mixer_selem_set_playback_volume(master_, SND_MIXER_SCHN_FRONT_LEFT,
                                            ToRange(int(volume_ * left), lo, hi));
        snd_mixer_selem_set_playback_volume(master_, SND_MIXER_SCHN_FRONT_RIGHT,
                                            ToRange(int(volume_ * right), lo, hi));
    }

    snd_mixer_t *m_;
    std::vector<snd_mixer_elem_t *> playback_;
    std::vector<snd_mixer_elem_t *> record_;
    snd_mixer_elem_t *master_ = nullptr;
    int volume_ = 0;
    int balance_ = 50;
};

// Discards every message the library would print.
void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}

} // namespace

std::unique_ptr<Mixer> CreateAlsaMixer()
{
    // A machine without a card is normal here: the library's complaints go.
    snd_lib_error_set_handler(&QuietAlsa);
    snd_mixer_t *m = nullptr;
    if (snd_mixer_open(&m, 0) < 0)
        return nullptr;
    if (snd_mixer_attach(m, "default") < 0 || snd_mixer_selem_register(m, nullptr, nullptr) < 0 ||
        snd_mixer_load(m) < 0) {
        // The handle is closed here because no AlsaMixer was made to own it.
        snd_mixer_close(m);
        return nullptr;
    }
    return std::make_unique<AlsaMixer>(m);
}

std::unique_ptr<Mixer> CreateSystemMixer()
{
    if (auto m = CreateAlsaMixer())
        return m;
    // Used whenever ALSA fails, so callers always get a mixer.
    return std::make_unique<MemoryMixer>();
}

} // namespace tavrino::audio
