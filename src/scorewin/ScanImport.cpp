/*
 * Turns each scanned note into a left click on the score canvas, as if the note were entered by
 * hand. The input cursor's tag gives the staff, measure, position and line to start from. For each
 * note, the palette tool, dots, stem, articulation flags and note boxes are set from the note,
 * then ToolClickAt is called. Afterwards the tool and boxes go back to what the user had. The
 * boxes belong to the main window when there is one; otherwise they are one static set shared by
 * every window without a main window.
 */
#include "scorewin/ScanImport.h"

#include "edit/ScanReplay.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/Rounding.h"
#include "platform/Clock.h"
#include "scorewin/ScoreForm.h"
#include "uibase/PaletteState.h"

#include <QScrollBar>
#include <algorithm>

namespace tavrino::shell {

namespace {

// Pause before each note. The window is checked again after the pause, because it may have gone in
// the meantime.
constexpr int kNoteDelayMs = 100;

// The main window's three note-property boxes.
struct NoteBoxes
{
    uint8_t Velocity = 64;
    int16_t Duration = 120;
    int16_t StartTiming = 0;
};

// The boxes of a window without a main window (tests, a window on its own).
NoteBoxes &LooseNoteBoxes()
{
    // ResetLooseNoteBoxes puts this shared set back to its initialiser values.
    static NoteBoxes boxes;
    return boxes;
}

NoteBoxes ReadNoteBoxes(ScoreForm &form)
{
    MainWindowLink *main = form.MainWindow();
    if (!main)
        return LooseNoteBoxes();
    NoteBoxes b;
    // The main window's velocity is rounded to an integer, then saturated into the uint8_t range.
    b.Velocity = model::Saturate<uint8_t>(model::RoundTo<int32_t>(main->NoteVelocity()));
    b.Duration = model::RoundTo<int16_t>(main->NoteDuration());
    b.StartTiming = model::RoundTo<int16_t>(main->NoteStartTiming());
    return b;
}

void WriteNoteBoxes(ScoreForm &form, const NoteBoxes &b)
{
    MainWindowLink *main = form.MainWindow();
    if (!main) {
        LooseNoteBoxes() = b;
        return;
    }
    main->SetNoteBoxes(b.Velocity, b.Duration, b.StartTiming);
}

void SetAddedNote(ScoreForm &form, bool on)
{
    ThePaletteState().AddedNoteChecked = on;
    if (MainWindowLink *main = form.MainWindow())
        main->ShowAddedNote(on);
}

struct ImportStart
{
    int16_t Staff = 0;
    int16_t Measure = 0;
    float XInMeasure = 0.0f;
    uint8_t Line = 1;
};

// Fields are taken only as far as the tag has commas. With two commas, staff, measure and x are
// read and the line stays 1; with none, only the staff is read.
ImportStart ReadCursor(const std::string &tag)
{
    const model::CursorTagFields f = model::ParseCursorTag(tag);
    const auto commas = std::count(tag.begin(), tag.end(), ',');
    ImportStart s;
    s.Staff = model::RoundTo<int16_t>(f.Staff);
    s.Measure = commas >= 1 ? model::RoundTo<int16_t>(f.Measure) : 0;
    s.XInMeasure = commas >= 2 ? float(f.X) : 0.0f;
    s.Line = commas >= 3 ? model::Saturate<uint8_t>(model::RoundTo<int32_t>(f.Line)) : 1;
    return s;
}

} // namespace

void ResetLooseNoteBoxes()
{
    LooseNoteBoxes() = {};
}

void InsertOCRData(ScoreForm &form, scan::ScanNoteList &notes)
{
    PaletteState &palette = ThePaletteState();
    model::ScoreView &view = form.View();
    ImportStart start = ReadCursor(view.CursorTag);
    // The view takes the cursor's line and measure even when no note follows.
    view.CurrentLine = start.Line;
    view.CurrentMeasure = start.Measure;
    if (notes.ScanNoteCount < 1)
        return;

    // Both the pause and the click can end in the window being deleted. Each is followed by a
    // check of this pointer.
    QPointer<ScoreForm> self(&form);
    BusyScope busy(&form);
    // Keeps the input cursor where it is during the replay; it is set back to 0 once the loop
    // finishes.
    view.SuppressInputCursor = -1;
    layout::CalcLineStaffY(form.Score(), view, view.CurrentPage);
    const int16_t toolBefore = palette.CurrentInputSymbol;
    const uint8_t dotsBefore = palette.DotMode;
    const uint8_t stemBefore = palette.StemDirection;
    // Notes are numbered from 1, and at most kScanNoteUpperBound of them are replayed.
    const int count = std::min<int>(notes.ScanNoteCount, scan::kScanNoteUpperBound);
    for (int i = 1; i <= count; ++i) {
        platform::Delay(kNoteDelayMs);
        if (!self)
            return;
        const scan::ScanNote &note = notes.ScanNotes[std::size_t(i)];
        // XPos is in hundredths of the measure position. For example, start x 2.0 with XPos 150
        // gives 3.5.
        notes.SetPosition(start.XInMeasure + note.XPos / 100.0f);
        // Articulation 1 means staccato, 2 tenuto and 3 accent; any other value sets none of them.
        view.NewNoteStaccato = note.Articulation == 1 ? 1 : 0;
        view.NewNoteTenuto = note.Articulation == 2 ? 1 : 0;
        view.NewNoteAccent = note.Articulation == 3 ? 1 : 0;
        SetAddedNote(form, note.AddedNote != 0);
        const edit::CanvasPoint point =
            edit::ScanClickPoint(form.Score(), view, start.Staff, start.Measure, start.Line, start.XInMeasure,
                                 note.XPos, note.Step);
        const NoteBoxes kept = ReadNoteBoxes(form);
        NoteBoxes boxes = kept;
        palette.DotMode = note.Dot;
        palette.StemDirection = note.Stem;
        boxes.Velocity = edit::kScanVelocity;
        boxes.StartTiming = edit::kScanStartTiming;
        // When the chosen tool has no duration of its own, the duration box keeps the user's
        // value.
        const edit::ScanTool tool = edit::ScanToolFor(note.Kind, note.Dot, toolBefore);
        palette.CurrentInputSymbol = tool.Tool;
        if (tool.Duration)
            boxes.Duration = *tool.Duration;
        WriteNoteBoxes(form, boxes);
        view.LastAddedNote = -1;
        view.CurrentMeasure = std::max<int16_t>(view.CurrentMeasure, 1);
        view.CurrentStaff = start.Staff;
        const model::ScoreMeasure *m = model::ItemAt(form.Score().MeasureData, view.CurrentMeasure);
        // The page and line before the click are compared afterwards to see whether the notes
        // wrapped. A missing measure counts as 0.
        const uint8_t pageBefore = m ? m->PageNo : 0;
        const uint8_t lineBefore = m ? m->LineNo : 0;

        form.ToolClickAt(point.X, point.Y);
        if (!self)
            return;

        if (const model::ScoreMeasure *after = model::ItemAt(form.Score().MeasureData, view.CurrentMeasure)) {
            if (after->LineNo != lineBefore)
                view.CurrentLine = start.Line = after->LineNo;
            if (after->PageNo != pageBefore && after->PageNo >= 1) {
                // The notes went on to another page: show it from its top.
                view.CurrentPage = after->PageNo;
                view.CurrentLine = start.Line = after->LineNo;
                form.bgVScroll()->setValue(1);
                form.bgHScroll()->setValue(1);
                form.RefreshPageButtons();
                form.RedrawScore();
            }
        }
        layout::CalcLineStaffY(form.Score(), view, view.CurrentPage);
        notes.ClearPosition();
        // The tool and boxes are restored after every note, so the next note starts from the
        // user's settings.
        palette.CurrentInputSymbol = toolBefore;
        WriteNoteBoxes(form, kept);
    }
    notes.ClearPosition();
    view.SuppressInputCursor = 0;
    view.NewNoteStaccato = view.NewNoteTenuto = view.NewNoteAccent = 0;
    // The user's dots and stem direction come back with the tool.
    palette.DotMode = dotsBefore;
    palette.StemDirection = stemBefore;
    SetAddedNote(form, false);
}

void ScoreForm::InsertScanNotes()
{
    InsertOCRData(*this, scan::TheScanNotes());
}

} // namespace tavrino::shell
