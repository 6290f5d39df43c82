#include "edit/ScoreInfo.h"

#include "edit/NewScore.h"
#include "model/Rounding.h"

#include <array>
#include <string>
#include <utility>

namespace tavrino::edit {

using model::ItemAt;

namespace {

// The UpDown of the dialog spans 32..360.
constexpr int kSpinMin = 32;
constexpr int kSpinMax = 360;
constexpr int16_t kDefaultSpacing = 10;

// X of a title text: a whole canvas unit, halves to even.
float RoundedX(double v)
{
    return static_cast<float>(model::RoundHalfEven(v));
}

float TextWidthAt(const TextMeasurer &measure, const std::string &text, float size)
{
    return measure ? measure(text, kTitleFontName, size, false).Width : 0.0f;
}

template <typename T> void Assign(T &field, const T &value, bool &changed)
{
    if (field == value)
        return;
    field = value;
    changed = true;
}

// The end (one past the last) of the measures a change of the score's tempo
// carries: those from measure 1 on at measure 1's tempo, or the ones the
// step before carried when the score is still as that step left it.
int32_t TempoRunEnd(const model::Score &score, const model::ScoreView &view)
{
    const auto &measures = score.MeasureData;
    const int32_t last = model::UpperBound(measures);
    if (last < 1 || measures[1].Tempo == 0)
        return 1;
    const int16_t first = measures[1].Tempo;
    const auto sharesFirst = [&](int32_t m) { return measures[std::size_t(m)].Tempo == first; };
    if (view.TempoRunMeasures == last && view.TempoRunTempo == first && score.FileInfo.Tempo == first &&
        view.TempoRunEnd > 1 && view.TempoRunEnd <= last + 1) {
        bool same = true;
        for (int32_t m = 1; m < view.TempoRunEnd && same; ++m)
            same = sharesFirst(m);
        if (same)
            return view.TempoRunEnd;
    }
    int32_t end = 1;
    while (end <= last && sharesFirst(end))
        ++end;
    return end;
}

// The text object of a title-block element, or nullptr.
model::ScoreText *TitleText(model::Score &score, const model::ScoreElement &e)
{
    return e.TextIndex < 1 ? nullptr : ItemAt(score.StringData, e.TextIndex);
}

// The first two texts of the title's role (measures 0 and 1), in list order.
std::array<std::size_t, 2> TitleRoleTexts(model::Score &score)
{
    std::array<std::size_t, 2> found{0, 0};
    std::size_t n = 0;
    for (std::size_t i = 1; i < score.ScoreData.size() && n < found.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Measure > 1)
            break;
        if (e.TitleRole == 1 && TitleText(score, e) != nullptr)
            found[n++] = i;
    }
    return found;
}

// The elements of the title and of the subtitle (0: none). A new score
// places the title on top and larger and the subtitle under it; older scores
// may list the subtitle first, so the list order tells nothing: the one
// placed higher is the title, the larger where they stand level.
struct TitlePair
{
    std::size_t Title = 0;
    std::size_t Subtitle = 0;
};
TitlePair TitleAndSubtitle(model::Score &score)
{
    const std::array<std::size_t, 2> texts = TitleRoleTexts(score);
    TitlePair pair{texts[0], texts[1]};
    if (pair.Subtitle == 0)
        return pair;
    const model::ScoreText &first = *TitleText(score, score.ScoreData[texts[0]]);
    const model::ScoreText &second = *TitleText(score, score.ScoreData[texts[1]]);
    const bool secondIsTitle = second.Y != first.Y ? second.Y < first.Y : second.FontSize > first.FontSize;
    if (secondIsTitle)
        std::swap(pair.Title, pair.Subtitle);
    return pair;
}

} // namespace

bool ChangeScoreTempo(model::Score &score, model::ScoreView &view, int16_t tempo)
{
    if (score.FileInfo.Tempo == tempo)
        return false;
    const int32_t end = TempoRunEnd(score, view);
    for (int32_t m = 1; m < end; ++m)
        score.MeasureData[std::size_t(m)].Tempo = tempo;
    score.FileInfo.Tempo = tempo;
    view.TempoRunEnd = end;
    view.TempoRunTempo = tempo;
    view.TempoRunMeasures = model::UpperBound(score.MeasureData);
    return true;
}

FileInfoBoxes SetFileInfo(const model::Score &score)
{
    const model::ScoreFileInfo &info = score.FileInfo;
    FileInfoBoxes b;
    b.TitleText = info.Title;
    b.AuthorText = info.Author;
    b.CopyrightText1 = info.Composer;
    b.CopyrightText2 = info.Subtitle;
    b.CommentText = info.Comment;
    b.TempoText = std::to_string(info.Tempo);
    b.UpDown1 = info.Tempo < kSpinMin ? kSpinMin : (info.Tempo > kSpinMax ? kSpinMax : info.Tempo);
    const model::ScoreStaff *first = ItemAt(score.StaffData, 1);
    b.UpperText = std::to_string(first ? first->SpaceAbove : kDefaultSpacing);
    b.LowerText = std::to_string(first ? first->SpaceBelow : kDefaultSpacing);
    b.Check1 = info.ShowTitle >= 1;
    return b;
}

