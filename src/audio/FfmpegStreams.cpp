// Other containers through FFmpeg: decoding anything it knows, and writing
// Windows Media Audio 2 in ASF. Built into the module tavrino_ffmpeg.so
// (audio/FfmpegModule.h), not into the layer.

#include "audio/AudioStreams.h"
#include "audio/FfmpegModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavrino::audio {

namespace {

std::string AvError(int rc)
{
    // A system error in the project's words where it has them.
    if (rc < 0 && !model::SystemErrorWords(AVUNERROR(rc)).empty())
        return model::WriteErrorText(AVUNERROR(rc));
    // Otherwise FFmpeg's own text, in a buffer sized for its longest message.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    return text;
}

// Both Open methods hold one as a function-local static, so the log level drops to errors only the
// first time either runs.
struct Quiet
{
    Quiet() { av_log_set_level(AV_LOG_ERROR); }
};

// Decodes the best audio stream of any container FFmpeg opens. Every frame is resampled to
// interleaved 16-bit at the decoder's opening rate, in mono or stereo, into a queue that Read
// drains.
class FfmpegSource : public AudioSource
{
public:
    // Also runs after a failed Open, so any member may still hold its null default here.
    ~FfmpegSource() override
    {
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
        av_channel_layout_uninit(&outLayout_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    bool Open(const std::string &path, std::string &error)
    {
        static Quiet quiet;
        // A failed open and a failed stream probe share one branch; rc keeps whichever code
        // failed.
        int rc = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        if (rc < 0 || (rc = avformat_find_stream_info(format_, nullptr)) < 0) {
            error = NotASoundText(AvError(rc));
            return false;
        }
        const AVCodec *dec = nullptr;
        // stream_ is the chosen stream's index; DecodeMore skips packets of every other stream.
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &dec, 0);
        if (stream_ < 0 || !dec) {
            error = NotASoundText("오디오 트랙이 없습니다");
            return false;
        }
        AVStream *st = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(dec);
        if ((rc = avcodec_parameters_to_context(codec_, st->codecpar)) < 0 ||
            (rc = avcodec_open2(codec_, dec, nullptr)) < 0) {
            error = NotASoundText(AvError(rc));
            return false;
        }
        // The decoder's first shape is checked here; Prepare checks each later frame again,
        // because a stream's shape can change.
        const std::string refusal = StreamShapeRefusal(codec_->sample_rate, codec_->ch_layout.nb_channels);
        if (!refusal.empty()) {
            error = refusal;
            return false;
        }
        // What every frame is brought to: the first layout's rate, and mono
        // or stereo.
        Rate = codec_->sample_rate;
        // The resampler mixes more than two channels down to stereo; for example, 6 channels give
        // Channels 2.
        Channels = std::min(codec_->ch_layout.nb_channels, 2);
        av_channel_layout_default(&outLayout_, Channels);
        // Frames is an estimate, taken from the stream's duration in its time base or else from
        // the container's in AV_TIME_BASE units. For example, 90000 ticks of 1/90000 s at 44100 Hz
        // give 44100. With neither duration, Frames is not set here.
        if (st->duration > 0)
            Frames = av_rescale_q(st->duration, st->time_base, AVRational{1, Rate});
        else if (format_->duration > 0)
            Frames = av_rescale(format_->duration, Rate, AV_TIME_BASE);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return true;
    }

    // Decodes until the queue holds frames*Channels samples or the stream has ended, then copies
    // out whole frames. A short count and then 0 mark the end; -1 means a failure, with Error set.
    long Read(int16_t *dst, long frames) override
    {
        while (long(pending_.size()) < frames * Channels && !ended_)
            if (!DecodeMore())
                return -1;
        // Whole frames only: with 2 channels and 7 samples queued, 3 frames are copied and one
        // sample waits.
        const long n = std::min<long>(frames, long(pending_.size()) / Channels);
        std::copy_n(pending_.begin(), n * Channels, dst);
        pending_.erase(pending_.begin(), pending_.begin() + n * Channels);
        return n;
    }

private:
    // A resampler for frames of in's layout, format and rate; the one in use
    // is kept while they stay the same. A stream may change them between
    // frames (a joined file, a damaged header): what the old resampler still
    // holds is taken out first.
    bool Prepare(const AVFrame *in)
    {
        // Fast path: when rate, format and layout match the last frame, the resampler is kept
        // along with the samples it still buffers.
        if (swr_ && in->sample_rate == inRate_ && in->format == inFormat_ &&
            av_channel_layout_compare(&in->ch_layout, &inLayout_) == 0)
            return true;
        const std::string refusal = StreamShapeRefusal(in->sample_rate, in->ch_layout.nb_channels);
        if (!refusal.empty()) {
            Error = refusal;
            return false;
        }
        // Convert(nullptr) flushes what the old resampler buffers into pending_ before it is
        // freed.
        if (swr_ && !Convert(nullptr))
            return false;
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
        // inLayout_ keeps the frame's own layout for the comparison above; from is the layout the
        // resampler is told.
        int rc = av_channel_layout_copy(&inLayout_, &in->ch_layout);
        // Channels without named positions are taken in the usual order.
        AVChannelLayout from{};
        if (rc >= 0 && inLayout_.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&from, inLayout_.nb_channels);
        else if (rc >= 0)
            rc = av_channel_layout_copy(&from, &inLayout_);
        // The output is always outLayout_, interleaved S16 at Rate, whatever the input.
        if (rc >= 0)
            rc = swr_alloc_set_opts2(&swr_, &outLayout_, AV_SAMPLE_FMT_S16, Rate, &from,
                                     AVSampleFormat(in->format), in->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&from);
        if (rc >= 0)
            rc = swr_init(swr_);
        // Any failure along the chain frees the half-made resampler, so the next frame builds one
        // from scratch.
        if (rc < 0) {
            swr_free(&swr_);
            Error = AvError(rc);
            return false;
        }
        // Recorded only after swr_init has succeeded.
        inRate_ = in->sample_rate;
        inFormat_ = in->format;
        return true;
    }

    // Converts one decoded frame; without one, empties the resampler.
    bool Convert(const AVFrame *in)
    {
        if (in && !Prepare(in))
            return false;
        if (!swr_)
            return true;
        // Room for this input plus what the resampler has buffered; when flushing, in is null and
        // no new samples are counted.
        const int room = swr_get_out_samples(swr_, in ? in->nb_samples : 0);
        if (room <= 0)
            return true;
        std::vector<int16_t> out(size_t(room) * size_t(Channels));
        // Interleaved S16 uses a single plane.
        uint8_t *planes[] = {reinterpret_cast<uint8_t *>(out.data())};
        const int n =
            swr_convert(swr_, planes, room, in ? const_cast<const uint8_t **>(in->extended_data) : nullptr,
                        in ? in->nb_samples : 0);
        if (n < 0) {
            Error = AvError(n);
            return false;
        }
        // Only the n frames actually produced are queued.
        pending_.insert(pending_.end(), out.begin(), out.begin() + n * Channels);
        return true;
    }

    // One packet's worth of samples (or the decoder's tail at the end).
    bool DecodeMore()
    {
        // Any failed read, end of file or not, is taken as the end: a null packet puts the decoder
        // into draining.
        int rc = av_read_frame(format_, packet_);
        if (rc < 0) {
            avcodec_send_packet(codec_, nullptr);
        } else if (packet_->stream_index != stream_) {
            av_packet_unref(packet_);
            return true;
        } else {
            rc = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            // EAGAIN and invalid data are passed over: the packet is dropped and decoding goes on.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                Error = AvError(rc);
                return false;
            }
            // rc is reset so that only a failed read counts as draining below.
            rc = 0;
        }
        const bool draining = rc < 0;
        // Takes every frame the decoder has ready; EAGAIN means it wants another packet, and EOF
        // means draining is done.
        for (;;) {
            const int got = avcodec_receive_frame(codec_, frame_);
            if (got == AVERROR(EAGAIN))
                return true;
            if (got == AVERROR_EOF)
                break;
            if (got < 0) {
                Error = AvError(got);
                return false;
            }
            const bool ok = Convert(frame_);
            av_frame_unref(frame_);
            if (!ok)
                return false;
        }
        // After the decoder's tail, the resampler's tail is flushed, and ended_ stops Read from
        // asking for more.
        if (draining) {
            ended_ = true;
            return Convert(nullptr);
        }
        return true;
    }

    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    SwrContext *swr_ = nullptr;
    // inLayout_, inRate_ and inFormat_ describe the frames the current resampler was made for.
    AVChannelLayout inLayout_{};
    AVChannelLayout outLayout_{};
    int inRate_ = 0;
    int inFormat_ = -1;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    int stream_ = -1;
    bool ended_ = false;
    // Interleaved samples decoded but not yet read.
    std::deque<int16_t> pending_;
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using PacketBytes = const uint8_t *;
#else
using PacketBytes = uint8_t *;
#endif

// The muxer's output calls over a descriptor (its address is the opaque).
int WriteToFd(void *opaque, PacketBytes buf, int size)
{
    const int fd = *static_cast<int *>(opaque);
    // Loops until all size bytes are written, retrying on EINTR. A zero-byte write counts as
    // ENOSPC, so a partial write is never reported to FFmpeg as success.
    for (int done = 0; done < size;) {
        const ssize_t n = ::write(fd, buf + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return AVERROR(n < 0 ? errno : ENOSPC);
        done += int(n);
    }
    return size;
}

// Answers FFmpeg's size query with fstat and strips AVSEEK_FORCE before passing whence to lseek;
// errors return as negative AVERROR codes.
int64_t SeekInFd(void *opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int *>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat st
        {
        };
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Encodes interleaved 16-bit samples to WMA v2 in ASF, written through a copy of the caller's
// descriptor. Write buffers into whole encoder frames; Finish pads the tail, drains the encoder,
// writes the trailer and closes the copy.
class WmaSink : public AudioSink
{
public:
    // When Finish did not complete, the trailer is still written if the header was. The I/O buffer
    // is freed on its own, because avio_context_free does not free it.
    ~WmaSink() override
    {
        if (format_ && format_->pb) {
            if (headerWritten_ && !finished_)
                av_write_trailer(format_);
            av_freep(&format_->pb->buffer);
            avio_context_free(&format_->pb);
        }
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_free_context(format_);
        // Only the copy is closed, and only when Finish has not already closed it.
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool Open(int fd, const WmaProfile &p, std::string &error)
    {
        static Quiet quiet;
        // A failed allocation and a missing WMA v2 encoder give the same message.
        int rc = avformat_alloc_output_context2(&format_, nullptr, "asf", nullptr);
        const AVCodec *enc = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (rc < 0 || !enc) {
            error = "WMA 인코더가 없습니다";
            return false;
        }
        // The stream's parameters are copied from the encoder only after it opens.
        AVStream *st = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(enc);
        // The encoder is given planar float; EncodeFrame converts the 16-bit input into it.
        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec_->sample_rate = p.Rate;
        codec_->bit_rate = int64_t(p.Kbps) * 1000;
        av_channel_layout_default(&codec_->ch_layout, p.Channels);
        codec_->time_base = AVRational{1, p.Rate};
        // When ASF asks for global headers, the encoder is told to produce them.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(codec_, enc, nullptr)) < 0) {
            error = "이 WMA 프로필은 이 시스템의 인코더로 만들 수 없습니다";
            return false;
        }
        avcodec_parameters_from_context(st->codecpar, codec_);
        st->time_base = codec_->time_base;
        // The muxer writes through the descriptor it is handed, never by name.
        fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        constexpr int kBufferBytes = 65536;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferBytes));
        // A write-enabled AVIO context over the copy, with fd_'s address as its opaque; on failure
        // pb stays null and the buffer is freed below.
        format_->pb = fd_ >= 0 && buffer
                          ? avio_alloc_context(buffer, kBufferBytes, 1, &fd_, nullptr, &WriteToFd, &SeekInFd)
                          : nullptr;
        if (!format_->pb) {
            av_free(buffer);
            // Without a copy, errno from fcntl names the cause; otherwise an allocation failed.
            error = fd_ < 0 ? WriteFailure(errno) : "메모리가 부족합니다";
            return false;
        }
        // With custom I/O the muxer does not close pb itself, so the destructor frees it.
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        if ((rc = avformat_write_header(format_, nullptr)) < 0) {
            error = AvError(rc);
            return false;
        }
        // From here on, the destructor writes the trailer if Finish does not.
        headerWritten_ = true;
        stream_ = st;
        channels_ = p.Channels;
        // An encoder that reports frame size 0 gets 2048 samples per frame.
        frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 2048;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        return true;
    }

    // Queues frames*channels_ samples and encodes every whole frame; for example, with frameSize_
    // 2048 in stereo, encoding starts once 4096 samples are queued and the rest wait.
    bool Write(const int16_t *src, long frames) override
    {
        pending_.insert(pending_.end(), src, src + frames * channels_);
        while (long(pending_.size()) >= long(frameSize_) * channels_)
            if (!EncodeFrame(frameSize_))
                return false;
        return true;
    }

    bool Finish() override
    {
        if (!pending_.empty()) {
            // The encoder takes whole frames only: the tail is padded with silence.
            pending_.resize(size_t(frameSize_) * size_t(channels_), 0);
            if (!EncodeFrame(frameSize_))
                return false;
        }
        // A null frame drains the encoder's remaining packets.
        if (!Encode(nullptr))
            return false;
        // Set before the trailer, so the destructor never writes it twice, even if this call
        // fails.
        finished_ = true;
        int rc = av_write_trailer(format_);
        if (rc >= 0) {
            // pb->error catches failures of buffered writes that surfaced during the flush.
            avio_flush(format_->pb);
            rc = format_->pb->error;
        }
        // The copy is closed here so that a failed close reports as an error; fd_ becomes -1 so
        // the destructor does not close it again.
        if (rc >= 0 && ::close(std::exchange(fd_, -1)) != 0)
            rc = AVERROR(errno);
        if (rc < 0) {
            Error = AvError(rc);
            return false;
        }
        return true;
    }

private:
    // Takes samples frames from the front of pending_ and scales each 16-bit value by 1/32768 into
    // its channel's plane, so -32768 becomes -1.0. pts counts samples from 0.
    bool EncodeFrame(int samples)
    {
        av_frame_unref(frame_);
        frame_->nb_samples = samples;
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        // The frame is unrefed and rebuilt for every call, with a fresh buffer.
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0) {
            Error = "메모리가 부족합니다";
            return false;
        }
        for (int c = 0; c < channels_; ++c) {
            float *plane = reinterpret_cast<float *>(frame_->extended_data[c]);
            for (int i = 0; i < samples; ++i)
                plane[i] = float(pending_[size_t(i * channels_ + c)]) / 32768.0f;
        }
        pending_.erase(pending_.begin(), pending_.begin() + samples * channels_);
        frame_->pts = pts_;
        pts_ += samples;
        return Encode(frame_);
    }

