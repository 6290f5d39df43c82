/*
 * Tests the score information dialog from end to end. SetFileInfo fills the dialog boxes from a
 * score. SetFileInfoRestore writes a confirmed dialog back into the file info, the title block
 * texts, the staff spacing and measure 1's tempo. ChangeScoreTempo moves the score's tempo along
 * the measures that share measure 1's tempo, and the font helpers turn font dialog results into
 * presets or view defaults. Most tests build a fresh three-staff score through InfoWindow. Its
 * texts are measured by InfoFixedMeasure, so every expected x position is plain arithmetic.
 */
#include "edit/ScoreInfo.h"

#include "common/ScoreFixtures.h"
#include "edit/EditScope.h"
#include "edit/MeasureCommands.h"
#include "edit/NewScore.h"
#include "layout/PageFlow.h"
#include "model/Rounding.h"
#include "model/StaffSetup.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// Fixed metrics: 10 units a character at 12 points, 15 at 18; a line as
// high as the point size.
edit::TextExtent InfoFixedMeasure(std::string_view text, const std::string &, float size, bool)
{
    // Size 18 and above counts as the title size. Example: "Song" at 12 points is 4 × 10 = 40 wide
    // and 12 high, while a 19-character title at 18 points is 19 × 15 = 285 wide.
    return {(size >= 18.0f ? 15.0f : 10.0f) * static_cast<float>(text.size()), size};
}

// A new three-staff score with the title block: title, subtitle, composer
// and author.
struct InfoWindow
{
    DialogHandOver dialogs;
    ScoreInfoHandOver setup;
    Score score;
    ScoreView view;

    InfoWindow()
    {
        test::EnsureSymbolTable();
        setup.InfoTitle = "Song";
        setup.InfoSubtitle = "Sub";
        setup.InfoComposer = "Comp";
        setup.InfoAuthor = "Writer";
        setup.InfoTimeNumerator = 3;
        setup.InfoTimeDenominator = 4;
        setup.InfoTempo = 100;
        setup.InfoShowTitle = 1;
        setup.InfoSpaceAbove = 10;
        setup.InfoSpaceBelow = 10;
        // Table entries 1 to 3 are filled to match StaffCount of 3, and entry 0 is left alone.
        // Each staff gets its own channel: 0, 1 and 2.
        for (int i = 1; i <= 3; ++i) {
            ScoreStaff &e = setup.StaffTable[static_cast<std::size_t>(i)];
            e.StaffKind = 1;
            e.Clef = -1;
            e.Channel = static_cast<uint8_t>(i - 1);
        }
        setup.StaffCount = 3;
        // Staff information is applied before InitNewScore builds the title block, with a callback
        // that ignores its argument. InitNewScore measures its texts through InfoFixedMeasure.
        SetStaffInformation(score, view, setup, [](uint32_t) {});
        edit::InitNewScore(score, view, setup, InfoFixedMeasure);
        // Cleared so each test sees only what the dialog calls do: a change shows as -1, and no
        // change leaves 0.
        score.ScoreModified = 0;
    }

    // The text object of the n-th element (from 1) with this title role.
    ScoreText &Titled(uint8_t role, int n = 1)
    {
        // Scanning starts at element 1, and n counts down on each match, so Titled(1, 2) is the
        // second role-1 element in list order. at() throws if the element's text index is out of
        // range.
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
            if (score.ScoreData[i].TitleRole == role && --n == 0)
                return score.StringData.at(static_cast<std::size_t>(score.ScoreData[i].TextIndex));
        throw std::runtime_error("no title text");
    }

