#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QBrush;
class QPainter;
class QTransform;

namespace tavrino::render {

class GlyphBatch;

// The glyph layer of the music font "Tavrino". Scores and the symbol table
// address music glyphs by the code points of that font (U+AC00..U+AD3F); each is
// drawn here from Bravura (SMuFL) glyphs, a few lines and boxes where SMuFL has
// no single glyph, or text, each placed in its character cell:
// the cell's top-left is the print position and, at an em of 32 units (size 24
// on the canvas), a note head's centre lies 90 units below it.
//
// Glyphs are drawn by glyph index from the font file, so no font fallback can
// ever put a Hangul syllable on a staff: a code point without a mapping draws
// nothing. Raster devices fill the glyphs' outlines; printers and PDF files
// get glyph runs of the embedded fonts instead (music glyphs, chord names and
// numbers alike), so a page is a few bytes per glyph rather than a whole
// outline, and its numbers and chord names are searchable text.
class MusicGlyphs
{
public:
    // Cell metrics in em units (at em 32: baseline 90, cell height 128).
    static constexpr double CellAscent = 90.0 / 32.0;
    static constexpr double CellHeight = 4.0;
    // Point size of the music font at which the layer's geometry is given.
    static constexpr double DesignEm = 32.0;

    // The layer, loaded from the data folder on first use.
    static const MusicGlyphs &Instance();

    bool Loaded() const { return loaded_; }

    // True when ch draws something in the music font.
    bool HasGlyph(char16_t ch) const;

    // Pen advance of one character at the given em (canvas units).
    double Advance(char16_t ch, double em) const;
    double TextWidth(QStringView text, double em) const;

    // Draws text with the cell's top-left at (x, y); returns the total advance.
    // xorMode draws without antialiasing so that drawing twice restores the image.
    double Draw(QPainter &painter, double x, double y, QStringView text, double em, const QColor &colour,
                bool xorMode) const;
    // The same for a vector device: glyphs and boxes are gathered in `batch`
    // (drawn by its Flush); pieces a batch cannot hold (clipped or turned
    // glyphs) flush it and are drawn at once. With the cache off, or without
    // the embedded font, draws as above.
    double Draw(QPainter &painter, GlyphBatch &batch, double x, double y, QStringView text, double em,
                const QColor &colour) const;

    // Drawing keeps, for raster devices, each glyph outline cut into lines at
    // the sizes and turns it is drawn at, the text pieces' outlines, and the
    // characters' advances, so that a redraw does not redo that work. The cut
    // is finer than a pixel's antialiasing can show but not bit for bit the
    // engine's own, so the pixels may differ slightly from drawing with the
    // cache off, where every call draws the curves afresh (for comparison).
    // With the cache off, printers and PDF files get the outlines too.
    static void SetCacheEnabled(bool on);
    static bool CacheEnabled();
    void ClearCache() const;
    // Every thread that draws has a cache of its own; ClearCache empties all
    // of them (another thread's before its next use).
    // Outlines held for raster drawing by the calling thread (at most
    // MaxCachedOutlines).
    std::size_t CachedOutlineCount() const;
    static constexpr std::size_t MaxCachedOutlines = 512;

    // Where the layer puts ink for ch with the cell at the origin, em 32 (for
    // tests and the glyph sheet); empty for code points without a glyph.
    std::optional<QRectF> InkBox(char16_t ch) const;
    // Where Draw puts ink for a text at the given em (canvas units), its
    // first cell's top-left at the origin: the glyphs' ink boxes and the
    // text face's outline of characters outside the music block; empty for
    // a text that puts none.
    std::optional<QRectF> TextInkBox(QStringView text, double em) const;

    // Name of what ch depicts (SMuFL glyph name, "primitive" or the text).
    QString Describe(char16_t ch) const;

    // Every code point of the music block (U+AC00..U+AD3F) that the layer maps.
    std::vector<char16_t> MappedCodePoints() const;

    // Chord-symbol names in palette order (index = glyph - U+AD03); "" for unused.
    static const std::array<const char *, 50> &ChordNames();

