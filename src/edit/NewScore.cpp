#include "edit/NewScore.h"

#include "edit/EditScope.h"
#include "edit/TypedText.h"
#include "layout/LineHeaders.h"
#include "layout/MeasureWidth.h"
#include "layout/PageFlow.h"
#include "layout/PageStrip.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"
#include "model/StaffSetup.h"
#include "render/RiseFlow.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tavrino::edit {

using namespace tavrino::model;

namespace {

constexpr float kTimeNumeratorY = 64.0f;
constexpr float kNewScoreSymbolArgA = 24.0f;
constexpr int16_t kTitleTextKind = -1;

// A time-signature digit's symbol code: two-digit values are offset by 1000.
int16_t TimeDigitCode(uint8_t value)
{
    return static_cast<int16_t>(value >= 10 ? value + 1000 : value);
}

// Appends a measure-0 element of staff s with its own glyph symbol. The
// numerator's X is the staff's right edge in measure 0 taken with the new
// element (still pointing at the spare symbol) in the list; the denominator
// takes the same X. Returns the X, or a negative value when an array is full.
float AppendTimeDigit(Score &score, int16_t staff, uint8_t value, float y, float x)
{
    if (UpperBound(score.ScoreData) >= kMaxUpperBound)
        return -1.0f;
    ScoreElement e;
    e.Staff = staff;
    e.Channel = ChannelOfStaff(score, staff);
    e.Measure = 0;
    e.Kind = kKindSymbol;
    score.ScoreData.push_back(e);
    if (x < 0.0f)
        x = layout::GetStaffMeasureRightEdge(score, staff, 0);
    score.ScoreData.back().X = x;
    score.ScoreData.back().SymbolIndex =
        AddSymbolRecord(score, TimeDigitCode(value), x, y, kNewScoreSymbolArgA, 0);
    return x;
}

// The width pass over the whole list: each measure gets at least
// round(w + 0.4) for w the larger of its last glyph symbol's X and half its
// beats.
void WidthPass(Score &score)
{
    int current = 0;
    auto raise = [&](const ScoreElement &e, float &w) {
        if (e.Kind == kKindSymbol)
            if (const ScoreSymbol *sym = ItemAt(score.SymbolData, e.SymbolIndex))
                if (sym->X > w)
                    w = sym->X;
        if (const ScoreMeasure *m = ItemAt(score.MeasureData, current))
            if (m->Beats / 2.0f > w)
                w = m->Beats / 2.0f;
    };
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        float w = 0.0f;
        if (e.Measure != current) {
            if (e.Measure < current)
                continue;
            current = e.Measure;
            raise(e, w);
            if (ScoreMeasure *m = ItemAt(score.MeasureData, current)) {
                const float r = static_cast<float>(RoundHalfEven(w + 0.4));
                if (m->Width < r)
                    m->Width = r;
            }
        } else {
            raise(e, w);
            if (ScoreMeasure *m = ItemAt(score.MeasureData, current))
                m->Width = static_cast<float>(RoundHalfEven(w + 0.4));
        }
    }
}

// Appends a title-block text and its element in measure 1; returns the
// text's measured extent.
TextExtent AddTitleText(Score &score, float x, float y, const std::string &text, float size, uint8_t role,
                        const TextMeasurer &measure, bool centred, float canvasWidth, float rightInset)
{
    const TextExtent extent = measure ? measure(text, kTitleFontName, size, false) : TextExtent{};
    if (centred)
        x = (canvasWidth - extent.Width) / 2.0f;
    else if (rightInset >= 0.0f)
        x = canvasWidth - extent.Width - rightInset;
    if (UpperBound(score.ScoreData) >= kMaxUpperBound)
        return extent;
    const int32_t index =
        AddTextObject(score, kTitleTextKind, x, y, text, kTitleFontName, size, 0, 0, 0, measure);
    if (index == 0)
        return extent;
    ScoreElement e;
    e.Kind = kKindText;
    e.Staff = 0;
    e.Channel = 0;
    e.Measure = 1;
    e.X = x;
    e.TextIndex = index;
    e.TitleRole = role;
    score.ScoreData.push_back(e);
    return extent;
}

} // namespace

void SetTitleArea(const Score &score, ScoreView &view, const TextMeasurer &measure)
{
    double lowest = -1.0;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Measure > 1)
            break;
        if (e.Kind != kKindText || e.TitleRole < 1 || e.TitleRole > 3)
            continue;
        const ScoreText *text = ItemAt(score.StringData, e.TextIndex);
        if (!text || text->Kind != kTitleTextKind)
            continue;
        float height = text->Height;
        if (!(height > 0.0f) && measure)
            height = measure(text->Text, text->FontName, text->FontSize, text->Bold != 0).Height;
        lowest = std::max(lowest, double(text->Y) + height);
    }
    if (lowest < 0.0 || !(view.StepHeight > 0.0f))
        return;
    view.TitleAreaSteps =
        static_cast<float>(RoundHalfEven(lowest / view.StepHeight + kTitleAreaGapSteps) * view.ZoomFactor);
}

int16_t NewScoreTempo(const ScoreView &view)
{
    const int16_t tempo = RoundTo<int16_t>(LeadingNumber(view.TempoText));
    return (tempo < kMinTempo || tempo > kMaxTempo) ? kDefaultTempo : tempo;
}

