#pragma once

// The record arrays of a score window, declared once. The score holds the
// seven it saves (ScoreArrays); the page flow is derived by the layout and
// lives with the view. The undo snapshot, the paste staging area and the
// copy buffers between score windows hold all eight (ScoreRecords). Code that
// copies, clears or compares every array visits them through ForEachMember /
// ForEachArray, so an array added here reaches all of them.
//
// Every array is indexed from 0 and starts with its spare entry 0 only.

#include "model/Records.h"

#include <vector>

namespace tavrino::model {

struct ScoreArrays
{
    std::vector<ScoreElement> ScoreData = std::vector<ScoreElement>(1);   // 1..n sorted by Measure
    std::vector<ScoreSymbol> SymbolData = std::vector<ScoreSymbol>(1);    // 1..n
    std::vector<ScoreNote> NoteData = std::vector<ScoreNote>(1);          // 1..n
    std::vector<ScoreText> StringData = std::vector<ScoreText>(1);        // 1..n
    std::vector<ScoreGraphic> GraphicData = std::vector<ScoreGraphic>(1); // 1..n
    std::vector<ScoreMeasure> MeasureData = std::vector<ScoreMeasure>(1); // 0..MeasureCount, 0 is real
    std::vector<ScoreStaff> StaffData = std::vector<ScoreStaff>(1);       // 1..StaffDataCount

    // Calls f(name, member pointer) for each array, in the order of the
    // score file's sections.
    template <typename F> static constexpr void ForEachMember(F &&f)
    {
        f("StaffData", &ScoreArrays::StaffData);
        f("ScoreData", &ScoreArrays::ScoreData);
        f("SymbolData", &ScoreArrays::SymbolData);
        f("NoteData", &ScoreArrays::NoteData);
        f("MeasureData", &ScoreArrays::MeasureData);
        f("StringData", &ScoreArrays::StringData);
        f("GraphicData", &ScoreArrays::GraphicData);
    }

    // Calls f(array) for each array.
    template <typename F> void ForEachArray(F &&f)
    {
        ForEachMember([&](const char *, auto member) { f(this->*member); });
    }
    template <typename F> void ForEachArray(F &&f) const
    {
        ForEachMember([&](const char *, auto member) { f(this->*member); });
    }
};

struct ScoreRecords : ScoreArrays
{
    std::vector<ScorePage> PageData = std::vector<ScorePage>(1); // 1..PageCount

    // The seven arrays of the score, then PageData.
    template <typename F> static constexpr void ForEachMember(F &&f)
    {
        ScoreArrays::ForEachMember(f);
        f("PageData", &ScoreRecords::PageData);
    }

    template <typename F> void ForEachArray(F &&f)
    {
        ForEachMember([&](const char *, auto member) { f(this->*member); });
    }
    template <typename F> void ForEachArray(F &&f) const
    {
        ForEachMember([&](const char *, auto member) { f(this->*member); });
    }
};

} // namespace tavrino::model
