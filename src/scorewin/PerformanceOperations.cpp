// The performance adjustments of a score window: the velocity editor and
// the batch changes of velocities, start timings and note lengths. Each
// batch asks first where it asks at all; the change itself is an edit of
// src/edit/BatchAdjust run in the document's edit scope, so an answered No
// or a change of nothing leaves the undo snapshot and the modified flag
// alone.
#include "edit/BatchAdjust.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"

#include <algorithm>
#include <string>

namespace tavrino::shell {

namespace {

// The Yes/No question before a batch; true on Yes (and when there is none).
bool Confirm(DocumentWindow &w, const std::string &question)
{
    if (question.empty())
        return true;
    return w.Say({QString::fromStdString(question), QString::fromUtf8(edit::kBatchQuestionTitle),
                  platform::MsgButtons::YesNo, platform::MsgIcon::Question}) == platform::MsgAnswer::Yes;
}

} // namespace

void RegisterPerformanceOperations(OperationRegistry &r)
{
    r.AddCall(QStringLiteral("강약조정"), &DocumentWindow::OpenVelocityEditor);
    r.Add(QStringLiteral("악센트일괄조정"), [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &) {
        if (Confirm(w, edit::AccentBatchQuestion()))
            RunEdit(d, w, [&d] { return edit::AccentBatch(d.Score()); });
    });
    // (Index): 0 random, 1 zero, 2 staggered chords.
    r.Add(QStringLiteral("시작타이밍일괄조정"),
          [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &a) {
              const int16_t index = Arg(a, 0);
              if (!Confirm(w, edit::StartTimingBatchQuestion(index)))
                  return;
              const auto random = edit::ClockSeededRandom(platform::TimeGetTime());
              RunEdit(d, w, [&] { return edit::StartTimingBatch(d.Score(), index, random); });
          });
    // (Index): 0 staccato, 1 tenuto, 2 all -1 %, 3 all +1 %.
    r.Add(QStringLiteral("음길이일괄조정"), [](ScoreDocument &d, DocumentWindow &w, const OperationArgs &a) {
        const int16_t index = Arg(a, 0);
        const edit::LengthFactors factors{d.StaccatoLengthFactor(), d.TenutoLengthFactor()};
        if (Confirm(w, edit::NoteLengthBatchQuestion(index, factors)))
            RunEdit(d, w, [&] { return edit::NoteLengthBatch(d.Score(), index, factors); });
    });
    // (Gubun, staff, velocity): the staff dialog has asked already.
    r.AddEdit(QStringLiteral("재설정_스태프_벨로서티"),
              [](ScoreDocument &d, DocumentWindow &, const OperationArgs &a) {
                  const uint8_t velocity = uint8_t(std::clamp<int>(Arg(a, 2), 0, 127));
                  return edit::ResetStaffVelocity(d.Score(), Arg(a, 0), Arg(a, 1), velocity);
              });
}

} // namespace tavrino::shell
