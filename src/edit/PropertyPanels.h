#pragma once

// The checks and the OK steps of the three property panels over the canvas
// (note, controller, measure) and of the score window's tempo box. The boxes
// hold text; each check says what the box and its spin button show after it,
// each OK writes the checked numbers into the score and reports a change
// only when a field really changed, so the edit scope snapshots only then.

#include "edit/EditResult.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavrino::edit {

// What a box check leaves: the box's text and, for a box with a spin
// button, the spin button's new value.
struct BoxCheck
{
    std::string Text;
    std::optional<int> Spin;
};

BoxCheck CheckDurationText(const std::string &text);  // 4..960
BoxCheck CheckVelocityText(const std::string &text);  // 0..127, else "127"
BoxCheck CheckTimingText(const std::string &text);    // -120..120, a leading "+" allowed
BoxCheck CheckTransposeText(const std::string &text); // -120..120, else "0"
// InstrumentText, ControlNumber, ControlData: 0..127, else "0".
BoxCheck CheckByteText(const std::string &text);
// The octave buttons: the spin value one octave down or up, within -120..120.
int OctaveStep(int value, int direction);

// The element a panel was opened for. OK writes only while the element at
// Index is still that element: edits made while the panel was open may have
// shifted the indexes.
struct PanelTarget
{
    int32_t Index = 0;
    model::ScoreElement Element;
    int32_t NoteCode = 0;
};
// The target for element `index`, nullopt when it names no note.
std::optional<PanelTarget> MakePanelTarget(const model::Score &score, int32_t index);
bool TargetStillValid(const model::Score &score, const PanelTarget &target);

struct NotePanelValues
{
    std::string DurationText = "120";
    std::string VelocityText = "127";
    std::string TimingText = "0";
    std::string TransText = "0";
    std::string InstrumentText = "0";
    std::string FermataText = "0";
    std::string ControlNumber = "0";
    std::string ControlData = "0";
    bool StemDown = false;
    bool AddedNote = false;
    int Slot = -1; // 0..6: a chord note of the note; negative: the note itself
};

// The boxes for the note of `target`, slot as given. A fermata outside
// -300..2999 shows "0" and is cleared in the record at once, as an opening
// repairs it whatever the user does next (fermataRepaired says whether it did).
NotePanelValues FillNotePanel(model::Score &score, const PanelTarget &target, int slot,
                              bool *fermataRepaired = nullptr);

struct NotePanelResult
{
    EditResult Edit;
    bool Stale = false;      // the element moved away: the panel hides, nothing written
    std::string FermataText; // what the fermata box shows after OK
};
NotePanelResult ApplyNotePanel(model::Score &score, const PanelTarget &target, const NotePanelValues &values);

struct ControllerPanelResult
{
    EditResult Edit;
    bool Stale = false;
};
// Controller number and value, each 0..127; a bad number becomes 0.
ControllerPanelResult ApplyControllerPanel(model::Score &score, const PanelTarget &target,
                                           const std::string &numberText, const std::string &valueText);

inline constexpr const char *kMeasureRangeMessage = "마디의 범위를 벗어났습니다";
inline constexpr const char *kTempoRangeMessage = "템포의 범위를 벗어났습니다";

// Sets the tempo (32..360) of measure m (1..MeasureCount), and of every
// later measure when toLast. A refusal comes back as Message with nothing
// written; the panel then stays open.
EditResult ApplyMeasurePanel(model::Score &score, const std::string &measureText,
                             const std::string &tempoText, bool toLast);

// The effective tempo of measure m as the measure panel shows it: its own,
// else the score's.
int16_t EffectiveMeasureTempo(const model::Score &score, int16_t m);

// The score's tempo box, 32..240.
inline constexpr int kScoreTempoMin = 32;
inline constexpr int kScoreTempoMax = 240;
// While typing: the spin value a text gives, nullopt when it is no tempo yet.
std::optional<int> TempoWhileTyping(const std::string &text);
// On leaving the box: the box's corrected text and the spin value.
BoxCheck TempoOnLeave(const std::string &text, int spinValue);
// The score's tempo becomes `tempo`, carried into the measures as
// ChangeScoreTempo (ScoreInfo.h) does; a change only when it differs.
EditResult SetScoreTempo(model::Score &score, model::ScoreView &view, int tempo);

} // namespace tavrino::edit