    // The dialog confirmed with these values.
    void Confirm(const std::string &title, uint8_t above = 10)
    {
        // A result of 1 is the confirmed case. Every other box differs from the window's starting
        // values: tempo goes from 100 to 90, ShowTitle from 1 to 0 and space below from 10 to 12.
        // The time signature boxes are left as they are.
        dialogs.DialogResult = 1;
        setup.InfoTitle = title;
        setup.InfoSubtitle = "A longer subtitle";
        setup.InfoComposer = "Composer";
        setup.InfoAuthor = "Au";
        setup.InfoComment = "note";
        setup.InfoTempo = 90;
        setup.InfoShowTitle = 0;
        setup.InfoSpaceAbove = above;
        setup.InfoSpaceBelow = 12;
    }
};

} // namespace

TEST(ScoreInfo, DialogIsFilledFromTheScore)
{
    InfoWindow w;
    w.score.FileInfo.Comment = "c";
    w.score.StaffData[1].SpaceAbove = 14;
    w.score.StaffData[2].SpaceAbove = 30; // only staff 1 is shown
    const edit::FileInfoBoxes b = edit::SetFileInfo(w.score);
    EXPECT_EQ(b.TitleText, "Song");
    EXPECT_EQ(b.AuthorText, "Writer");
    EXPECT_EQ(b.CopyrightText1, "Comp");
    EXPECT_EQ(b.CopyrightText2, "Sub");
    EXPECT_EQ(b.CommentText, "c");
    EXPECT_EQ(b.TempoText, "100");
    EXPECT_EQ(b.UpDown1, 100);
    EXPECT_EQ(b.UpperText, "14");
    EXPECT_EQ(b.LowerText, "10");
    EXPECT_TRUE(b.Check1);
}

TEST(ScoreInfo, TitleSwitchShowsTickedFromOneUp)
{
    // The box is ticked only for ShowTitle of 1 or more; 0 and -1 leave it clear.
    const std::vector<std::pair<int16_t, bool>> cases = {{-1, false}, {0, false}, {1, true}, {2, true}};
    InfoWindow w;
    for (const auto &[showTitle, ticked] : cases) {
        w.score.FileInfo.ShowTitle = showTitle;
        EXPECT_EQ(edit::SetFileInfo(w.score).Check1, ticked) << showTitle;
    }
}

TEST(ScoreInfo, UnconfirmedDialogChangesNothing)
{
    InfoWindow w;
    w.Confirm("Other", 20);
    // A full copy of the score taken before any call, so each field group can be compared after
    // each refused result.
    const Score before = w.score;
    // Each result other than 1 makes the call return false and leaves file info, texts, staff
    // spacing and the modified flag as they were.
    for (int16_t result : {0, -1, 2}) {
        w.dialogs.DialogResult = result;
        EXPECT_FALSE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
        EXPECT_EQ(w.score.FileInfo, before.FileInfo);
        EXPECT_EQ(w.score.StringData, before.StringData);
        EXPECT_EQ(w.score.StaffData, before.StaffData);
        EXPECT_EQ(w.score.ScoreModified, 0);
    }
}

