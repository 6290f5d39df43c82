// Starting a playback in a score window, measured as a whole process:
//   tavrino_play_start SCORE.tavr
// opens the score in a score window (offscreen by default, MIDI output
// caught), presses play from measure 1 and stops at the first note. Prints
// the milliseconds from the play command to the first note-on and the
// process's resident memory before the play, at the first note (every page
// picture made) and its peak during the play, in MB.

#include "common/FakeMainWindow.h"
#include "model/InstrumentNames.h"
#include "model/PitchTables.h"
#include "model/SymbolTable.h"
#include "platform/AppFonts.h"
#include "platform/MessageBox.h"
#include "platform/ShortMessage.h"
#include "playback/PerformBuild.h"
#include "scorewin/ScoreForm.h"
#include "uibase/OpenFileState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

using namespace tavrino;

namespace {

// A field of /proc/self/status ("VmRSS", "VmHWM") in MB.
double StatusMB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return -1;
}

// Starts the peak (VmHWM) again from the present resident size.
bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The main window's side: notes the first note-on and stops the playback there.
class FirstNoteLink : public test::FakeMainWindow
{
public:
    void SendShortMessage(std::uint32_t message) override
    {
        const bool noteOn = (message & 0xF0) == platform::kNoteOn && ((message >> 16) & 0x7F) != 0;
        if (!noteOn || firstNoteMs >= 0)
            return;
        firstNoteMs = double(clock.nsecsElapsed()) / 1e6;
        rssAtNote = StatusMB("VmRSS");
        if (form)
            form->StopPlay();
    }

    QElapsedTimer clock;
    shell::ScoreForm *form = nullptr;
    double firstNoteMs = -1;
    double rssAtNote = -1;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: tavrino_play_start SCORE.tavr\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallAppFonts();
    model::InitSymbolTable();
    model::InitInstrumentNames();
    model::InitNaturalNoteTables();
    platform::MsgRecorder boxes;

    FirstNoteLink link;
    QMdiArea area;
    area.resize(1600, 1000);
    area.show();
    auto *form = new shell::ScoreForm(&link);
    link.form = form;
    QMdiSubWindow *sw = area.addSubWindow(form);
    shell::TheOpenFileState().OpenPath = argv[1];
    int16_t index = 1;
    if (!form->OpenFile(index)) {
        std::cerr << "cannot open " << argv[1] << '\n';
        return 1;
    }
    sw->show();
    area.setActiveSubWindow(sw);
    QApplication::processEvents();

    const double rssBefore = StatusMB("VmRSS");
    const bool peakReset = ResetPeak();
    link.clock.start();
    form->CallOperation(QStringLiteral("PlayMusic"), {playback::kPlayToEnd, 1});
    const double peak = StatusMB("VmHWM");

    if (link.firstNoteMs < 0) {
        std::cerr << "no note sounded\n";
        return 1;
    }
    std::printf("pages %d\n", int(form->View().PageCount));
    std::printf("first_note_ms %.1f\n", link.firstNoteMs);
    std::printf("rss_before_MB %.1f\n", rssBefore);
    std::printf("rss_at_first_note_MB %.1f\n", link.rssAtNote);
    std::printf("added_at_first_note_MB %.1f\n", link.rssAtNote - rssBefore);
    if (peakReset)
        std::printf("peak_during_play_MB %.1f\n", peak);
    for (const platform::MsgRequest &box : boxes.boxes())
        std::cerr << "message: " << box.text.toStdString() << '\n';
    return 0;
}
