// The title block of a new score through later edits: what is placed in bar 1
// sorts that bar again, and the score information still finds its title
// before its subtitle.
#include "ShellFixture.h"
#include "common/CanvasDriving.h"
#include "common/Controls.h"
#include "common/MenuItems.h"
#include "dialogs/ChordForm.h"
#include "dialogs/FileInfoForm.h"
#include "edit/NewScore.h"
#include "model/ScoreInfoHandOver.h"
#include "model/SymbolCodes.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace shelltest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class TitleBlockTest : public test::CanvasTest<ShellTest>
{
protected:
    // The menu item reached through the captions of its menus.
    QAction *MenuItem(std::initializer_list<const char *> path)
    {
        return test::MenuItem(*main->menuBar(), path);
    }

    // The title-block texts (role 1, 2, 3) in list order: text and size.
    static std::vector<std::pair<std::string, float>> TitleTexts(const model::Score &score)
    {
        std::vector<std::pair<std::string, float>> out;
        for (std::size_t i = 1; i < score.ScoreData.size() && score.ScoreData[i].Measure <= 1; ++i) {
            const model::ScoreElement &e = score.ScoreData[i];
            if (e.Kind == model::kKindText && e.TitleRole >= 1)
                if (const model::ScoreText *t = model::ItemAt(score.StringData, e.TextIndex))
                    out.emplace_back(t->Text, t->FontSize);
        }
        return out;
    }
};

} // namespace

TEST_F(TitleBlockTest, AChordSymbolInBarOneLeavesTitleAndSubtitleInPlace)
{
    StartMain();
    QAction *chordC = MenuItem({"코드/기호/콘트롤", "코드(Chord) 추가", "C/C7/Cm/Cm7/C#7/C#m/C#m7", "C"});
    ASSERT_NE(chordC, nullptr);
    for (int staves = 1; staves <= 4; ++staves)
        for (bool composer : {false, true}) {
            SCOPED_TRACE(std::to_string(staves) + (composer ? " staves, with composer" : " staves"));
            SetNewScoreValues(staves);
            auto &setup = model::TheScoreInfoHandOver();
            setup.InfoSubtitle = "Sub";
            setup.InfoComposer = composer ? "Comp" : "";
            setup.InfoAuthor = composer ? "Writer" : "";
            ScoreForm *form = AddNewScoreWindow();
            using Texts = std::vector<std::pair<std::string, float>>;
            // The composer's line is made even when empty; the author's only
            // under a composer.
            Texts block{{"Title", edit::kTitleFontSize},
                        {"Sub", edit::kTitleLineFontSize},
                        {composer ? "Comp" : "", edit::kTitleLineFontSize}};
            if (composer)
                block.emplace_back("Writer", edit::kTitleLineFontSize);
            EXPECT_EQ(TitleTexts(form->Score()), block) << "as made";

            // A chord symbol over bar 1 through its dialog, then the score
            // information confirmed as it is shown; twice.
            for (int chords = 1; chords <= 2; ++chords) {
                SCOPED_TRACE(std::to_string(chords) + " chord symbols");
                driveDialog = [](QDialog &d) { dynamic_cast<shell::ChordForm &>(d).Command1_Click(); };
                chordC->trigger();
                Click(*form, At(*form, 1, 1, chords == 1 ? 0.5 : 2.0, -14));
                int placed = 0;
                for (const model::ScoreSymbol &s : form->Score().SymbolData)
                    placed += s.Code == model::SymChord;
                ASSERT_EQ(placed, chords);

                driveDialog = [](QDialog &d) {
                    auto *info = qobject_cast<shell::FileInfoForm *>(&d);
                    ASSERT_NE(info, nullptr);
                    EXPECT_EQ(test::Control<QLineEdit>(*info, "TitleText")->text(), QStringLiteral("Title"));
                    EXPECT_EQ(test::Control<QLineEdit>(*info, "CopyrightText2")->text(),
                              QStringLiteral("Sub"));
                    info->Command1_Click();
                };
                ASSERT_TRUE(main->RunCommand(QStringLiteral("mnu_fileInfo_Click")));
                EXPECT_EQ(form->Score().FileInfo.Title, "Title");
                EXPECT_EQ(form->Score().FileInfo.Subtitle, "Sub");
                EXPECT_EQ(TitleTexts(form->Score()), block) << "the title large, the subtitle under it";
            }
            form->Score().ScoreModified = 0;
            main->mdiArea()->closeAllSubWindows();
        }
}
