#pragma once

// The frame of one page: everything drawn that does not come from the
// element list. The target is prepared (colours, font, persistent drawing,
// cleared, the optional background grid), then for each line and staff: the
// system's start line and connector pieces, the brace of a two-staff part,
// the line-start header (clef, key and time signature), the number of the
// line's first measure, the staff name, the five staff lines, a new header
// where a key signature changes inside the line, a light mark where the
// line's last measure ends (screen only), and the bar lines, repeats and
// endings of every measure (BarLines.h). The symbols of the page are drawn
// over it afterwards on the same target.

#include "layout/LineHeaders.h"
#include "layout/RiseRoom.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"

#include <cstdint>
#include <optional>

namespace tavrino::render {

// Render modes: the screen canvas (and page images), the printer.
inline constexpr int16_t kRenderScreen = 0;
inline constexpr int16_t kRenderPrinter = 1;

// Redraw modes: persistent drawing with the grid allowed, or non-persistent.
inline constexpr int16_t kRedrawPersistent = 0;
inline constexpr int16_t kRedrawTransient = 1;

inline constexpr render::Colour kFrameBlack = render::Rgb(0, 0, 0);
inline constexpr render::Colour kFrameGrey = render::Rgb(128, 128, 128);
inline constexpr render::Colour GridLineColor = render::Rgb(244, 244, 244);
inline constexpr render::Colour GridGlyphColor = render::Rgb(190, 190, 190);

inline constexpr float kScreenMusicFontSize = 24.0f;
inline constexpr float kPrinterMusicFontSize = 20.0f;
inline constexpr float kStaffNameFontSize = 8.0f;
inline constexpr const char *kStaffNameFont = "바탕";

// Mid grey while the note-colour option is checked, else black.
render::Colour FrameColor(const RenderOptions &options);

// Draws the frame of `page` (1-based index of PageData) on the target.
// `unused` is carried for the callers' sake and read by nothing. Rebuilds the
// staff-by-measure grid and LineStaffY for the page, clears KeyChange of
// every measure and leaves HeaderObj/HeaderSym holding the last header
// built. A page that PageData does not hold gets the preparation (a cleared
// canvas on the screen) and no lines. The target's ForeColor is given back
// at the end. Without `screenAids` (a page picture for export) the screen
// canvas gets neither the grid nor the line-end mark; with them the grid
// follows options.GridChecked. options.NoteColorChecked greys the frame. A
// caller drawing many pages of an unchanged score (printing) may rebuild the
// grid once itself and pass `rebuildGrid` false, and find the headers'
// clefs once (`clefs`; without them each page walks the score for them).
void DrawPageFrame(model::Score &score, model::ScoreView &view, int16_t renderMode,
                   render::RenderTarget &target, int16_t page, uint8_t unused = 0,
                   int16_t redrawMode = kRedrawPersistent, bool screenAids = true,
                   const RenderOptions &options = {}, bool rebuildGrid = true,
                   const layout::HeaderClefs *clefs = nullptr);

// What rises over the lines of `page` (its chord symbols above a staff, its
// endings and the marks on their row, as high as the frame raises them) and
// what of each staff reaches below its lines, for the flow
// (layout/RiseRoom.h): measured on a target like `like` as the frame plans
// it in that render mode, with the page's lines one under the other and no
// room kept, which LineStaffY is left holding. nullopt where nothing on the
// page rises.
std::optional<layout::PageReach> MeasurePageRises(model::Score &score, model::ScoreView &view,
                                                  const render::RenderTarget &like, int16_t renderMode,
                                                  int16_t page, const layout::HeaderClefs &clefs);

// The background grid of the screen: filled bands half a column wide, one
// per column, over the whole height of the target, from the left margin
// plus the header width of the window's current line. A zoom so small that
// the band width rounds to 0 draws no grid.
void DrawBackgroundGrid(const model::Score &score, const model::ScoreView &view,
                        render::RenderTarget &target);

} // namespace tavrino::render