TEST(ScoreInfo, ConfirmedDialogRetextsAndReplacesTheTitleBlock)
{
    InfoWindow w;
    // Width and Y are read before the dialog. Comparing them afterwards shows that the restore
    // moves only X.
    const float titleWidth = w.Titled(1).Width;
    const float titleY = w.Titled(1).Y;
    const float composerY = w.Titled(2).Y;
    w.Confirm("A much longer title");

    ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));

    const double W = w.view.CanvasWidth;
    // Right-aligned texts end (TopOffset + 1) × XUnit short of the canvas width.
    const double inset = (double(w.view.TopOffset) + 1.0) * w.view.XUnit;
    EXPECT_EQ(w.Titled(1).Text, "A much longer title");
    // The new title is centred by its measured width at the title size: 19 characters × 15 = 285,
    // so X = RoundHalfEven((W − 285) / 2).
    EXPECT_EQ(w.Titled(1).X, RoundHalfEven((W - 15.0 * 19) / 2.0));
    // X is computed from the new text's measure, but the stored Width keeps the old title's value.
    EXPECT_EQ(w.Titled(1).Width, titleWidth) << "the stored measurement stays";
    EXPECT_EQ(w.Titled(1).Y, titleY);
    EXPECT_EQ(w.Titled(1, 2).Text, "A longer subtitle");
    // The subtitle is measured at the line size: 17 characters × 10 = 170, centred.
    EXPECT_EQ(w.Titled(1, 2).X, RoundHalfEven((W - 10.0 * 17) / 2.0));
    EXPECT_EQ(w.Titled(2).Text, "Composer");
    // "Composer" is 8 × 10 = 80 wide and right-aligned at the inset. "Au" below is 2 × 10 = 20.
    EXPECT_EQ(w.Titled(2).X, RoundHalfEven(W - 80.0 - inset));
    EXPECT_EQ(w.Titled(2).Y, composerY);
    EXPECT_EQ(w.Titled(3).Text, "Au");
    EXPECT_EQ(w.Titled(3).X, RoundHalfEven(W - 20.0 - inset));

    const ScoreFileInfo &info = w.score.FileInfo;
    EXPECT_EQ(info.Title, "A much longer title");
    EXPECT_EQ(info.Comment, "note");
    EXPECT_EQ(info.Tempo, 90);
    // Measure 1 held the score's tempo, so ChangeScoreTempo's rule carries the new 90 into it.
    EXPECT_EQ(w.score.MeasureData[1].Tempo, 90) << "measure 1 plays the new tempo";
    EXPECT_EQ(info.ShowTitle, 0);
    EXPECT_EQ(info.TimeNumerator, 3) << "the time signature is not the dialog's";
    EXPECT_EQ(w.score.ScoreModified, -1);
}

// Older scores list the subtitle's element before the title's, and one whose
// dialog was confirmed then holds the two texts swapped: the title is the
// text placed on top, in the title's size, whatever the list order.
TEST(ScoreInfo, TitleAndSubtitleAreToldApartByTheirPlaceOnThePage)
{
    // Three ways the two role-1 elements can stand, relative to the layout a new score gets.
    struct Case
    {
        const char *name;
        bool listSwapped;  // the subtitle's element listed first
        bool textsSwapped; // the top text holds the subtitle, the lower one the title
    };
    const Case cases[] = {
        {"as a new score makes them", false, false},
        {"listed swapped", true, false},
        {"listed and texted swapped", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfoWindow w;
        // List positions are taken before any swap, so the check loop below still visits both
        // role-1 elements afterwards.
        std::vector<std::size_t> roleOne;
        for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i)
            if (w.score.ScoreData[i].TitleRole == 1)
                roleOne.push_back(i);
        ASSERT_EQ(roleOne.size(), 2u);
        ScoreText &top = w.Titled(1, 1);
        ScoreText &lower = w.Titled(1, 2);
        const float topY = top.Y;
        const float lowerY = lower.Y;
        // The smaller Y marks the top text. The check below chooses by this Y, not by list order.
        ASSERT_LT(topY, lowerY);
        if (c.textsSwapped)
            std::swap(top.Text, lower.Text);
        if (c.listSwapped)
            std::swap(w.score.ScoreData[roleOne[0]], w.score.ScoreData[roleOne[1]]);

        w.Confirm("A much longer title");
        ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));

        const double W = w.view.CanvasWidth;
        for (std::size_t i : roleOne) {
            const ScoreText &t = w.score.StringData.at(std::size_t(w.score.ScoreData[i].TextIndex));
            // The element drawn at the old top Y must get the title at kTitleFontSize, centred by
            // 285. The other must get the subtitle at kTitleLineFontSize, centred by 170.
            if (t.Y == topY) {
                EXPECT_EQ(t.Text, "A much longer title");
                EXPECT_EQ(t.FontSize, edit::kTitleFontSize);
                EXPECT_EQ(t.X, RoundHalfEven((W - 15.0 * 19) / 2.0));
            } else {
                EXPECT_EQ(t.Y, lowerY);
                EXPECT_EQ(t.Text, "A longer subtitle");
                EXPECT_EQ(t.FontSize, edit::kTitleLineFontSize);
                EXPECT_EQ(t.X, RoundHalfEven((W - 10.0 * 17) / 2.0));
            }
        }
    }
}

