/*
 * Checks that a new score built from the new-score setup gets the expected elements, text records,
 * file layout, tempo, time-signature symbols and title block. NewWindow fills a ScoreInfoHandOver,
 * and Build runs SetStaffInformation and then InitNewScore on its Score and ScoreView, which the
 * tests then inspect. FixedMeasure can stand in for canvas text measurement so that text widths
 * and positions are exact numbers.
 */
#include "edit/NewScore.h"

#include "common/ScoreFixtures.h"
#include "model/ScoreFile.h"
#include "model/StaffSetup.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// Fixed metrics: 10 units a character, a line as high as the point size.
edit::TextExtent FixedMeasure(std::string_view text, const std::string &, float size, bool)
{
    // Width counts bytes, not characters: "Song" gives 40 wide, while a multibyte UTF-8 name would
    // come out wider than its letter count.
    return {10.0f * static_cast<float>(text.size()), size};
}

struct NewWindow
{
    ScoreInfoHandOver setup;
    Score score;
    ScoreView view;
    std::vector<uint32_t> sent;

    // The staff table is filled from index 1, and staff i plays on channel i - 1. The title is
    // padded with spaces so the title test can check trimming. The composer is empty, so the
    // single-staff test gets three texts: title, subtitle and author.
    explicit NewWindow(int staves = 1, uint8_t num = 4, uint8_t den = 4)
    {
        test::EnsureSymbolTable();
        setup.InfoTitle = "  Song  ";
        setup.InfoSubtitle = "Sub";
        setup.InfoComposer = "";
        setup.InfoAuthor = "Writer";
        setup.InfoTimeNumerator = num;
        setup.InfoTimeDenominator = den;
        setup.InfoTempo = 120;
        setup.InfoSpaceAbove = 10;
        setup.InfoSpaceBelow = 10;
        for (int i = 1; i <= staves; ++i) {
            ScoreStaff &e = setup.StaffTable[static_cast<std::size_t>(i)];
            e.StaffKind = 1;
            e.Clef = -1;
            e.Channel = static_cast<uint8_t>(i - 1);
        }
        setup.StaffCount = static_cast<int16_t>(staves);
    }

    // Staff information must be set before InitNewScore reads it. Every message
    // SetStaffInformation sends is collected in sent.
    void Build(const edit::TextMeasurer &measure = edit::MeasureTextOnCanvas)
    {
        SetStaffInformation(score, view, setup, [this](uint32_t m) { sent.push_back(m); });
        edit::InitNewScore(score, view, setup, measure);
    }
};

// Entry k (from 0) of the file's directory of positions.
int32_t Directory(const std::vector<uint8_t> &bytes, int k)
{
    int32_t v = 0;
    // memcpy reads the 4 bytes in host byte order and avoids an unaligned int read. Entry k starts
    // at byte 4k.
    std::memcpy(&v, bytes.data() + 4 * k, 4);
    return v;
}

} // namespace

TEST(NewScore, SingleStaffScoreWritesTheExpectedFile)
{
    NewWindow w;
    w.Build();

    ASSERT_EQ(UpperBound(w.score.ScoreData), 6);
    const ScoreElement *e = w.score.ScoreData.data();
    EXPECT_EQ(e[1].Measure, 0);
    EXPECT_EQ(e[2].Measure, 0);
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(e[i].Kind, kKindText) << i;
    EXPECT_EQ(e[3].TitleRole, 1);
    EXPECT_EQ(e[4].TitleRole, 1);
    EXPECT_EQ(e[5].TitleRole, 2);
    EXPECT_EQ(e[6].Kind, kKindMeasureMarker);
    EXPECT_EQ(UpperBound(w.score.StringData), 3);
    EXPECT_EQ(w.score.ScoreModified, 0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeScoreFile(w.score, bytes).Ok());
    EXPECT_EQ(Directory(bytes, 3), 798);
    EXPECT_EQ(Directory(bytes, 4), 1182);
    EXPECT_EQ(Directory(bytes, 5), 1314);
    EXPECT_EQ(Directory(bytes, 6), 1314);
    EXPECT_EQ(Directory(bytes, 7), 1470);
    EXPECT_EQ(Directory(bytes, 8), 1968);
    EXPECT_EQ(Directory(bytes, 9), 1968);
    EXPECT_EQ(Directory(bytes, 10), 2032);

    // Decoding the encoded bytes must give back exactly the element list that was built.
    Score back;
    ASSERT_TRUE(DecodeScoreFile(bytes, back).Ok());
    EXPECT_EQ(back.ScoreData, w.score.ScoreData);
}

