// tests/data/all-elements.tavr is written from its builder: when the two
// differ, the builder's bytes go to the test output to be looked at and
// copied over the stored file.

#include "AllElementsFixture.h"
#include "model/ScoreFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

TEST(AllElementsFixture, FillsTwoPagesWithTheTupletsOnThePageTwo)
{
    alltest::AllElementsScore p;
    ASSERT_EQ(p.view().PageCount, 2);
    // PageData is indexed from 1, so this is page 2; its first line must open at or before measure
    // 23 (26 - 3) for all four tuplet measures to land on it.
    const ScorePage &second = p.view().PageData[2];
    EXPECT_LE(second.LineFirstMeasure[1], alltest::kFirstTupletMeasure);
    EXPECT_TRUE(p.window.PendingRenderMessages.empty());
}

TEST(AllElementsFixture, StoredFileMatchesTheBuilder)
{
    alltest::AllElementsScore p;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeScoreFile(p.score(), bytes).Ok());
    const std::string stored = std::string(TAVRINO_TEST_DATA) + "/all-elements.tavr";
    std::ifstream in(stored, std::ios::binary);
    // A missing stored file reads as no bytes, so it counts as differing and the current bytes are
    // still written out.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file != bytes) {
        const std::string fresh = std::string(TAVRINO_TEST_OUTPUT) + "/all-elements.tavr";
        // The bytes go out before FAIL() because FAIL() returns from the test.
        std::ofstream(fresh, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        FAIL() << stored << " differs from the builder; the current file is at " << fresh;
    }
    Score read;
    // The comparison passed, so decoding the stored file must give back the builder's counts: 2
    // staves, 26 measures, and as many notes and graphics.
    ASSERT_TRUE(ReadScoreFile(stored, read).Ok());
    EXPECT_EQ(read.StaffDataCount, 2);
    EXPECT_EQ(read.MeasureCount, alltest::kMeasures);
    EXPECT_EQ(read.NoteData.size(), p.score().NoteData.size());
    EXPECT_EQ(read.GraphicData.size(), p.score().GraphicData.size());
}
