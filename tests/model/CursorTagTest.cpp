/*
 * Checks the cursor tag, the text "staff,measure,x,line". LeadingNumber reads the number at a
 * string's start, or 0 when there is none. MakeCursorTag writes the four fields with x as the
 * float's shortest text. ParseCursorTag reads them back into fields with HasComma and WellFormed
 * flags. GetCursorMeasure gives the measure of a well-formed tag, and 1 for any other tag.
 */
#include "model/CursorTag.h"

#include <gtest/gtest.h>

using namespace tavrino::model;

TEST(CursorTag, LeadingNumberReadsTheNumberAtTheStart)
{
    EXPECT_DOUBLE_EQ(LeadingNumber("12abc"), 12.0);
    EXPECT_DOUBLE_EQ(LeadingNumber(" -3.5x"), -3.5);
    EXPECT_DOUBLE_EQ(LeadingNumber(".5"), 0.5);
    EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0.0);
    EXPECT_DOUBLE_EQ(LeadingNumber(""), 0.0);
    EXPECT_DOUBLE_EQ(LeadingNumber("-"), 0.0);
}

TEST(CursorTag, WrittenTagReadsBack)
{
    const std::string tag = MakeCursorTag(2, 17, 0.5f, 3);
    EXPECT_EQ(tag, "2,17,0.5,3");
    const CursorTagFields f = ParseCursorTag(tag);
    EXPECT_TRUE(f.WellFormed);
    EXPECT_EQ(f.Staff, 2);
    EXPECT_EQ(f.Measure, 17);
    EXPECT_EQ(f.X, 0.5);
    EXPECT_EQ(f.Line, 3);
}

TEST(CursorTag, FormsThatAreRefused)
{
    struct Case
    {
        const char *tag;
        bool hasComma, wellFormed;
        double measure;
    };
    // An empty field makes a tag not well formed, but a field that is no number does not:
    // "1,x,3,1" is well formed with measure 0. The measure is still read from a tag that is not
    // well formed, as with "1,2".
    const Case cases[] = {
        {"", false, false, 0},          {"1", false, false, 0},     {",2,3,1", true, false, 2},
        {"1,2", true, false, 2},        {"1,,3,1", true, false, 0}, {"1,x,3,1", true, true, 0},
        {"1,2.6,3,1", true, true, 2.6},
    };
    for (const Case &c : cases) {
        const CursorTagFields f = ParseCursorTag(c.tag);
        EXPECT_EQ(f.HasComma, c.hasComma) << c.tag;
        EXPECT_EQ(f.WellFormed, c.wellFormed) << c.tag;
        EXPECT_DOUBLE_EQ(f.Measure, c.measure) << c.tag;
    }
}

TEST(CursorTag, CursorMeasureIsTheSecondFieldOfAWellFormedTag)
{
    // A fractional measure rounds half to even: 2.5 gives 2 and 3.5 gives 4. A tag that is not
    // well formed gives 1.
    const std::pair<const char *, int> cases[] = {
        {"3,12,0.5,2", 12}, {"7", 1}, {"3,12", 1}, {",12,4,1", 1}, {"1,2.5,0,1", 2}, {"1,3.5,0,1", 4},
    };
    for (const auto &[tag, measure] : cases)
        EXPECT_EQ(GetCursorMeasure(tag), measure) << tag;
}

TEST(CursorTag, XIsTheShortestTextOfTheFloat)
{
    EXPECT_EQ(MakeCursorTag(1, 2, 0.1f, 1), "1,2,0.1,1");
    EXPECT_EQ(MakeCursorTag(1, 2, 1.2345678f, 1), "1,2,1.2345678,1");
    EXPECT_EQ(MakeCursorTag(1, 2, -0.5f, 1), "1,2,-0.5,1");
    EXPECT_EQ(MakeCursorTag(1, 2, 0.0f, 1), "1,2,0,1");
    // Negative zero is written as "0", the same as positive zero.
    EXPECT_EQ(MakeCursorTag(1, 2, -0.0f, 1), "1,2,0,1");
    // Read back, the x is the same float.
    const float x = 3.3333333f;
    // The shortest text is enough to round-trip: the parsed double narrowed to float equals the
    // written float.
    EXPECT_EQ(float(ParseCursorTag(MakeCursorTag(1, 1, x, 1)).X), x);
}