    // Sends one frame, or null to drain, then writes every ready packet with timestamps moved from
    // 1/rate to the stream's time base. EAGAIN or EOF ends the loop normally; any other code
    // fails.
    bool Encode(AVFrame *frame)
    {
        int rc = avcodec_send_frame(codec_, frame);
        if (rc < 0) {
            Error = AvError(rc);
            return false;
        }
        while ((rc = avcodec_receive_packet(codec_, packet_)) >= 0) {
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            rc = av_interleaved_write_frame(format_, packet_);
            if (rc < 0) {
                Error = AvError(rc);
                return false;
            }
        }
        return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
    }

    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    AVStream *stream_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    int fd_ = -1; // a copy of the descriptor handed over
    bool headerWritten_ = false;
    bool finished_ = false;
    // Open sets channels_ and frameSize_; between Write calls, pending_ holds less than one whole
    // frame.
    int channels_ = 2;
    int frameSize_ = 2048;
    int64_t pts_ = 0;
    std::vector<int16_t> pending_;
};

} // namespace

// On failure, error keeps Open's text.
std::unique_ptr<AudioSource> OpenFfmpegSource(const std::string &path, std::string &error)
{
    auto s = std::make_unique<FfmpegSource>();
    if (!s->Open(path, error))
        return nullptr;
    return s;
}

std::unique_ptr<AudioSink> CreateWmaSink(int fd, const AudioFormat &f, std::string &error)
{
    const WmaProfile &p = WmaProfileAt(f.Profile);
    // A profile below the encoder's minimum bitrate is refused before any output is made.
    if (p.Kbps < kWmaMinKbps) {
        error = "이 WMA 프로필은 이 시스템의 인코더로 만들 수 없습니다";
        return nullptr;
    }
    auto s = std::make_unique<WmaSink>();
    if (!s->Open(fd, p, error))
        return nullptr;
    return s;
}

} // namespace tavrino::audio

// The symbol the loader looks up by name.
extern "C" __attribute__((visibility("default"))) const tavrino::audio::FfmpegEntries *
tavrino_ffmpeg_entries()
{
    // Static, so the table's address stays valid as long as the module is loaded.
    static const tavrino::audio::FfmpegEntries entries{&tavrino::audio::OpenFfmpegSource,
                                                       &tavrino::audio::CreateWmaSink};
    return &entries;
}
