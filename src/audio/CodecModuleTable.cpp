// The codec module's table (audio/CodecModule.h): built into
// tavrino_codecs.so with the functions it names, not into the layer.

#include "audio/CodecModule.h"

namespace tavrino::audio {
namespace {

constexpr CodecEntries kEntries{
    .openSndfileSource = &OpenSndfileSource,
    .openMpegSource = &OpenMpegSource,
    .openG726Source = &OpenG726Source,
    .sndfileLeastBytes = &SndfileLeastBytes,
    .createSndfileSink = &CreateSndfileSink,
    .createG726Sink = &CreateG726Sink,
    .createMp3Sink = &CreateMp3Sink,
    .createMp2Sink = &CreateMp2Sink,
    .createOggSink = &CreateOggSink,
    .formatLikeFile = &FormatLikeFile,
    .newResampler = &NewResampler,
    .deleteResampler = &DeleteResampler,
    .runResampler = &RunResampler,
};

} // namespace
} // namespace tavrino::audio

extern "C" __attribute__((visibility("default"))) const tavrino::audio::CodecEntries *tavrino_codecs_entries()
{
    return &tavrino::audio::kEntries;
}
