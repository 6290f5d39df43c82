// Headerless G.726 and G.723 ADPCM through spandsp: one mono bit stream,
// codes packed from the high bit of each byte. Built into the codec module
// (audio/CodecModule.h), not into the layer.

#include "audio/AudioStreams.h"

#include <cerrno>
#include <filesystem>
#include <vector>

extern "C" {
#include <spandsp.h>
}

namespace tavrino::audio {

namespace {

// Lets unique_ptr free spandsp's state with g726_free.
struct G726Deleter
{
    void operator()(g726_state_t *s) const { g726_free(s); }
};
using G726Ptr = std::unique_ptr<g726_state_t, G726Deleter>;

// Reads as many bytes as the requested frames' codes fill, then decodes them into 16-bit mono
// samples.
class G726Source : public AudioSource
{
public:
    G726Source(FilePtr f, G726Ptr s, int bits) : file_(std::move(f)), state_(std::move(s)), bits_(bits) {}
    long Read(int16_t *dst, long frames) override
    {
        // Whole codes only: bytes for at most frames samples.
        const long bytes = frames * bits_ / 8;
        if (bytes <= 0)
            return 0;
        buffer_.resize(size_t(bytes));
        const size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
        // Returns 0 at end of file and -1 on a read error; otherwise the count of decoded samples.
        if (n == 0)
            return std::ferror(file_.get()) ? -1 : 0;
        return g726_decode(state_.get(), dst, buffer_.data(), int(n));
    }

private:
    FilePtr file_;
    G726Ptr state_;
    int bits_;
    std::vector<uint8_t> buffer_;
};

class G726Sink : public AudioSink
{
public:
    G726Sink(FilePtr f, G726Ptr s) : file_(std::move(f)), state_(std::move(s)) {}
    bool Write(const int16_t *src, long frames) override
    {
        buffer_.resize(size_t(frames) + 8);
        const int n = g726_encode(state_.get(), buffer_.data(), src, int(frames));
        if (std::fwrite(buffer_.data(), 1, size_t(n), file_.get()) != size_t(n)) {
            Error = WriteFailure(errno);
            return false;
        }
        return true;
    }
    bool Finish() override { return CloseWritten(file_, Error); }

private:
    FilePtr file_;
    G726Ptr state_;
    std::vector<uint8_t> buffer_;
};

} // namespace

std::unique_ptr<AudioSource> OpenG726Source(const std::string &path, const RawInput &raw, std::string &error)
{
    if (std::string refusal = StreamShapeRefusal(raw.Rate, 1); !refusal.empty()) {
        error = std::move(refusal);
        return nullptr;
    }
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "파일을 열 수 없습니다";
        return nullptr;
    }
    // Bits per code from the bit rate at 8000 codes a second; for example, 32000 gives 4.
    const int bitRate = G726BitRate(raw.Kind, raw.Code);
    G726Ptr s(g726_init(nullptr, bitRate, G726_ENCODING_LINEAR, G726_PACKING_LEFT));
    const int bits = bitRate / 8000;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    auto src = std::make_unique<G726Source>(std::move(f), std::move(s), bits);
    src->Rate = raw.Rate;
    src->Channels = 1;
    // Frames is estimated as the file's bits over bits per code, so 1000 bytes at 4 bits give
    // 2000; it is 0 when the size is unknown.
    src->Frames = ec ? 0 : int64_t(bytes) * 8 / bits;
    return src;
}

std::unique_ptr<AudioSink> CreateG726Sink(int fd, const AudioFormat &f, std::string &error)
{
    FilePtr out = OpenOutput(fd, error);
    if (!out)
        return nullptr;
    G726Ptr s(g726_init(nullptr, G726BitRate(f), G726_ENCODING_LINEAR, G726_PACKING_LEFT));
    return std::make_unique<G726Sink>(std::move(out), std::move(s));
}

} // namespace tavrino::audio
