#pragma once

// The clef values of the staff records and the staff-by-measure grid
// (-1 treble, -2 bass, 0 tenor, 1 alto, 2 soprano) and what each stands
// for: the clef's symbol code and the base of the pitch table for a click on
// a staff with that clef. One table, so the line headers, the staff set-up,
// the pointer's pitch and the scan import cannot disagree.

#include "model/PitchTables.h"
#include "model/SymbolCodes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavrino::model {

struct ClefRow
{
    int16_t Clef;
    SymbolCode Code;
    int StaffIndexBase;
};

inline constexpr std::array<ClefRow, 5> kClefRows{{
    {-1, SymClefTreble, StaffIndexBaseTreble},
    {-2, SymClefBass, StaffIndexBaseBass},
    {0, SymClefTenor, StaffIndexBaseTenor},
    {1, SymClefAlto, StaffIndexBaseAlto},
    {2, SymClefSoprano, StaffIndexBaseSoprano},
}};

// The symbol code of a clef value; nullopt for a value that names no clef.
constexpr std::optional<SymbolCode> ClefSymbolCode(int clef)
{
    for (const ClefRow &r : kClefRows)
        if (r.Clef == clef)
            return r.Code;
    return std::nullopt;
}

// The clef value of a clef's symbol code; nullopt for any other code.
constexpr std::optional<int16_t> ClefOfSymbolCode(int32_t code)
{
    for (const ClefRow &r : kClefRows)
        if (r.Code == code)
            return r.Clef;
    return std::nullopt;
}

// The pitch-table base of a clef value (StaffIndexToPitch(base - step));
// nullopt for a value that names no clef.
constexpr std::optional<int> ClefStaffIndexBase(int clef)
{
    for (const ClefRow &r : kClefRows)
        if (r.Clef == clef)
            return r.StaffIndexBase;
    return std::nullopt;
}

} // namespace tavrino::model
