#pragma once

#include "render/RenderTarget.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringView>
#include <optional>

class QPainter;

namespace tavrino::render {

class GlyphBatch;

// The font a target's state selects, sized in canvas units. Text faces are
// measured at one reference pixel size and scaled, so every target (screen,
// image, printer, recorder) measures the same widths for the same state.
struct TextFace
{
    bool music = false; // the music font: drawn and measured by the glyph layer
    double em = 0;      // font size in canvas units
    QFont ref;          // text faces: the face at the reference size
    double k = 1;       // canvas units per reference pixel
    // A bold face whose font file is not bold is made bold by the PDF
    // writer, which prints the text a second time this many reference
    // pixels right (half its line thickness); every other target does as
    // it does, so the screen shows the weight the paper prints. 0 for none.
    double strike = 0;

    static TextFace For(const RenderState &state, double unitsPerPoint);

    double Width(QStringView text) const;
    double Height() const; // height of a text line (the character cell)
    double Ascent() const; // from the cell's top to the baseline
    // Where text puts its ink, the cell's top-left at the origin; empty
    // for a text without ink.
    std::optional<QRectF> Ink(QStringView text) const;

    // Draws text with the cell's top-left at (x, y); returns its advance.
    // With a batch (vector devices), music glyphs are gathered in it and any
    // other text draws it first.
    double Draw(QPainter &painter, double x, double y, QStringView text, const QColor &colour, bool xorMode,
                GlyphBatch *batch = nullptr) const;
};

QColor ToQColor(Colour colour);

// The size to give a score's text of `points` on `target`: as large against
// the staff as on the screen. A printer's point spans more canvas units than
// the screen's (its music font of 20 points covers the screen's 24), so a
// text is set smaller there by as much.
float ScreenSizedPoints(const RenderTarget &target, float points);

} // namespace tavrino::render