TEST(NewScore, TimeSignatureColumnAndMeasureWidths)
{
    struct Case
    {
        uint8_t num, den;
        int numCode, denCode;
        uint8_t key;
    };
    // The key signature varies per case, yet the expected widths stay the same: measure 0 is 2
    // wide and measure 1 is 4 wide.
    for (const Case c :
         {Case{3, 4, 3, 4, 0}, Case{12, 8, 1012, 8, 6}, Case{4, 4, 4, 4, 9}, Case{2, 2, 2, 2, 13}}) {
        NewWindow w(2, c.num, c.den);
        w.setup.StaffTable[1].KeySignature = c.key;
        w.Build(FixedMeasure);
        for (int s = 1; s <= 2; ++s) {
            // Staff s owns elements 2s-1 (numerator) and 2s (denominator). Both sit in measure 0
            // at X 1, at symbol Y 64 and 60.
            const ScoreElement &n = w.score.ScoreData[2 * s - 1];
            const ScoreElement &d = w.score.ScoreData[2 * s];
            EXPECT_EQ(n.Staff, s);
            EXPECT_EQ(n.Measure, 0);
            EXPECT_FLOAT_EQ(n.X, 1.0f);
            EXPECT_FLOAT_EQ(d.X, 1.0f);
            EXPECT_EQ(w.score.SymbolData[n.SymbolIndex].Code, c.numCode);
            EXPECT_FLOAT_EQ(w.score.SymbolData[n.SymbolIndex].Y, 64.0f);
            EXPECT_EQ(w.score.SymbolData[d.SymbolIndex].Code, c.denCode);
            EXPECT_FLOAT_EQ(w.score.SymbolData[d.SymbolIndex].Y, 60.0f);
        }
        EXPECT_FLOAT_EQ(w.score.MeasureData[0].Width, 2.0f) << int(c.key);
        EXPECT_FLOAT_EQ(w.score.MeasureData[1].Width, 4.0f) << int(c.key);
        EXPECT_EQ(w.score.MeasureData[1].Beats, 4);
        EXPECT_EQ(UpperBound(w.score.SymbolData), 4);
        EXPECT_FLOAT_EQ(w.view.StaffY[1], 0.0f);
        EXPECT_FLOAT_EQ(w.view.StaffY[2], 112.0f);
        EXPECT_EQ(w.score.StaffMeasureData.At(1, 1).KeySignature, c.key);
    }
}

TEST(NewScore, WizardTempoOutsideTheRangeGivesOneTwenty)
{
    // Per these cases, 32 and 360 are kept as given, while 20 and 400 fall back to 120.
    for (const auto &[tempo, expected] : {std::pair{400, 120}, {20, 120}, {32, 32}, {360, 360}, {96, 96}}) {
        NewWindow w;
        w.setup.InfoTempo = static_cast<int16_t>(tempo);
        w.Build(FixedMeasure);
        EXPECT_EQ(w.score.MeasureData[1].Tempo, expected) << tempo;
    }
    ScoreView view;
    // Tempo text that is not a number also gives 120.
    view.TempoText = "abc";
    EXPECT_EQ(edit::NewScoreTempo(view), 120);
}

TEST(NewScore, TitleBlockPlacesAndTrimsItsLines)
{
    NewWindow w;
    w.setup.InfoComposer = "Composer";
    w.Build(FixedMeasure);
    ASSERT_EQ(UpperBound(w.score.StringData), 4);
    EXPECT_EQ(w.score.FileInfo.Title, "Song");
    EXPECT_EQ(w.setup.InfoTitle, "Song");

    const float W = static_cast<float>(w.view.CanvasWidth);
    const float step = w.view.StepHeight;
    const ScoreText &title = w.score.StringData[1];
    EXPECT_EQ(title.Kind, -1);
    EXPECT_EQ(title.FontName, "바탕");
    EXPECT_FLOAT_EQ(title.FontSize, 18.0f);
    // With FixedMeasure, "Song" is 40 wide, so centring puts it at (W - 40) / 2.
    EXPECT_FLOAT_EQ(title.X, (W - 40.0f) / 2.0f);
    EXPECT_FLOAT_EQ(title.Y, 4.0f);
    EXPECT_FLOAT_EQ(title.Width, 40.0f);

    const ScoreText &sub = w.score.StringData[2];
    EXPECT_FLOAT_EQ(sub.Y, 12.0f * step);
    const float y2 = 12.0f * step + 6.0f * step + 12.0f;
    const float right = (w.view.TopOffset + 1.0f) * w.view.XUnit;
    const ScoreText &composer = w.score.StringData[3];
    EXPECT_FLOAT_EQ(composer.Y, y2);
    // "Composer" is 8 bytes, so 80 wide, and it is right-aligned against the margin right.
    // "Writer" is 6 bytes, so 60 wide.
    EXPECT_FLOAT_EQ(composer.X, W - 80.0f - right);
    const ScoreText &author = w.score.StringData[4];
    EXPECT_FLOAT_EQ(author.Y, y2 + step + 12.0f);
    EXPECT_FLOAT_EQ(author.X, W - 60.0f - right);

    // Each text's element sits in measure 1 at the text's X, with its role.
    int roles = 0;
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindText) {
            EXPECT_EQ(e.Measure, 1);
            EXPECT_EQ(e.Staff, 0);
            EXPECT_FLOAT_EQ(e.X, w.score.StringData[e.TextIndex].X);
            // Roles are joined as digits in list order. 1123 means title and subtitle have role 1,
            // the composer 2 and the author 3.
            roles = roles * 10 + e.TitleRole;
        }
    EXPECT_EQ(roles, 1123);
    // The first line begins four steps below the author's line, the lowest.
    EXPECT_FLOAT_EQ(w.view.TitleAreaSteps, std::nearbyint((y2 + step + 24.0f) / step + 4.0f));
}

TEST(NewScore, AddTextObjectRefusesAFullTextArray)
{
    Score score;
    // Index 0 is unused, so this size puts the upper bound at kMaxUpperBound and leaves no room.
    // AddTextObject must then return 0 and add no record.
    score.StringData.resize(kMaxUpperBound + 1);
    EXPECT_EQ(edit::AddTextObject(score, 0, 0, 0, "x", "바탕", 12, 0, 0, 0, FixedMeasure), 0);
    EXPECT_EQ(UpperBound(score.StringData), kMaxUpperBound);
}
