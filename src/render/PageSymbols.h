#pragma once

// The symbol renderer: draws every element placed on the staves of one page
// (notes, rests, clefs, accidentals, chords, ledger lines, dots, marks,
// texts, placed symbols, chord symbols and two-anchor graphics) on a render
// target, right after the page frame renderer has drawn the same page on the
// same target and filled LineStaffY for it.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::render {

// Where a page render goes: the score canvas (0) or the printer (1). JPEG pages
// and playback page images are canvas renders.
enum class RenderMode : std::int16_t { Canvas = 0, Printer = 1 };

// Fixed colours of marked elements.
inline constexpr Colour SelectedColor = Rgb(255, 0, 0); // Mark 1, selected
inline constexpr Colour CopyMarkColor = Rgb(0, 0, 255); // Mark 2, marked for copying
inline constexpr Colour ControllerMarkColor = CopyMarkColor;

// A message the render could not show itself: boxes are never raised from
// inside a paint (a modal loop there re-enters the paint). The caller shows
// them once the paint is over (the shell's ShowRenderMessages).
struct RenderMessage
{
    std::string Text;  // UTF-8, lines joined by "\r\n"
    std::string Title; // UTF-8

    bool operator==(const RenderMessage &) const = default;
};

// The score-window fields the symbol renderer meets besides the score and its
// view.
struct PageSymbolsWindow
{
    // Set by editing when the page must be redrawn after its step; every render
    // satisfies it, so the renderer clears it.
    std::int16_t RedrawPending = 0;
    // Set to 1 by the renderer whenever it colours an element marked for copying.
    std::int16_t CopyReadyFlag = 0;
    // 1 while pages are rendered for the printer or JPEG files: no controller rings.
    std::int16_t RenderingForOutput = 0;
    // Messages collected by renders, in order; the window shows and clears them
    // after painting (one per graphic and render at most).
    std::vector<RenderMessage> PendingRenderMessages;
    // The view choices of the render; the window fills them before each one.
    RenderOptions Options;
};

// Which elements a page drawing has drawn, kept apart from the score, so that
// pages of one score can be drawn on several threads at once: each thread
// passes flags of its own, and the score, made ready once by
// PrepareScoreForPages (render/PageRedraw.h), is then only read.
struct DrawnFlags
{
    std::vector<std::uint8_t> Drawn; // by element index, as DrawState
};

// Draws the symbols of `page` on `target`. The page frame renderer must have
// just run for the same page (it fills view.LineStaffY). Writes DrawState of
// every element, every measure's FirstElement and view.LastVisibleMeasure;
// given `flags`, the draw flags go there and FirstElement is read as
// PrepareScoreForPages left it.
// On the printer (mode Printer) the glyph size is 20 instead of 24 and Bezier
// points are scaled by view.PrintScaleX/Y into device pixels. A failing step
// is passed over; the render always ends. Notes are shaded by velocity
// while window.Options.NoteColorChecked is set.
void DrawPageSymbols(RenderMode mode, RenderTarget &target, int page, model::Score &score,
                     model::ScoreView &view, PageSymbolsWindow &window, DrawnFlags *flags = nullptr);

// Told of each element a page walk is about to draw (render/ContentInk.h
// measures what each one draws), and of the line of the page what it draws
// next stands on: the element's own, or for a graphic the line of each of
// its pieces (a slur's piece on the next line stands there).
class ElementWatch
{
public:
    virtual ~ElementWatch() = default;
    virtual void Drawing(const model::ScoreElement &element) = 0;

    int Line = 0;
};

// Walks `page` as DrawPageSymbols does on the window's options, telling
// `watch` of each element before it draws it, with draw flags of its own:
// the score is read as PrepareScoreForPages left it (or as DrawPageSymbols
// leaves it), no controller rings are drawn and no message is kept.
void WalkPageSymbols(RenderMode mode, RenderTarget &target, int page, model::Score &score,
                     model::ScoreView &view, const RenderOptions &options, ElementWatch &watch);

} // namespace tavrino::render
