#pragma once

#include <QPixmap>
#include <QSize>

class QLabel;
class QWidget;

namespace tavrino::shell {

// Pictures of music symbols for the dialogs' picture buttons, drawn through
// the music-font glyph layer from the same code points the score prints, so a
// picture shows what will be placed (and no text font can stand in).

// One character of the music font, its ink centred and shrunk to fit when it
// would not fit at maxEm.
QPixmap MusicMarkPicture(char16_t code, QSize size, double maxEm);

// A repeat or navigation mark of the repeat-sign dialog's option 0..3, 8..14:
// the repeat bars and endings on a piece of staff, the signs and words alone.
// Other options give an empty picture.
QPixmap RepeatSignPicture(int option, QSize size);

// A treble staff with key signature 0..14 (0 none, 1..7 sharps, 8..14 one to
// seven flats).
QPixmap KeySignaturePicture(int key, QSize size);

// A sunken frame that shows one picture of pictureSize, centred: where a
// picture chooser shows the current choice.
QLabel *MakePicturePreview(QWidget *parent, QSize pictureSize);

} // namespace tavrino::shell
