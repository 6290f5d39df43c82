/*
 * Checks that the clef values -2 to 2 map to their symbol codes and back, and to their staff index
 * bases, and that other values and a non-clef symbol give false results.
 */
#include "model/Clefs.h"

#include <gtest/gtest.h>

using namespace tavrino::model;

TEST(Clefs, EachClefValueNamesItsSymbolAndPitchBase)
{
    const struct
    {
        int clef;
        SymbolCode code;
        int base;
    } cases[] = {
        {-1, SymClefTreble, 50}, {-2, SymClefBass, 38},   {0, SymClefTenor, 42},
        {1, SymClefAlto, 44},    {2, SymClefSoprano, 48},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClefSymbolCode(c.clef), c.code) << c.clef;
        EXPECT_EQ(ClefOfSymbolCode(c.code), c.clef) << c.clef;
        EXPECT_EQ(ClefStaffIndexBase(c.clef), c.base) << c.clef;
    }
    for (int unknown : {-3, 3, 127})
        EXPECT_FALSE(ClefSymbolCode(unknown) || ClefStaffIndexBase(unknown)) << unknown;
    EXPECT_FALSE(ClefOfSymbolCode(SymNoteQuarter));
}
