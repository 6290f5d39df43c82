#pragma once

#include "audio/AudioFile.h"

#include <array>
#include <functional>
#include <string>

namespace tavrino::audio {

// The outputs of a conversion run, in the order a run makes them.
enum class OutputKind { ACM, WMA, MP3, MP2, Ogg, GSM, DSP, ADPCM, VOX, G726, G723, ULAW };
inline constexpr int kOutputKindCount = 12;

// How one file's copy ended.
enum class CopyResult { Done, Failed, Cancelled };

// What the conversion window lends a run: its log, its progress bar, the
// event pump that lets the cancel button through, and the busy pointer.
struct ConvertHooks
{
    std::function<void(const std::string &text, int icon)> AddEventLog; // icon 1 step, 2 setting, 3 error
    std::function<void(double percent)> Progress;
    std::function<void()> ProcessEvents;
    std::function<void(bool busy)> Busy;
};

// One conversion run: an input file turned into every checked output,
// each optionally converted back into PCM WAV beside it. FileR reads,
// FileW writes; the option dialogs configure FileW between runs.
class ConvertJob
{
public:
    ConvertJob();

    AudioFile FileR;
    AudioFile FileW;

    int Frequency = 44100;
    int Channels = 2;
    int G726Bits = 3; // 1..4 = 2..5 bit
    int G723Bits = 2; // 1 = 3 bit, 2 = 5 bit
    int WmaProfile = 28;
    std::string ACMFileName;
    std::string FileName;
    std::string FileString; // the input's folder and its name up to the first dot
    int flgBack = 0;
    bool flgConvert = false; // clearing it cancels the run
    std::array<bool, kOutputKindCount> Checked{};
    ConvertHooks Hooks;

    // Takes the input of a run: FileName and FileString.
    enum class InputCheck { Ok, Missing, NoDot };
    InputCheck SetInput(const std::string &path);
    // What the window and the tool say of an input SetInput found Missing:
    // its name, with why it cannot be read where the system says.
    std::string MissingInputText() const;

    struct Summary
    {
        int Saved = 0;
        int Failed = 0;
        bool Cancelled = false;
    };
    // Runs every checked output. SetInput must have answered Ok.
    Summary Run();
    void Cancel() { flgConvert = false; }

    // The output a routine writes and its backward file ("" when none).
    std::string OutputName(OutputKind kind) const;
    std::string BackwardName(OutputKind kind) const;

    CopyResult ConvertFile(const std::string &inFile, const std::string &outFile);
    // One output of a run written to a file of the caller's choosing: the
    // writer set up as that output's routine sets it, then the copy.
    CopyResult ConvertTo(OutputKind kind, const std::string &outFile);

    void ConvertToACM();
    void ConvertToWMA();
    void ConvertToMP3();
    void ConvertToMP2();
    void ConvertToOgg();
    void ConvertToGSM();
    void ConvertToDSP();
    void ConvertToADPCM();
    void ConvertToVOX();
    void ConvertToG726();
    void ConvertToG723();
    void ConvertToULAW();

private:
    void Log(const std::string &text, int icon);
    void Count(CopyResult r, const std::string &outFile);
    // The writer's format for an output; MP3, MP2 and Ogg follow the name.
    void ConfigureWriter(OutputKind kind);
    // The common shape: configure, convert, log, and convert back.
    void Routine(OutputKind kind, const char *startText, const char *endText,
                 const std::function<void(AudioFile &)> &readerFormat, const char *backStart,
                 const char *backEnd);
    void ConvertBack(OutputKind kind, const std::function<void(AudioFile &)> &readerFormat,
                     const char *backStart, const char *backEnd);

    Summary summary_;
};

} // namespace tavrino::audio
