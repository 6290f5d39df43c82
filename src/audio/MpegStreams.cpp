// MPEG audio: decoding through mpg123, MP3 through LAME, MP2 through twolame.
// Built into the codec module (audio/CodecModule.h), not into the layer.

#include "audio/AudioStreams.h"

#include <algorithm>
#include <cerrno>
#include <lame/lame.h>
#include <mpg123.h>
#include <twolame.h>
#include <vector>

namespace tavrino::audio {

namespace {

// Owns the mpg123 handle, which it closes and deletes when destroyed. Read asks for frames ×
// Channels × 2 bytes of 16-bit samples and turns the bytes read back into whole frames.
class MpegSource : public AudioSource
{
public:
    explicit MpegSource(mpg123_handle *h) : h_(h) {}
    ~MpegSource() override
    {
        mpg123_close(h_);
        mpg123_delete(h_);
    }
    long Read(int16_t *dst, long frames) override
    {
        size_t done = 0;
        const int rc = mpg123_read(h_, dst, size_t(frames) * size_t(Channels) * 2, &done);
        // End of stream (DONE) and a format notice count as success and return whatever was read,
        // which may be 0 frames at the end.
        if (rc != MPG123_OK && rc != MPG123_DONE && rc != MPG123_NEW_FORMAT) {
            Error = mpg123_plain_strerror(rc);
            return -1;
        }
        return long(done / (2 * size_t(Channels)));
    }

private:
    mpg123_handle *h_;
};

// Encoder output goes straight to the file; MP3 may come back at the end
// to put the VBR summary into the first frame.
class FileSink : public AudioSink
{
protected:
    explicit FileSink(FilePtr f) : file_(std::move(f)) {}
    // A negative byte count is an encoder error code. Zero bytes writes nothing and succeeds, as
    // encoders may hold data back between calls.
    bool Put(const unsigned char *data, int bytes)
    {
        if (bytes < 0) {
            Error = "인코더 오류 " + std::to_string(bytes);
            return false;
        }
        if (bytes > 0 && std::fwrite(data, 1, size_t(bytes), file_.get()) != size_t(bytes)) {
            Error = WriteFailure(errno);
            return false;
        }
        return true;
    }
    bool Close() { return CloseWritten(file_, Error); }
    FilePtr file_;
    // A scratch buffer shared by the encoders, resized before every encode or flush call.
    std::vector<unsigned char> out_;
};

class LameSink : public FileSink
{
public:
    LameSink(FilePtr f, lame_global_flags *g, int channels, bool vbrTag)
        : FileSink(std::move(f)), g_(g), channels_(channels), vbrTag_(vbrTag)
    {
    }
    ~LameSink() override { lame_close(g_); }
    bool Write(const int16_t *src, long frames) override
    {
        // Room for the encoder's worst case: 1152 frames give 1152×5/4 + 7200 = 8640 bytes.
        out_.resize(size_t(frames) * 5 / 4 + 7200);
        std::vector<int16_t> copy(src, src + frames * channels_); // the encoder wants a writable buffer
        const int n =
            channels_ == 1
                ? lame_encode_buffer(g_, copy.data(), copy.data(), int(frames), out_.data(), int(out_.size()))
                : lame_encode_buffer_interleaved(g_, copy.data(), int(frames), out_.data(), int(out_.size()));
        return Put(out_.data(), n);
    }
    bool Finish() override
    {
        out_.resize(7200);
        if (!Put(out_.data(), lame_encode_flush(g_, out_.data(), int(out_.size()))))
            return false;
        if (vbrTag_) {
            // The tag frame is written only when the returned size fits the buffer. Seeking to
            // offset 0 then overwrites the first frame with the finished summary.
            const size_t n = lame_get_lametag_frame(g_, out_.data(), out_.size());
            if (n > 0 && n <= out_.size()) {
                // Going back flushes what is buffered. A FIFO cannot go back:
                // it keeps the first frame as written, which plays as silence.
                const bool back = std::fseek(file_.get(), 0, SEEK_SET) == 0;
                // ESPIPE, which a FIFO or other unseekable output returns, is let through. Any
                // other seek failure ends the write with an error.
                if (!back && errno != ESPIPE) {
                    Error = WriteFailure(errno);
                    return false;
                }
                if (back && !Put(out_.data(), int(n)))
                    return false;
            }
        }
        // The file is closed only after the flush and the tag have been written, so the tag is
        // part of what is closed.
        return Close();
    }

private:
    // Owned by this sink and released by lame_close in the destructor.
    lame_global_flags *g_;
    int channels_;
    bool vbrTag_;
};

class TwolameSink : public FileSink
{
public:
    TwolameSink(FilePtr f, twolame_options *o, int channels)
        : FileSink(std::move(f)), o_(o), channels_(channels)
    {
    }
    // twolame_close takes the address of the pointer it releases.
    ~TwolameSink() override { twolame_close(&o_); }
    bool Write(const int16_t *src, long frames) override
    {
        out_.resize(size_t(frames) * 2 + 16384);
        std::vector<short> copy(src, src + frames * channels_);
        const int n = channels_ == 1 ? twolame_encode_buffer(o_, copy.data(), copy.data(), int(frames),
                                                             out_.data(), int(out_.size()))
                                     : twolame_encode_buffer_interleaved(o_, copy.data(), int(frames),
                                                                         out_.data(), int(out_.size()));
        return Put(out_.data(), n);
    }
    bool Finish() override
    {
        out_.resize(16384);
        // The file is closed only if the flushed data was written.
        return Put(out_.data(), twolame_encode_flush(o_, out_.data(), int(out_.size()))) && Close();
    }

private:
    twolame_options *o_;
    int channels_;
};

void ApplyMp3Settings(lame_global_flags *g, const Mp3Config &s)
{
    // Any channel count other than 1 is encoded as two channels.
    lame_set_num_channels(g, s.Channels == 1 ? 1 : 2);
    lame_set_in_samplerate(g, s.SampleRate);
    lame_set_out_samplerate(g, s.SampleRate);
    static const MPEG_mode modes[] = {STEREO, JOINT_STEREO, JOINT_STEREO, DUAL_CHANNEL};
    // Modes 1..4 map to stereo, joint, joint and dual. Mode 3 differs from mode 2 only by force_ms
    // on the next line. Out-of-range modes are clamped first.
    lame_set_mode(g, s.Channels == 1 ? MONO : modes[std::clamp(s.ChannelMode, 1, 4) - 1]);
    lame_set_force_ms(g, s.Channels != 1 && s.ChannelMode == 3);
    lame_set_quality(g, std::clamp(s.EncoderQuality, 0, 9));
    switch (s.VbrMethod) {
    case -1:
        lame_set_VBR(g, vbr_off);
        lame_set_brate(g, s.Bitrate);
        break;
    case 4:
        lame_set_VBR(g, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(g, s.AbrBitrate);
        break;
    default:
        // Method 1 maps to vbr_rh and 0 to vbr_default. Methods 2 and 3 both map to vbr_mtrh.
        lame_set_VBR(g, s.VbrMethod == 1 ? vbr_rh : s.VbrMethod == 0 ? vbr_default : vbr_mtrh);
        lame_set_VBR_q(g, std::clamp(s.VbrQuality, 0, 9));
        // Bitrate serves as the VBR floor, and EnforceMinBitrate below decides whether the floor
        // holds.
        lame_set_VBR_min_bitrate_kbps(g, s.Bitrate);
        lame_set_VBR_max_bitrate_kbps(g, s.MaxVbrBitrate);
        break;
    }
    lame_set_VBR_hard_min(g, s.EnforceMinBitrate);
    // The tag frame (Xing for VBR, Info for constant bitrates) carries the
    // encoder's delay and padding, which decoders use to give back exactly
    // the samples that were encoded.
    lame_set_bWriteVbrTag(g, s.WriteVbrHeader);
    // -1 leaves the filter to the encoder, and a width is set only together with its frequency.
    if (s.HighpassFrequency >= 0) {
        lame_set_highpassfreq(g, s.HighpassFrequency);
        lame_set_highpasswidth(g, s.HighpassWidth);
    }
    if (s.LowpassFrequency >= 0) {
        lame_set_lowpassfreq(g, s.LowpassFrequency);
        lame_set_lowpasswidth(g, s.LowpassWidth);
    }
    lame_set_ATHonly(g, s.AthControl == 1);
    lame_set_noATH(g, s.AthControl == 2);
    lame_set_ATHshort(g, s.AthControl == 3);
    // Emphasis 2 (CCITT J.17) is sent as the encoder's code 3. Any other value sends 0.
    lame_set_emphasis(g, s.Emphasis == 1 ? 1 : s.Emphasis == 2 ? 3 : 0);
    lame_set_strict_ISO(g, s.StrictIso);
    lame_set_no_short_blocks(g, !s.ShortBlocks);
    lame_set_disable_reservoir(g, !s.BitReservoir);
    lame_set_allow_diff_short(g, s.BlockTypesDiffer);
    lame_set_error_protection(g, s.CrcProtection);
}

} // namespace

std::unique_ptr<AudioSource> OpenMpegSource(const std::string &path, std::string &error)
{
    // A function-local static runs the initialisation once, even when several threads open files
    // at the same time.
    static const int init = mpg123_init(); // once per process; harmless on newer versions
    (void)init;
    int rc = 0;
    mpg123_handle *h = mpg123_new(nullptr, &rc);
    if (!h) {
        error = mpg123_plain_strerror(rc);
        return nullptr;
    }
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Output is limited to signed 16-bit samples at the listed rates, in mono or stereo, which is
    // the shape Read's int16_t buffer needs.
    mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(h, path.c_str()) != MPG123_OK ||
        mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
        // Both an open failure and a format failure are reported through NotASoundText with
        // mpg123's own message.
        error = NotASoundText(mpg123_strerror(h));
        mpg123_delete(h);
        return nullptr;
    }
    // A non-empty refusal means the stream's rate or channel count is not accepted. Its text
    // becomes the caller's error.
    if (std::string refusal = StreamShapeRefusal(rate, channels); !refusal.empty()) {
        mpg123_delete(h);
        error = std::move(refusal);
        return nullptr;
    }
    // Allowing only the format just found keeps every later Read at the same rate, channel count
    // and encoding.
    mpg123_format_none(h); // the format stays fixed for the whole file
    mpg123_format(h, rate, channels, encoding);
    // Scanning reads through the whole stream so that mpg123_length gives a full frame count. A
    // negative (error) length is stored as 0 frames.
    mpg123_scan(h);
    auto s = std::make_unique<MpegSource>(h);
    s->Rate = int(rate);
    s->Channels = channels;
    s->Frames = std::max<int64_t>(0, mpg123_length(h));
    return s;
}

std::unique_ptr<AudioSink> CreateMp3Sink(int fd, const Mp3Config &s, std::string &error)
{
    lame_global_flags *g = lame_init();
    if (!g) {
        error = "MP3 인코더를 시작할 수 없습니다";
        return nullptr;
    }
    ApplyMp3Settings(g, s);
    // lame_init_params checks the combination of settings; a refusal frees the encoder before
    // returning.
    if (lame_init_params(g) < 0) {
        lame_close(g);
        error = "MP3 인코더가 이 설정을 받지 않습니다";
        return nullptr;
    }
    FilePtr f = OpenOutput(fd, error);
    if (!f) {
        lame_close(g);
        return nullptr;
    }
    // The tag flag is read back from the encoder after initialisation, not from s, so Finish
    // follows what the encoder accepted.
    return std::make_unique<LameSink>(std::move(f), g, s.Channels == 1 ? 1 : 2,
                                      lame_get_bWriteVbrTag(g) != 0);
}

std::unique_ptr<AudioSink> CreateMp2Sink(int fd, const AudioFormat &f, std::string &error)
{
    twolame_options *o = twolame_init();
    const int rate = TargetRate(f);
    const int channels = TargetChannels(f);
    static const TWOLAME_MPEG_mode modes[] = {TWOLAME_MONO, TWOLAME_STEREO, TWOLAME_JOINT_STEREO,
                                              TWOLAME_JOINT_STEREO, TWOLAME_DUAL_CHANNEL};
    twolame_set_num_channels(o, channels);
    twolame_set_in_samplerate(o, rate);
    twolame_set_out_samplerate(o, rate);
    // f.Code is clamped to 1..5 and picks mono, stereo, joint, joint or dual.
    twolame_set_mode(o, modes[std::clamp(f.Code, 1, 5) - 1]);
    // The bitrate comes from Mp2Kbps given the requested rate, the channel count and the requested
    // kbps.
    twolame_set_bitrate(o, Mp2Kbps(f.Rate, channels, f.Kbps));
    twolame_set_verbosity(o, 0);
    if (twolame_init_params(o) != 0) {
        twolame_close(&o);
        error = "MP2 인코더가 이 설정을 받지 않습니다";
        return nullptr;
    }
    FilePtr out = OpenOutput(fd, error);
    if (!out) {
        twolame_close(&o);
        return nullptr;
    }
    return std::make_unique<TwolameSink>(std::move(out), o, channels);
}

} // namespace tavrino::audio
