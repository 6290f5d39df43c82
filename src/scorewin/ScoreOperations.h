#pragma once

// The score operations the registry shares with the window's own keys and
// handlers, each on a document and the window that shows it.

#include <cstdint>

namespace tavrino::shell {
class DocumentWindow;
class ScoreDocument;

// Empties the copy buffers that windows without a main window share.
void ResetLooseCopyBuffers();
} // namespace tavrino::shell

namespace tavrino::shell::ops {

// The arrow tool chosen and its key shown pressed.
void ChooseArrow(DocumentWindow &window);
void Undo(ScoreDocument &doc, DocumentWindow &window);
// Copy marks on the selection, and the copy into the buffers between score
// windows; the pastes from the undo snapshot and from those buffers, each
// taking the snapshot first (the menu items and the keys run these by name).
void CopyReady(ScoreDocument &doc, DocumentWindow &window);
void CopyData(ScoreDocument &doc, DocumentWindow &window);
void CopyFromNote(ScoreDocument &doc, DocumentWindow &window);
void PasteData(ScoreDocument &doc, DocumentWindow &window);
void PasteDataFromNote(ScoreDocument &doc, DocumentWindow &window);
// Moves the selection a small step in the direction of an edit::MoveKey.
void ShiftNote(ScoreDocument &doc, DocumentWindow &window, int16_t keyCode);
// Puts the input cursor at the pointer position last seen on the canvas.
void KeyInput(ScoreDocument &doc, DocumentWindow &window);
// Writes the score to its file, asking for a name when it has none.
void SaveFile(ScoreDocument &doc, DocumentWindow &window);
// A confirmed score-information dialog into the score.
void SetFileInfoRestore(ScoreDocument &doc, DocumentWindow &window);

} // namespace tavrino::shell::ops