    // One drawn piece of a character.
    struct Part
    {
        enum class Kind { Smufl, Rect, Text };
        Kind kind = Kind::Smufl;
        char16_t smufl = 0;    // SMuFL code point (Smufl)
        double x = 0, y = 0;   // origin / top-left, em-32 units from the cell's top-left
        double w = 0, h = 0;   // Rect size
        double scale = 1.0;    // Smufl scale; Text: size in em
        double rotate = 0;     // degrees, about the origin (Smufl)
        bool centreX = false;  // x is the centre of the ink box (Smufl, Text)
        double clipTop = -1e9; // drawn only between these y (Smufl)
        double clipBottom = 1e9;
        QString text;        // Text
        bool italic = false; // Text
    };

    struct Entry
    {
        std::vector<Part> parts;
        double advance = -1; // em-32 units; < 0 = from the parts
        QString name;
    };

private:
    MusicGlyphs();
    ~MusicGlyphs();
    void Build();
    const Entry *Find(char16_t ch) const;
    const QPainterPath &SmuflPath(char16_t smufl) const;
    QRectF SmuflBox(char16_t smufl) const; // em-32 units, y down, origin at the glyph origin
    double SmuflAdvance(char16_t smufl) const;
    QPointF Anchor(const char *glyph, const char *anchor) const; // em-32 units, y down
    QRectF PartBox(const Part &p) const;
    double EntryAdvance(const Entry &e) const;
    std::optional<QRectF> EntryInk(const Entry &e) const;
    void DrawPart(QPainter &painter, const Part &p, const QColor &colour) const;
    double DrawUncached(QPainter &painter, double x, double y, QStringView text, double em,
                        const QColor &colour) const;
    void DrawPartCached(QPainter &painter, const Part &p, const QTransform &cell, const QBrush &brush,
                        const QColor &colour) const;
    void FillGlyph(QPainter &painter, char16_t smufl, const QBrush &brush) const;
    const QGlyphRun *Run(char16_t smufl) const;
    bool BatchPart(GlyphBatch &batch, const Part &p, double x, double y, double k) const;
    bool BatchText(GlyphBatch &batch, const QString &text, bool italic, QPointF origin, double scale) const;
    // The text shaped at the reference size, origin on the baseline's start.
    QList<QGlyphRun> TextRuns(const QString &text, bool italic) const;
    void LoadPrintFont(const QString &file);
    QPainterPath TextPath(const QString &text, bool italic) const;
    // The outline in device units for the linear part of a device transform.
    // A copy (shared data): the cache may be emptied while it is filled.
    QPainterPath FlatOutline(char16_t smufl, const QTransform &linear) const;
    // The outline as read from the font, for filling whole on this thread.
    const QPainterPath &PlainOutline(char16_t smufl) const;
    double PlainAdvance(char16_t ch) const;

    bool loaded_ = false;
    QRawFont font_;
    QString textFamily_;
    std::vector<Entry> entries_;                        // by ch - First
    std::unordered_map<char16_t, QRectF> boxes_;        // SMuFL metadata bounding boxes
    std::unordered_map<char16_t, double> smuflAdvance_; // SMuFL metadata advances
    std::unordered_map<std::string, QPointF> anchors_;  // "glyph/anchor"
    std::unordered_map<char16_t, QPainterPath> paths_;  // filled on construction
    // One-glyph runs at the origin in the font as the font database knows it
    // (only such a font is embedded by the PDF writer); empty when it could
    // not be registered, and then vector devices get the outlines too.
    std::unordered_map<char16_t, QGlyphRun> runs_;
    QRawFont printFont_;           // the font of runs_, at DesignEm
    std::vector<double> advances_; // em-32 units, by ch - First
    // Each character's ink at em 32, by ch - First: the flow measures pages
    // by it glyph after glyph.
    std::vector<std::optional<QRectF>> inks_;
    struct Cache;
    Cache &ThreadCache() const;

public:
    static constexpr char16_t First = 0xAC00;
    static constexpr char16_t Last = 0xAD3F;
};

} // namespace tavrino::render