TEST(ScoreInfo, DialogConfirmedAsFilledLeavesTheModifiedFlag)
{
    InfoWindow w;
    // Confirmed with the hand-over exactly as the window built it, so every box matches the score
    // and nothing is written.
    w.dialogs.DialogResult = 1;
    const Score before = w.score;
    // With nothing changed the flag is left as given, whether it starts at 0 or at -1.
    for (int16_t modified : {int16_t(0), int16_t(-1)}) {
        w.score.ScoreModified = modified;
        ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
        EXPECT_EQ(w.score.ScoreModified, modified);
    }
    EXPECT_EQ(w.score.FileInfo, before.FileInfo);
    EXPECT_EQ(w.score.StringData, before.StringData);
    EXPECT_EQ(w.score.MeasureData, before.MeasureData);

    // One changed box is a change.
    w.score.ScoreModified = 0;
    // Only the space below moves, from 10 to 11, and that alone sets the flag to -1.
    w.setup.InfoSpaceBelow = 11;
    ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
    EXPECT_EQ(w.score.ScoreModified, -1);
}

// A measure's own tempo is what plays: the score's tempo carries the
// measures that share measure 1's tempo, up to the first that does not.
TEST(ScoreInfo, ScoreTempoCarriesTheMeasuresThatShareMeasureOnesTempo)
{
    struct Case
    {
        const char *name;
        int16_t scoreTempo;
        std::vector<int16_t> measures; // tempos of measures 1..n
        int16_t tempo;
        bool changed;
        std::vector<int16_t> after;
    };
    // The run starts at measure 1 and holds while measures keep measure 1's own tempo; the score's
    // old tempo plays no part in finding it. A measure at 0 ends the run. When measure 1 itself is
    // 0, nothing is written. A new tempo equal to the score's returns false and touches no
    // measure, even when measure 1 differs.
    const Case cases[] = {
        {"one tempo", 120, {120, 120, 120, 120}, 100, true, {100, 100, 100, 100}},
        {"later change stays", 120, {120, 120, 90, 120}, 100, true, {100, 100, 90, 120}},
        {"measures at 0 follow the score", 120, {0, 0, 0, 0}, 100, true, {0, 0, 0, 0}},
        {"a measure at 0 ends the run", 120, {120, 0, 120, 120}, 100, true, {100, 0, 120, 120}},
        {"measure 1's own tempo", 120, {90, 90, 120, 120}, 100, true, {100, 100, 120, 120}},
        {"the score's tempo again", 120, {90, 90, 120, 120}, 120, false, {90, 90, 120, 120}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Score score = test::MakeScore(1, int(c.measures.size()));
        ScoreView view;
        score.FileInfo.Tempo = c.scoreTempo;
        for (std::size_t m = 0; m < c.measures.size(); ++m)
            score.MeasureData[m + 1].Tempo = c.measures[m];
        // Set to 77 to show that entry 0 is never part of the run.
        score.MeasureData[0].Tempo = 77;
        EXPECT_EQ(edit::ChangeScoreTempo(score, view, c.tempo), c.changed);
        EXPECT_EQ(score.FileInfo.Tempo, c.tempo);
        EXPECT_EQ(score.MeasureData[0].Tempo, 77);
        std::vector<int16_t> after;
        for (std::size_t m = 1; m < score.MeasureData.size(); ++m)
            after.push_back(score.MeasureData[m].Tempo);
        EXPECT_EQ(after, c.after);
    }
}

TEST(ScoreInfo, ScoreTempoStepsThroughALaterTempoWithoutTakingItsMeasures)
{
    Score score = test::MakeScore(1, 4);
    ScoreView view;
    const std::vector<int16_t> start = {120, 120, 100, 100};
    for (std::size_t m = 0; m < start.size(); ++m)
        score.MeasureData[m + 1].Tempo = start[m];
    const auto tempos = [&score] {
        std::vector<int16_t> t;
        for (std::size_t m = 1; m < score.MeasureData.size(); ++m)
            t.push_back(score.MeasureData[m].Tempo);
        return t;
    };
    // The tempo box's down arrow, one step at a time from 120 to 95.
    for (int16_t t = 119; t >= 95; --t)
        ASSERT_TRUE(edit::ChangeScoreTempo(score, view, t));
    EXPECT_EQ(tempos(), (std::vector<int16_t>{95, 95, 100, 100}));

    // Another window (or the score opened again) cannot tell the measures
    // apart once they share a tempo: they all go.
    for (auto &m : score.MeasureData)
        if (m.Tempo == 95)
            m.Tempo = 100;
    score.FileInfo.Tempo = 100;
    ScoreView fresh;
    ASSERT_TRUE(edit::ChangeScoreTempo(score, fresh, 90));
    EXPECT_EQ(tempos(), (std::vector<int16_t>{90, 90, 90, 90}));

    // A measure added since the last step belongs to the run it joins.
    score.MeasureData.push_back(score.MeasureData.back());
    ASSERT_TRUE(edit::ChangeScoreTempo(score, fresh, 85));
    EXPECT_EQ(tempos(), (std::vector<int16_t>{85, 85, 85, 85, 85}));
}

TEST(ScoreInfo, TextsAreTakenAsTypedAndEmptyOnesKept)
{
    InfoWindow w;
    // Leading and trailing spaces are kept as typed. The empty author is written as an empty text,
    // and its element is kept.
    w.Confirm("  padded  ");
    w.setup.InfoAuthor = "";
    ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
    EXPECT_EQ(w.score.FileInfo.Title, "  padded  ");
    EXPECT_EQ(w.Titled(1).Text, "  padded  ");
    EXPECT_EQ(w.Titled(3).Text, "");
}

TEST(ScoreInfo, SpacingChangesEveryStaffAndReflows)
{
    InfoWindow w;
    // Enough measures for more than one line of three staves.
    for (int i = 0; i < 40; ++i)
        edit::AddMeasure(w.score, w.view);
    // Flowed first so that PageCount is the count before the spacing grows.
    layout::LayoutPages(w.score, w.view);
    const int pagesBefore = w.view.PageCount;
    w.Confirm("Song", 40);
    ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
    // The window flows the pages as after any change.
    edit::EditResult changed;
    changed.Changed = true;
    // SetFileInfoRestore is followed by SettleChange with Changed set, as after any edit. The
    // larger PageCount comes from this flow, with 40 above every staff.
    edit::SettleChange(w.score, w.view, changed);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(w.score.StaffData[std::size_t(s)].SpaceAbove, 40) << s;
        EXPECT_EQ(w.score.StaffData[std::size_t(s)].SpaceBelow, 12) << s;
    }
    EXPECT_GT(w.view.PageCount, pagesBefore);
}

