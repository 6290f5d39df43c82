#include "model/AccidentalSigns.h"

#include <gtest/gtest.h>

using namespace tavrino::model;

// Read one way and back, every sign (its small form too) gives the
// alteration it is written for; other codes and alterations have none.
TEST(AccidentalSigns, EachSignWritesTheAlterationItGives)
{
    const struct
    {
        SymbolCode sign;
        int alteration;
    } cases[] = {{SymDoubleFlat, -2}, {SymFlat, -1}, {SymNatural, 0}, {SymSharp, 1}, {SymDoubleSharp, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(AlterationOfSign(c.sign), c.alteration) << c.sign;
        EXPECT_EQ(AlterationOfSign(c.sign + GraceCodeOffset), c.alteration) << c.sign;
        EXPECT_EQ(SignOfAlteration(c.alteration), c.sign) << c.alteration;
    }
    for (const int code : {int(SymNoteQuarter), int(SymGraceEighth), int(SymClefTreble), 0, -1})
        EXPECT_EQ(AlterationOfSign(code), std::nullopt) << code;
    for (const int alteration : {-3, 3, 100})
        EXPECT_EQ(SignOfAlteration(alteration), std::nullopt) << alteration;
}
