// Replays the saved fuzzing inputs (tests/data/fuzz/): inputs that once crashed
// the reader or reached new code. Each must be refused or accepted cleanly, and
// an accepted one must save and load back to the same bytes.

#include "ScoreFileTestUtil.h"
#include "model/ScoreFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string_view>

using namespace tavrino::model;
using namespace scorefile_test;

TEST(ScoreFileFuzzCorpus, EverySavedInputIsRefusedOrLoadsAndSavesCleanly)
{
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(DataPath("fuzz"))) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const auto name = entry.path().filename().string();
        const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());

        const std::size_t head = std::min<std::size_t>(bytes.size(), 300);
        (void)DecodeCp949Field(std::span(bytes).first(head));
        EXPECT_EQ(
            EncodeCp949Field(std::string_view(reinterpret_cast<const char *>(bytes.data()), head), 81).size(),
            81u)
            << name;

        Score score;
        const ScoreFileResult read = DecodeScoreFile(bytes, score);
        if (!read.Ok()) {
            EXPECT_FALSE(read.Message.empty()) << name;
            continue;
        }
        std::vector<std::uint8_t> written;
        ASSERT_TRUE(EncodeScoreFile(score, written).Ok()) << name;
        Score again;
        ASSERT_TRUE(DecodeScoreFile(written, again).Ok()) << name;
        std::vector<std::uint8_t> rewritten;
        ASSERT_TRUE(EncodeScoreFile(again, rewritten).Ok()) << name;
        EXPECT_EQ(rewritten, written) << name; // bytes: a NaN may stay where nothing is placed
    }
    EXPECT_GT(files, 0);
}
