#pragma once

// The note list of the scanned-score window: one row per click on the image,
// kept as the texts the list shows, because the transfer reads its values
// back from those texts (a clicked position left of the reference shows as
// "00-50" and is transferred as 0).

#include <optional>
#include <string>
#include <vector>

namespace tavrino::scan {

// Kind of a blank row: moves the automatic x on without storing a note.
inline constexpr int kBlankRow = 1;

struct NoteRow
{
    std::string Key;          // "A" and the millisecond clock at the click
    std::string Kind;         // symbol code, or 1 for a blank row, -1 for none
    std::string Step;         // staff step: 10 the top line, 2 the bottom line
    std::string X;            // hundredths of a unit, zero-padded to five characters
    std::string Dot;          // 0, 1 or 2
    std::string Stem;         // 0 up, 1 down
    std::string Articulation; // 0 none, 1 staccato, 2 tenuto, 3 accent
    std::string AddedNote;    // 0 or 1
    bool Ticked = false;      // the row's check box, for deletion
};

// Where the click lies, measured from the reference point, in the image's pixels.
struct NoteClick
{
    int Kind = -1;
    int Dot = 0;
    int Stem = 0;
    int Articulation = 0;
    bool AddedNote = false;
    float Dx = 0.0f; // X - RefX
    float Dy = 0.0f; // Y - RefY
};

// The staff step of a click dy pixels below the top staff line: 10 on it,
// one less for each half spacing. None while the spacing is 0 or less.
std::optional<int> NoteStep(float dy, float lineSpacing);

// The position in units of a click dx pixels right of the reference: notes
// and rests on a half-unit grid, accidentals, blank rows and no kind on a
// quarter-unit grid. None while the unit is 0 or less.
std::optional<float> NoteX(int kind, float dx, float unitWidth);

// The "X" column of a position: x * 100 after "00000", of which only the last
// five characters are kept (1.5 -> "00150", -0.5 -> "00-50").
std::string XColumnText(float x);

enum class NoteClickError {
    None,
    NoScale,  // spacing or unit 0 or less
    ListFull, // the transfer list has no room for another note
};

struct NoteRowResult
{
    NoteClickError Error = NoteClickError::None;
    NoteRow Row;
};

// The row a click adds to `rows` (the rows already listed decide whether
// there is room: a transfer hands over at most 512 notes; blank rows take
// no room).
NoteRowResult MakeNoteRow(const std::vector<NoteRow> &rows, const NoteClick &click, float lineSpacing,
                          float unitWidth, const std::string &key);

// Inserts a row after every row whose "X" text is not greater, so the list
// stays in text order of "X" and the notes of one chord keep their click order.
void InsertSorted(std::vector<NoteRow> &rows, NoteRow row);

// Removes every ticked row, keeping the others in order.
void RemoveTicked(std::vector<NoteRow> &rows);

// The rows a transfer stores: all but the blank ones.
int StoredRowCount(const std::vector<NoteRow> &rows);

} // namespace tavrino::scan
