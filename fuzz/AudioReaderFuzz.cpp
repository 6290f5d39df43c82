// Feeds arbitrary bytes to the audio readers of the conversion window and the
// wave editor (AudioReaderInput.h): nothing may crash, and what a reader
// accepts keeps the shape it promised.

#include "AudioReaderInput.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One folder per process: parallel jobs share the machine's temporary folder.
    static const std::filesystem::path dir = [] {
        const char *shm = "/dev/shm";
        std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("tavrino-audio-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    audiofuzz::ReadInput(data, size, dir);
    return 0;
}