TEST(ScoreInfo, ScoreWithoutTitleBlockOnlyChangesInfoAndSpacing)
{
    InfoWindow w;
    // With no title roles left, no text is rewritten. File info and staff spacing are still
    // applied.
    for (ScoreElement &e : w.score.ScoreData)
        e.TitleRole = 0;
    const std::vector<ScoreText> texts = w.score.StringData;
    w.Confirm("New");
    ASSERT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
    EXPECT_EQ(w.score.StringData, texts);
    EXPECT_EQ(w.score.FileInfo.Title, "New");
    EXPECT_EQ(w.score.StaffData[3].SpaceBelow, 12);
}

TEST(ScoreInfo, TitleRoleOnAnElementWithoutTextIsPassedOver)
{
    InfoWindow w;
    Score &s = w.score;
    // A copy of element 1 with role 2, measure 0 and text index 999, past the end of StringData.
    // It is inserted at position 1, so it is met first. The restore must skip it and still
    // succeed, and the real composer is then the second role-2 element.
    ScoreElement broken = s.ScoreData[1];
    broken.Measure = 0;
    broken.TitleRole = 2;
    broken.TextIndex = 999;
    s.ScoreData.insert(s.ScoreData.begin() + 1, broken);
    w.Confirm("T");
    EXPECT_TRUE(edit::SetFileInfoRestore(w.score, w.view, w.dialogs, w.setup, InfoFixedMeasure));
    EXPECT_EQ(w.Titled(2, 2).Text, "Composer");
}