void InitNewScore(Score &score, ScoreView &view, ScoreInfoHandOver &setup, const TextMeasurer &measure)
{
    // A new window's arrays are empty already; the note and graphic arrays
    // are emptied too so the default score never keeps records no element
    // points at.
    ResetToSpare(score.ScoreData);
    ResetToSpare(score.SymbolData);
    ResetToSpare(score.StringData);
    ResetToSpare(score.NoteData);
    ResetToSpare(score.GraphicData);
    ResetToSpare(view.HeaderObj);

    view.FirstPageButton = 1;
    view.PageStrip.CheckedButton = 1;
    layout::RefreshPageButtons(view);

    view.PageCount = 1;
    view.CurrentPage = 1;
    view.PageData.assign(2, ScorePage{});
    view.PageData[1].LineFirstMeasure[1] = 1;
    view.PageData[1].LineCount = 1;
    view.PageData[1].LineMeasureCount[1] = 1;

    view.LinesPerPage = 1;
    view.CurrentLine = 1;
    score.MeasureCount = 0;
    view.CurrentMeasure = 0;

    // Time-signature column: numerator then denominator, staff by staff.
    for (int16_t s = 1; s <= score.StaffDataCount; ++s) {
        const ScoreStaff *st = ItemAt(score.StaffData, s);
        if (!st)
            break;
        const float x = AppendTimeDigit(score, s, st->TimeNumerator, kTimeNumeratorY, -1.0f);
        if (x < 0.0f ||
            AppendTimeDigit(score, s, st->TimeDenominator, static_cast<float>(view.HeaderClefPos), x) < 0.0f)
            break;
    }

    // Measure 1.
    // Measure 0 starts as a blank record (no beats); measure 1 as below.
    score.MeasureData.assign(2, ScoreMeasure{});
    score.MeasureData[0].Beats = 0;
    score.MeasureCount = 1;
    view.CurrentMeasure = 1;
    ScoreMeasure &first = score.MeasureData[1];
    first.FirstElement = FindMeasureInsertIndex(score, 1);
    first.Beats = 4;
    first.Width = static_cast<float>(RoundHalfEven(first.Beats / 2.0) + 2.0);
    first.Tempo = NewScoreTempo(view);

    // Grid cell of measure 1.
    score.StaffMeasureData.Reset(1);
    for (int s = 1; s <= UpperBound(score.StaffData); ++s)
        if (StaffMeasureState *cell = score.StaffMeasureData.Cell(s, 1))
            CopyStaffSettings(score.StaffData[static_cast<std::size_t>(s)], *cell);

    ResetToSpare(view.HeaderObj);
    ResetToSpare(view.HeaderSym);
    layout::BuildLineHeaders(score, view, 1);

    // Measure marker.
    if (UpperBound(score.ScoreData) < kMaxUpperBound) {
        ScoreElement marker;
        marker.Kind = kKindMeasureMarker;
        marker.Staff = view.CurrentStaff;
        marker.Channel = ChannelOfStaff(score, view.CurrentStaff);
        marker.Measure = score.MeasureCount;
        marker.X = 0.0f;
        score.ScoreData.push_back(marker);
    }

    WidthPass(score);
    layout::CalcStaffY(score, view);
    int16_t zero = 0;
    layout::CalcMeasureWidth(score, view, zero);

    // Title block.
    const float canvasWidth = static_cast<float>(view.CanvasWidth);
    const float rightInset = static_cast<float>((double(view.TopOffset) + 1.0) * view.XUnit);
    ScoreFileInfo &info = score.FileInfo;
    info.Title = TrimBlanks(info.Title);
    setup.InfoTitle = info.Title;
    AddTitleText(score, 0.0f, 4.0f, info.Title, kTitleFontSize, 1, measure, true, canvasWidth, -1.0f);
    info.Subtitle = TrimBlanks(info.Subtitle);
    const float subtitleY = 12.0f * view.StepHeight;
    const TextExtent subtitle = AddTitleText(score, 0.0f, subtitleY, info.Subtitle, kTitleLineFontSize, 1,
                                             measure, true, canvasWidth, -1.0f);
    const float y2 = subtitleY + 6.0f * view.StepHeight + subtitle.Height;
    AddTitleText(score, 0.0f, y2, info.Composer, kTitleLineFontSize, 2, measure, false, canvasWidth,
                 rightInset);
    if (!TrimBlanks(info.Composer).empty()) {
        const TextExtent author =
            measure ? measure(info.Author, kTitleFontName, kTitleLineFontSize, false) : TextExtent{};
        const float y3 = y2 + view.StepHeight + author.Height;
        AddTitleText(score, 0.0f, y3, info.Author, kTitleLineFontSize, 3, measure, false, canvasWidth,
                     rightInset);
    }

    SetTitleArea(score, view, measure);

    // Measure 0 holds only the time signature; five or more accidentals of
    // staff 1 would take a column more, which rounding gives back.
    ScoreMeasure &column = score.MeasureData[0];
    column.Width = 1.5f;
    if (const ScoreStaff *st = ItemAt(score.StaffData, 1)) {
        const int k = st->KeySignature;
        if ((k >= 5 && k <= 7) || (k >= 12 && k <= 14))
            column.Width = static_cast<float>(RoundHalfEven(column.Width + 1.0));
        else if (k < 5 || (k >= 8 && k <= 11))
            column.Width = static_cast<float>(RoundHalfEven(column.Width));
    }

    SortMeasureElements(score, 1);
    render::FlowPages(score, view);
    score.ScoreModified = 0;
}

} // namespace tavrino::edit