std::optional<EditResult> SetFileInfoRestore(model::Score &score, model::ScoreView &view,
                                             const model::DialogHandOver &dialogs,
                                             const model::ScoreInfoHandOver &setup,
                                             const TextMeasurer &measure)
{
    if (dialogs.DialogResult != 1)
        return std::nullopt;

    bool changed = false;
    model::ScoreFileInfo &info = score.FileInfo;
    Assign(info.Title, setup.InfoTitle, changed);
    Assign(info.Author, setup.InfoAuthor, changed);
    Assign(info.Composer, setup.InfoComposer, changed);
    Assign(info.Subtitle, setup.InfoSubtitle, changed);
    Assign(info.Comment, setup.InfoComment, changed);
    Assign(info.ShowTitle, setup.InfoShowTitle, changed);
    if (ChangeScoreTempo(score, view, setup.InfoTempo))
        changed = true;

    // The title block of a new score lives in measure 1 (measure 0 may hold
    // it in older scores); only the texts and their X move.
    const double canvasWidth = view.CanvasWidth;
    const double rightInset = (double(view.TopOffset) + 1.0) * view.XUnit;
    const TitlePair titles = TitleAndSubtitle(score);
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const model::ScoreElement &e = score.ScoreData[i];
        if (e.Measure > 1)
            break;
        if (e.TitleRole < 1 || e.TitleRole > 3)
            continue;
        model::ScoreText *t = TitleText(score, e);
        if (t == nullptr)
            continue;
        const std::string *text = nullptr;
        float x = t->X;
        if (i == titles.Title) {
            text = &setup.InfoTitle;
            x = RoundedX((canvasWidth - TextWidthAt(measure, *text, kTitleFontSize)) / 2.0);
        } else if (i == titles.Subtitle) {
            text = &setup.InfoSubtitle;
            x = RoundedX((canvasWidth - TextWidthAt(measure, *text, kTitleLineFontSize)) / 2.0);
        } else if (e.TitleRole == 2) {
            text = &setup.InfoComposer;
            x = RoundedX(canvasWidth - TextWidthAt(measure, *text, kTitleLineFontSize) - rightInset);
        } else if (e.TitleRole == 3) {
            text = &setup.InfoAuthor;
            x = RoundedX(canvasWidth - TextWidthAt(measure, *text, kTitleLineFontSize) - rightInset);
        }
        if (text) {
            Assign(t->Text, *text, changed);
            // A text already at that whole unit (a new score places its
            // title block unrounded) stays where it is.
            if (RoundedX(t->X) != x)
                Assign(t->X, x, changed);
        }
    }

    for (std::size_t s = 1; s < score.StaffData.size(); ++s) {
        Assign(score.StaffData[s].SpaceAbove, int16_t(setup.InfoSpaceAbove), changed);
        Assign(score.StaffData[s].SpaceBelow, int16_t(setup.InfoSpaceBelow), changed);
    }

    // Closing must ask and saving must write once the content changed; a
    // dialog confirmed as it was filled changes nothing.
    if (changed)
        score.ScoreModified = -1;
    EditResult result;
    result.Changed = changed;
    return result;
}

FontPreset DefaultFontPreset(const model::ScoreView &view, const model::DialogHandOver &dialogs,
                             int16_t index, const std::string &keptName)
{
    FontPreset p;
    if (index != 0) {
        p.Text = dialogs.FontResultText;
        p.TextEnabled = true;
        p.FontName = keptName;
        p.FontSize = dialogs.FontResultSize;
        p.FontColor = dialogs.FontResultColor;
        p.FontBold = dialogs.FontResultBold;
        p.FontItalic = dialogs.FontResultItalic;
    } else {
        p.Text.clear();
        p.TextEnabled = false;
        p.FontName = view.TextFontName;
        p.FontSize = view.TextFontSize;
        p.FontColor = view.TextFontColor;
        p.FontBold = view.TextFontBold;
        p.FontItalic = view.TextFontItalic;
    }
    return p;
}

bool ApplyFontResult(model::ScoreView &view, const model::DialogHandOver &dialogs)
{
    return ApplyFontChoice(view,
                           {dialogs.FontResultText, dialogs.FontResultName, dialogs.FontResultSize,
                            dialogs.FontResultColor, dialogs.FontResultBold, dialogs.FontResultItalic},
                           dialogs.FontResultDelete);
}

bool ApplyFontChoice(model::ScoreView &view, const TextFontValues &choice, bool deleted)
{
    if (choice.FontName.empty() || deleted)
        return false;
    view.TextFontName = choice.FontName;
    view.TextFontSize = choice.FontSize;
    view.TextFontColor = choice.Color;
    view.TextFontBold = choice.Bold != 0 ? -1 : 0;
    view.TextFontItalic = choice.Italic != 0 ? -1 : 0;
    return true;
}

model::ScoreFileInfo &FileInfoExport()
{
    static model::ScoreFileInfo info;
    return info;
}

void SetFileInfoData(const model::Score &score)
{
    FileInfoExport() = score.FileInfo;
}

} // namespace tavrino::edit
