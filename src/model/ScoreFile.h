#pragma once

// The score file (.tavr): a directory of 16 little-endian 32-bit positions
// (1-based) at offset 0, the 505-byte information record at offset 64, the
// staff records from offset 576 and the other record sections where the
// directory points. The format carries no signature or checksum, so the
// reader checks the directory, the counts and every index before it hands
// a score out; a damaged or hostile file is refused with a Korean message.
//
// The window operations that open and save a score (dialogs, recent files,
// relayout) are built on these four functions.

#include "model/Score.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrino::model {

// Why a file could not be read or written.
enum class ScoreFileError {
    None,
    CannotOpen,        // the file cannot be opened or read
    TooLarge,          // larger than any score the format can hold
    TooShort,          // shorter than the directory and the information record
    DirectoryOrder,    // positions not ascending, or before the staff records
    DirectoryOutside,  // a position beyond the end of the file
    LengthMismatch,    // the end position is not the file length + 1
    PartialRecord,     // a section is not a whole number of records
    TooManyStaves,     // more than 64 staves
    TooManyRecords,    // more than 32,767 records in a section
    TooManyMeasures,   // more than 32,768 measures counting measure 0
    NoMeasureZero,     // the measure section lacks measure 0
    GridTooShort,      // fewer staff-by-measure cells than staves x measures
    BadElementKind,    // an element Kind outside 0..4
    BadIndex,          // an index field outside its array
    BadCode,           // a symbol, note or graphic code outside 0..2100
    BadNumber,         // a stored position or size that is not a finite number
    InconsistentScore, // writing: counts in memory disagree with the arrays
    CannotWrite,       // writing: the temporary file could not be made or written
    CannotReplace,     // writing: the finished file could not be moved into place
};

struct ScoreFileResult
{
    ScoreFileError Error = ScoreFileError::None;
    std::string Message; // Korean, for the message box; empty on success

    bool Ok() const { return Error == ScoreFileError::None; }
    explicit operator bool() const { return Ok(); }
};

// Largest file a score can occupy: every section at its limit and a grid
// of 64 staff rows by 32,767 measures. Bigger files are refused unread.
std::int64_t MaxScoreFileSize();

// Checks what the reader checks on a score in memory: counts agree with the
// arrays and stay within the format's limits, every element's Kind, staff,
// measure and record index point inside the score, every code is 0..2100,
// and CheckPlacingNumbers. The writer refuses a score that fails, so every
// file it makes loads.
ScoreFileResult CheckScoreForFile(const Score &score);

// Every stored number that places or sizes something on the page (positions,
// the measures' widths, the texts' boxes and sizes) is finite and within
// model/PlacingRange.h, a width not below 0. Numbers that place nothing (a
// chord's start and beats, a measure's natural width, measure 0's width)
// are kept as they are. The edit scope asks it after every change.
ScoreFileResult CheckPlacingNumbers(const Score &score);

// The bytes of the score file for `score` (the file layout above, texts in
// CP949; a text field still holding what it was read as gets back the bytes
// it was read from, kept in its record's AsStored). `out` is replaced; on
// failure it is left empty.
ScoreFileResult EncodeScoreFile(const Score &score, std::vector<std::uint8_t> &out);

// Reads the bytes of a score file into `out`. `out` is replaced only on
// success; on failure it is left as it was. 파일명 and ScoreModified of
// `out` are left to the caller.
ScoreFileResult DecodeScoreFile(std::span<const std::uint8_t> bytes, Score &out);

// Writes `score` to `path` as every writer replaces a file
// (model::FileReplacement): through a temporary file beside it that is
// renamed into place, so a failure leaves any old file whole, and temporary
// files of `path` left by saves that were killed half-way are then removed.
ScoreFileResult WriteScoreFile(const Score &score, const std::string &path);

// Reads the score file at `path` into `out` (replaced only on success, and
// then its 파일명 is `path` and ScoreModified 0).
ScoreFileResult ReadScoreFile(const std::string &path, Score &out);

// CP949 text fields. Encoding takes UTF-8, stores '?' for a character CP949
// cannot hold, cuts at the last whole character that fits `width` bytes and
// pads with spaces. Decoding drops a lead byte without its second byte (a
// character cut by another writer) and gives '?' for a two-byte code that
// has no character.
std::string EncodeCp949Field(std::string_view utf8, std::size_t width);
std::string DecodeCp949Field(std::span<const std::uint8_t> field);

} // namespace tavrino::model
