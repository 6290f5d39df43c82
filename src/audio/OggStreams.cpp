// Ogg Vorbis through libvorbisenc: by nominal bitrate, managed between a
// minimum and a maximum, or by quality. Built into the codec module
// (audio/CodecModule.h), not into the layer.

#include "audio/AudioStreams.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vorbis/vorbisenc.h>

namespace tavrino::audio {

namespace {

// Calls must come in order: construct, configure Info(), Start, any number of Write calls, then
// Finish. started_ marks that Start set up the dsp, block and stream states, which the destructor
// clears only in that case.
class OggSink : public AudioSink
{
public:
    OggSink(FilePtr f, int channels) : file_(std::move(f)), channels_(channels)
    {
        vorbis_info_init(&vi_);
        vorbis_comment_init(&vc_);
    }
    ~OggSink() override
    {
        if (started_) {
            ogg_stream_clear(&os_);
            vorbis_block_clear(&vb_);
            vorbis_dsp_clear(&vd_);
        }
        vorbis_comment_clear(&vc_);
        vorbis_info_clear(&vi_);
    }

    vorbis_info *Info() { return &vi_; }

    bool Start()
    {
        vorbis_analysis_init(&vd_, &vi_);
        vorbis_block_init(&vd_, &vb_);
        std::srand(unsigned(std::time(nullptr)));
        // Each Ogg stream needs a serial number, taken here from rand seeded with the current
        // time.
        ogg_stream_init(&os_, std::rand());
        started_ = true;
        ogg_packet header, comments, codebooks;
        vorbis_comment_add_tag(&vc_, "ENCODER", "Tavrino");
        vorbis_analysis_headerout(&vd_, &vc_, &header, &comments, &codebooks);
        ogg_stream_packetin(&os_, &header);
        ogg_stream_packetin(&os_, &comments);
        ogg_stream_packetin(&os_, &codebooks);
        ogg_page og;
        // Flushing pushes the three header packets out as complete pages before any audio, so
        // audio starts on a fresh page.
        while (ogg_stream_flush(&os_, &og) != 0)
            if (!PutPage(og))
                return false;
        return true;
    }

    bool Write(const int16_t *src, long frames) override
    {
        float **buffer = vorbis_analysis_buffer(&vd_, int(frames));
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels_; ++c)
                buffer[c][i] = float(src[i * channels_ + c]) / 32768.0f;
        vorbis_analysis_wrote(&vd_, int(frames));
        return Drain();
    }

    bool Finish() override
    {
        // Writing 0 frames marks the end of the stream, so Drain emits the remaining blocks and
        // the final page.
        vorbis_analysis_wrote(&vd_, 0);
        return Drain() && CloseWritten(file_, Error);
    }

private:
    bool PutPage(const ogg_page &og)
    {
        if (std::fwrite(og.header, 1, size_t(og.header_len), file_.get()) != size_t(og.header_len) ||
            std::fwrite(og.body, 1, size_t(og.body_len), file_.get()) != size_t(og.body_len)) {
            Error = WriteFailure(errno);
            return false;
        }
        return true;
    }
    bool Drain()
    {
        // Blocks become packets and packets become pages. pageout returns only full pages, so a
        // partial page waits for later data or the end of the stream.
        while (vorbis_analysis_blockout(&vd_, &vb_) == 1) {
            vorbis_analysis(&vb_, nullptr);
            vorbis_bitrate_addblock(&vb_);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd_, &op)) {
                ogg_stream_packetin(&os_, &op);
                ogg_page og;
                while (ogg_stream_pageout(&os_, &og) != 0)
                    if (!PutPage(og))
                        return false;
            }
        }
        return true;
    }

    FilePtr file_;
    int channels_;
    bool started_ = false;
    vorbis_info vi_;
    vorbis_comment vc_;
    vorbis_dsp_state vd_;
    vorbis_block vb_;
    ogg_stream_state os_;
};

} // namespace

std::unique_ptr<AudioSink> CreateOggSink(int fd, const AudioFormat &f, std::string &error)
{
    FilePtr out = OpenOutput(fd, error);
    if (!out)
        return nullptr;
    const int rate = TargetRate(f);
    const int channels = TargetChannels(f);
    auto sink = std::make_unique<OggSink>(std::move(out), channels);
    // A negative kbps becomes -1, which leaves that bound unset; 128 becomes 128000 bits/s.
    const auto kbits = [](int kbps) { return kbps < 0 ? -1L : long(kbps) * 1000; };
    // A non-negative Quality selects quality mode, in thousandths: 400 gives 0.4. Otherwise the
    // nominal, minimum and maximum bitrates are used.
    const int rc = f.Quality >= 0
                       ? vorbis_encode_init_vbr(sink->Info(), channels, rate, float(f.Quality) / 1000.0f)
                       : vorbis_encode_init(sink->Info(), channels, rate, kbits(f.MaxKbps), kbits(f.Kbps),
                                            kbits(f.MinKbps));
    // Returning here destroys the sink, which clears the vorbis info and comment and closes
    // nothing further, because Start has not run.
    if (rc != 0) {
        error = "Ogg Vorbis 인코더가 이 설정을 받지 않습니다";
        return nullptr;
    }
    if (!sink->Start()) {
        error = sink->Error;
        return nullptr;
    }
    return sink;
}

} // namespace tavrino::audio
