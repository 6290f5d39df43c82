/*
 * Checks the keyboard layer of editing. ChooseByKey maps a typed character, the tool in hand and a
 * dot count to a palette choice. ClassifyKeyRelease maps a released key and a shift value to a
 * command. PageScrollValue and MoveCursorCorner step the scroll value and the cursor corner, and
 * CursorToPointer snaps the cursor to a pointer position. Each test feeds fixed inputs and
 * compares the returned fields; the last one lays out a score first, because the snap needs
 * measure positions.
 */
#include "edit/KeyboardEditing.h"

#include "common/ScoreFixtures.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tavrino;
using edit::KeyCommand;
using edit::KeyPalette;
namespace kc = edit::keycode;

TEST(KeyboardEditing, LengthKeysChooseTheValueWithTheDotsApplied)
{
    struct Case
    {
        char32_t key;
        uint8_t dots;
        int16_t tool;
        const char *length;
    };
    // Each row pairs a key and a dot count with the tool and length string it must yield. Every
    // row is chosen with no tool in hand (-1), and every length key presses the main palette and
    // releases the accidentals one.
    const Case cases[] = {{U'6', 1, 25, "22"},  {U'5', 2, 24, "52"}, {U'9', 1, 43, "180"},
                          {U'1', 0, 20, "480"}, {U'=', 2, 46, "26"}, {U'3', 2, 22, "210"},
                          {U'-', 1, 45, "45"},  {U'0', 0, 44, "60"}};
    for (const Case &c : cases) {
        const auto choice = edit::ChooseByKey(c.key, -1, c.dots);
        ASSERT_TRUE(choice) << char(c.key);
        EXPECT_EQ(choice->Tool, c.tool) << char(c.key);
        EXPECT_EQ(choice->Length, c.length) << char(c.key) << " dots " << int(c.dots);
        EXPECT_EQ(choice->Press, KeyPalette::Main);
        EXPECT_EQ(choice->Release1, KeyPalette::Accidentals);
        EXPECT_EQ(choice->Release2, KeyPalette::None);
    }
}

TEST(KeyboardEditing, LettersChooseAccidentalsStemsAndCommandsInEitherCase)
{
    // The second argument is the tool in hand, here 22. Q is checked in upper case for its tool
    // and in lower case for its press key, so both cases must resolve.
    const auto upper = edit::ChooseByKey(U'Q', 22, 0);
    const auto lower = edit::ChooseByKey(U'q', 22, 0);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->Tool, 15);
    EXPECT_EQ(lower->PressKey, "샾");

    const auto natural = edit::ChooseByKey(U'e', 22, 0);
    ASSERT_TRUE(natural);
    EXPECT_EQ(natural->PressKey, "제자리표");
    EXPECT_EQ(natural->Press, KeyPalette::Accidentals);
    EXPECT_EQ(natural->Release1, KeyPalette::Main);
    EXPECT_EQ(natural->Release2, KeyPalette::Measures);
    // A letter choice leaves Length empty, unlike the number keys above.
    EXPECT_FALSE(natural->Length);

    const auto up = edit::ChooseByKey(U's', 22, 0);
    const auto down = edit::ChooseByKey(U'D', 22, 0);
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->StemDown, 0);
    EXPECT_EQ(up->Release1, KeyPalette::None); // a pressed measure tool stays
    EXPECT_FALSE(up->Tool);
    // D sets the stem down and, unlike S, releases the measures palette.
    EXPECT_EQ(down->StemDown, 1);
    EXPECT_EQ(down->Release1, KeyPalette::Measures);

    EXPECT_EQ(edit::ChooseByKey(U'a', 22, 0)->Run, edit::KeyChoice::Command::AddMeasure);
    EXPECT_EQ(edit::ChooseByKey(U'K', 22, 0)->Run, edit::KeyChoice::Command::CursorToPointer);
    // Unmapped characters, space and carriage return among them, yield no choice at all rather
    // than an empty one.
    for (char32_t nothing : {U'!', U'x', U' ', U'\r'})
        EXPECT_FALSE(edit::ChooseByKey(nothing, 22, 0)) << int(nothing);
    // The text tool takes every character for its text.
    EXPECT_FALSE(edit::ChooseByKey(U'3', 66, 0));
}

