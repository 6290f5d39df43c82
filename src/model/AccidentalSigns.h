#pragma once

// The accidental signs and the alteration each gives the notes of its key
// after it: one table, read both ways by the editor's alterations and by the
// accompaniment's spelling.

#include "model/SymbolCodes.h"

#include <optional>

namespace tavrino::model {

// The alteration of an accidental sign, full size (15..19) or small (95..99);
// none for any other code.
constexpr std::optional<int> AlterationOfSign(int code)
{
    if (code >= SymGraceSharp && code <= SymGraceDoubleFlat)
        code -= GraceCodeOffset;
    switch (code) {
    case SymSharp:
        return 1;
    case SymDoubleSharp:
        return 2;
    case SymFlat:
        return -1;
    case SymDoubleFlat:
        return -2;
    case SymNatural:
        return 0;
    default:
        return std::nullopt;
    }
}

// The full-size sign that writes an alteration of -2..2; none for another.
constexpr std::optional<SymbolCode> SignOfAlteration(int alteration)
{
    switch (alteration) {
    case 1:
        return SymSharp;
    case 2:
        return SymDoubleSharp;
    case -1:
        return SymFlat;
    case -2:
        return SymDoubleFlat;
    case 0:
        return SymNatural;
    default:
        return std::nullopt;
    }
}

} // namespace tavrino::model
