#pragma once

class QLineEdit;

namespace tavrino::shell {

class UpDown;

// Range checks of the main window's note-property boxes, run when a box loses
// the focus. Each puts an out-of-range value back into range in the box and
// then sets the box's spin button to the value, rounded; a spin button set
// from code does not write back into its box, so the box keeps its text
// ("+30" stays "+30").

// Length in ticks: above 960 becomes "960", below 4 (or no number) "4".
void CheckDurationBox(QLineEdit *box, UpDown *spin);

// Velocity: outside 0..127, on either side, becomes "127".
void CheckVelocityBox(QLineEdit *box, UpDown *spin);

// Start-timing offset, a leading "+" allowed: above 120 becomes "+120",
// below -120 "-120"; a value within range leaves the text as typed.
void CheckTimingBox(QLineEdit *box, UpDown *spin);

} // namespace tavrino::shell
