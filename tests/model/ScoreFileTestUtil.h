/*
 * Helpers for the score-file tests. DataPath locates a fixture under the directory given by the
 * TAVRINO_TEST_DATA macro, ReadBytes loads that file whole, and ExpectSameScore checks two loaded
 * scores field by field.
 */
#pragma once

// Shared by the score-file tests: fixture access and a field-by-field
// comparison of two scores.

#include "model/Score.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace scorefile_test {

inline std::filesystem::path DataPath(const std::string &name)
{
    return std::filesystem::path(TAVRINO_TEST_DATA) / name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    // EXPECT rather than ASSERT means a missing fixture is reported, yet the caller still gets a
    // vector, which is then empty.
    EXPECT_TRUE(in.good()) << p;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void ExpectSameScore(const tavrino::model::Score &a, const tavrino::model::Score &b)
{
    // Each field has its own expectation, so one mismatch does not hide others in the same run.
    EXPECT_EQ(a.StaffDataCount, b.StaffDataCount);
    EXPECT_EQ(a.MeasureCount, b.MeasureCount);
    EXPECT_TRUE(a.FileInfo == b.FileInfo);
    EXPECT_TRUE(a.StaffData == b.StaffData);
    EXPECT_TRUE(a.ScoreData == b.ScoreData);
    EXPECT_TRUE(a.SymbolData == b.SymbolData);
    EXPECT_TRUE(a.NoteData == b.NoteData);
    EXPECT_TRUE(a.MeasureData == b.MeasureData);
    EXPECT_TRUE(a.StringData == b.StringData);
    EXPECT_TRUE(a.GraphicData == b.GraphicData);
    EXPECT_TRUE(a.StaffMeasureData == b.StaffMeasureData);
}

} // namespace scorefile_test
