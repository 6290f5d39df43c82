// SampleAdapter's resampler stages through libsamplerate; built into the
// codec module (audio/CodecModule.h), not into the layer.

#include "audio/CodecModule.h"

#include <cmath>
#include <samplerate.h>

namespace tavrino::audio {

SRC_STATE_tag *NewResampler(int channels, std::string &error)
{
    int err = 0;
    SRC_STATE *state = src_new(SRC_SINC_FASTEST, channels, &err);
    if (!state)
        error = src_strerror(err);
    return state;
}

void DeleteResampler(SRC_STATE_tag *state)
{
    src_delete(state);
}

bool RunResampler(SRC_STATE_tag *state, int channels, double ratio, const float *src, long frames, bool last,
                  std::vector<float> &out, std::string &error)
{
    const int ch = channels;
    out.resize(size_t(std::ceil(double(frames) * ratio) + 256) * size_t(ch));
    long count = 0;
    // The converter adds the zeros that bring out its last frames only when
    // given an input buffer, even an empty one.
    static const float kNoInput[2] = {};
    SRC_DATA d{};
    d.data_in = src ? src : kNoInput;
    d.input_frames = frames;
    d.src_ratio = ratio;
    d.end_of_input = last ? 1 : 0;
    // The converter may hand back less than it could; go on until it has
    // taken all input (and, at the end, given all it holds).
    for (;;) {
        d.data_out = out.data() + count * ch;
        d.output_frames = long(out.size()) / ch - count;
        if (const int rc = src_process(state, &d); rc != 0) {
            error = src_strerror(rc);
            out.clear();
            return false;
        }
        count += d.output_frames_gen;
        d.data_in += d.input_frames_used * ch;
        d.input_frames -= d.input_frames_used;
        if (d.input_frames <= 0 && (!last || d.output_frames_gen == 0))
            break;
        if (long(out.size()) / ch - count < 64)
            out.resize(out.size() * 2);
    }
    out.resize(size_t(count) * size_t(ch));
    return true;
}

} // namespace tavrino::audio