TEST(ScoreInfo, FontPresetOfDefaultFontAndOfTextObject)
{
    ScoreView view;
    view.TextFontName = "굴림체";
    view.TextFontSize = 14.0f;
    view.TextFontColor = 255;
    view.TextFontBold = -1;
    view.TextFontItalic = 0;
    DialogHandOver dialogs;
    dialogs.FontResultText = "hello";
    dialogs.FontResultSize = 20.0f;
    dialogs.FontResultColor = 128;
    dialogs.FontResultBold = 0;
    dialogs.FontResultItalic = -1;

    // With index 0 the preset is the view's default font: empty text, flag false, and the name
    // argument ignored. With index 5 it takes the dialog's result text, size, colour, bold and
    // italic, the flag is true, and the name is the one passed.
    const edit::FontPreset def = edit::DefaultFontPreset(view, dialogs, 0, "ignored");
    EXPECT_EQ(def, (edit::FontPreset{"", false, "굴림체", 14.0f, 255, -1, 0}));
    const edit::FontPreset text = edit::DefaultFontPreset(view, dialogs, 5, "Arial");
    EXPECT_EQ(text, (edit::FontPreset{"hello", true, "Arial", 20.0f, 128, 0, -1}));
}

TEST(ScoreInfo, OnlyAConfirmedFontBecomesTheDefault)
{
    ScoreView view;
    view.TextFontName = "바탕체";
    view.TextFontSize = 10.0f;
    const ScoreView before = view;
    DialogHandOver dialogs;
    dialogs.FontResultSize = 24.0f;
    dialogs.FontResultBold = 1;
    dialogs.FontResultItalic = 0;

    // An empty result name counts as cancelled. A set delete flag is refused too. Both return
    // false and leave the view's font as it was.
    dialogs.FontResultName = ""; // cancelled
    EXPECT_FALSE(edit::ApplyFontResult(view, dialogs));
    dialogs.FontResultName = "Arial";
    dialogs.FontResultDelete = true; // delete button
    EXPECT_FALSE(edit::ApplyFontResult(view, dialogs));
    EXPECT_EQ(view.TextFontName, before.TextFontName);
    EXPECT_EQ(view.TextFontSize, before.TextFontSize);

    dialogs.FontResultDelete = false;
    // With the delete flag clear, the typed text "DELETE" is applied like any other. A result bold
    // of 1 is stored in the view as -1.
    dialogs.FontResultText = "DELETE"; // typed and confirmed: a text like any other
    EXPECT_TRUE(edit::ApplyFontResult(view, dialogs));
    EXPECT_EQ(view.TextFontName, "Arial");
    EXPECT_EQ(view.TextFontSize, 24.0f);
    EXPECT_EQ(view.TextFontBold, -1);
    EXPECT_EQ(view.TextFontItalic, 0);
}

TEST(ScoreInfo, FileInfoDataCopiesTheWholeRecord)
{
    InfoWindow w;
    w.score.FileInfo.ExtraText1 = "x";
    // SetFileInfoData copies the whole record, including ExtraText1, which no dialog box shows,
    // into what FileInfoExport returns.
    edit::SetFileInfoData(w.score);
    EXPECT_EQ(edit::FileInfoExport(), w.score.FileInfo);
}