TEST(KeyboardEditing, ReleasedKeysNameTheirCommands)
{
    struct Case
    {
        int key;
        int shift;
        KeyCommand command;
    };
    // Shift is compared as a whole value. C copies only at 2, so 3 and 0 give None. Arrows move
    // the cursor at 0 and the selection at 1, 2 or 4, and Delete still deletes at 7.
    const Case cases[] = {
        {kc::PageDown, 0, KeyCommand::PageDown},
        {kc::PageUp, 2, KeyCommand::PageUp},
        {kc::Backspace, 0, KeyCommand::DeleteSelection},
        {kc::Delete, 7, KeyCommand::DeleteSelection},
        {kc::C, 2, KeyCommand::Copy},
        {kc::C, 3, KeyCommand::None},
        {kc::C, 0, KeyCommand::None},
        {kc::V, 2, KeyCommand::Paste},
        {kc::Z, 2, KeyCommand::PasteFromOther},
        {kc::G, 2, KeyCommand::CopyForOther},
        {kc::Right, 0, KeyCommand::MoveCursor},
        {kc::Right, 1, KeyCommand::MoveSelection},
        {kc::Up, 2, KeyCommand::MoveSelection},
        {kc::Down, 4, KeyCommand::MoveSelection},
        {kc::Enter, 0, KeyCommand::InsertAtCursor},
        {kc::Space, 1, KeyCommand::InsertAtCursor},
        {65, 0, KeyCommand::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(edit::ClassifyKeyRelease(c.key, c.shift), c.command) << c.key << " shift " << c.shift;
}

TEST(KeyboardEditing, PageKeysMoveATenthOfTheRangeWithinIt)
{
    // PageScrollValue(value, min, max, direction) steps by a tenth of the range in whole units.
    // For a range of 25 the step is 2, so 0 goes to 2. From 24 it would reach 26 and is held at
    // 25, and from 1 downward it would reach -1 and is held at 0.
    EXPECT_EQ(edit::PageScrollValue(0, 0, 25, 1), 2);
    EXPECT_EQ(edit::PageScrollValue(24, 0, 25, 1), 25);
    EXPECT_EQ(edit::PageScrollValue(25, 0, 25, 1), 25);
    EXPECT_EQ(edit::PageScrollValue(1, 0, 25, -1), 0);
    EXPECT_EQ(edit::PageScrollValue(3, 0, 5, 1), 3); // 5 / 10 rounds to 0
}

TEST(KeyboardEditing, ArrowsMoveTheCursorCornerWithinTheCanvas)
{
    // The view's units decide each step. A column is 32 wide, so Right moves a quarter column,
    // from 100 to 108. A step is 4 high, so Down moves the top from 2 to 6.
    model::ScoreView view;
    view.XUnit = 32.0f;
    view.StepHeight = 4.0f;
    view.CursorLeft = 100.0f;
    view.CursorTop = 2.0f;
    const auto right = edit::MoveCursorCorner(view, 916, 1311, kc::Right);
    EXPECT_EQ(right.Left, 108.0f);
    EXPECT_EQ(right.Top, 2.0f);
    EXPECT_EQ(edit::MoveCursorCorner(view, 916, 1311, kc::Down).Top, 6.0f);
    // Up would leave the canvas: the cursor stays.
    const auto up = edit::MoveCursorCorner(view, 916, 1311, kc::Up);
    EXPECT_EQ(up.Top, 2.0f);
    EXPECT_EQ(up.Left, 100.0f);
    // The view itself is not moved by the calls above: Up still reports left 100. So 108 here is
    // the stored corner 100 plus a quarter of 32.
    const auto p = edit::CursorPoint(view);
    EXPECT_EQ(p.Left, 108.0f);
    // On the staff position the cursor marks: one step below its top.
    EXPECT_FLOAT_EQ(p.Top, 6.4f);
}

TEST(KeyboardEditing, CursorToPointerSnapsToTheQuarterColumnAndStepLine)
{
    // The score is laid out before the snap, because the target measure's left edge comes from the
    // page flow.
    model::Score score = test::MakeScore(1, 8);
    model::ScoreView view;
    view.CanvasReady = -1;
    layout::LayoutPages(score, view);
    view.CurrentPage = 1;
    view.CurrentStaff = 1;
    view.CurrentMeasure = 2;
    view.CurrentLine = 1;
    const float p = layout::CalcMeasurePos(score, view, 2);
    // 1.3 columns into measure 2, 10.2 steps down: the top one step above step line 10.
    edit::CursorToPointer(score, view, p + 1.3f * view.XUnit, 10.2f * view.StepHeight);
    // The expected left rounds the absolute x to the nearest quarter column, not the offset within
    // the measure.
    const float quarter = view.XUnit * 0.25f;
    EXPECT_FLOAT_EQ(view.CursorLeft, std::nearbyint((p + 1.3f * view.XUnit) / quarter) * quarter);
    EXPECT_FLOAT_EQ(view.CursorTop, 9.0f * view.StepHeight);
    // The cursor tag is rewritten to name the located measure and staff.
    const model::CursorTagFields tag = model::ParseCursorTag(view.CursorTag);
    EXPECT_EQ(tag.Measure, 2);
    EXPECT_EQ(tag.Staff, 1);

    // Without a located measure nothing moves.
    view.CurrentMeasure = -1;
    const std::string before = view.CursorTag;
    edit::CursorToPointer(score, view, 5.0f, 5.0f);
    EXPECT_EQ(view.CursorTag, before);
}
