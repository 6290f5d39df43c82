// Feeds arbitrary bytes to the score-file reader. A file it accepts must write
// back without error, and what the writer makes must read back to the same
// bytes. The text-field converters get the raw bytes too.

#include "model/ScoreFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

using namespace tavrino::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);

    const std::string_view raw(reinterpret_cast<const char *>(data), size < 300 ? size : 300);
    (void)DecodeCp949Field(bytes.first(raw.size()));
    const std::string field = EncodeCp949Field(raw, 81);
    if (field.size() != 81)
        std::abort();

    Score score;
    if (!DecodeScoreFile(bytes, score).Ok())
        return 0;
    std::vector<std::uint8_t> written;
    if (!EncodeScoreFile(score, written).Ok())
        std::abort(); // an accepted score must save
    Score again;
    if (!DecodeScoreFile(written, again).Ok())
        std::abort(); // and what was saved must load
    std::vector<std::uint8_t> rewritten;
    if (!EncodeScoreFile(again, rewritten).Ok() || rewritten != written)
        std::abort(); // to the same bytes
    return 0;
}
