/*
 * Turns one input file into each checked output format beside it, and can convert each output it
 * makes back into PCM WAV. Run walks the OutputKind values in enum order and calls the matching
 * ConvertTo method for each checked kind. Most of these go through Routine: ConfigureWriter sets
 * up FileW, ConvertFile copies, Count updates summary_ and the log, and ConvertBack runs when the
 * copy finished. ConvertFile holds the one copy loop that every step uses. flgConvert is shared
 * state: Run sets it, Cancel clears it, and the routines and the copy loop check it. SetInput must
 * come first, because every output name is built from FileString.
 */
#include "audio/ConvertJob.h"

#include "model/OwnFiles.h"

#include <filesystem>

namespace tavrino::audio {

namespace fs = std::filesystem;

namespace {

// Builds a log row from the prefix, the numeric code and the reason when there is one: a prefix
// "파일 쓰기 오류", code 5 and reason "x" give "파일 쓰기 오류5 - x".
std::string ErrorRow(const char *what, AudioError code, const std::string &reason)
{
    std::string row = what + std::to_string(int(code));
    if (!reason.empty())
        row += " - " + reason;
    return row;
}

} // namespace

ConvertJob::ConvertJob()
{
    // Reader and writer errors both go to the event log with icon 3, the error icon.
    FileR.Error = [this](AudioError code, const std::string &reason) {
        Log(ErrorRow("파일 읽기 오류", code, reason), 3);
    };
    FileW.Error = [this](AudioError code, const std::string &reason) {
        Log(ErrorRow("파일 쓰기 오류", code, reason), 3);
    };
    FileR.EventsEnabled = true;
    FileW.EventsEnabled = true;
    // MP3 is the only output checked on a new job.
    Checked[size_t(OutputKind::MP3)] = true;
}

void ConvertJob::Log(const std::string &text, int icon)
{
    if (Hooks.AddEventLog)
        Hooks.AddEventLog(text, icon);
}

// FileName is stored even when the check fails, so MissingInputText can still name the input. The
// error_code keeps a failed filesystem query from throwing; such a failure counts as Missing, as
// do an empty path and a path that is not a regular file.
ConvertJob::InputCheck ConvertJob::SetInput(const std::string &path)
{
    FileName = path;
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        return InputCheck::Missing;
    const fs::path p(path);
    const std::string name = p.filename().string();
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return InputCheck::NoDot;
    // The outputs sit beside the input and share its name up to the first dot.
    FileString = (p.parent_path() / name.substr(0, dot)).string();
    return InputCheck::Ok;
}

std::string ConvertJob::MissingInputText() const
{
    // Shows the bare name when OpenRefusalText gives no reason.
    const std::string why = model::OpenRefusalText(FileName);
    return "입력파일명 오류: " + (why.empty() ? FileName : why);
}

// With FileString "/d/song" and a bitrate of 128, MP3 gives "/d/song_128kbps.mp3" and WMA with
// profile 28 gives "/d/song_28.wma". MP2 uses the same MP3 bitrate setting.
std::string ConvertJob::OutputName(OutputKind kind) const
{
    const std::string &base = FileString;
    const std::string kbps = std::to_string(FileW.Mp3Settings.Bitrate);
    switch (kind) {
    case OutputKind::ACM:
        return base + "_ACM.wav";
    case OutputKind::WMA:
        return base + "_" + std::to_string(WmaProfile) + ".wma";
    case OutputKind::MP3:
        return base + "_" + kbps + "kbps.mp3";
    case OutputKind::MP2:
        return base + "_" + kbps + "kbps.mp2";
    case OutputKind::Ogg:
        return base + ".ogg";
    case OutputKind::GSM:
        return base + "_GSM.wav";
    case OutputKind::DSP:
        return base + "_DSP.wav";
    case OutputKind::ADPCM:
        return base + "_ADPCM.wav";
    case OutputKind::VOX:
        return base + ".vox";
    case OutputKind::G726:
        return base + ".g726";
    case OutputKind::G723:
        return base + ".g723";
    case OutputKind::ULAW:
        return base + "_ULAW.raw";
    }
    return {};
}

// GSM, DSP and ADPCM have no backward name and get an empty string. Their routines pass no back
// texts, so this name is never asked for.
std::string ConvertJob::BackwardName(OutputKind kind) const
{
    const std::string &base = FileString;
    const std::string kbps = std::to_string(FileW.Mp3Settings.Bitrate);
    switch (kind) {
    case OutputKind::ACM:
        return base + "_ACM_BACK.wav";
    case OutputKind::WMA:
        return base + "_" + std::to_string(WmaProfile) + "_WMA_BACK.wav";
    case OutputKind::MP3:
        return base + "_" + kbps + "kbps_MP3_BACK.wav";
    case OutputKind::MP2:
        return base + "_" + kbps + "kbps_MP2_BACK.wav";
    case OutputKind::Ogg:
        return base + "_OGG_BACK.wav";
    case OutputKind::VOX:
        return base + "_VOX_BACK.wav";
    case OutputKind::G726:
        return base + "_G726_BACK.wav";
    case OutputKind::G723:
        return base + "_G723_BACK.wav";
    case OutputKind::ULAW:
        return base + "_RAW_BACK.wav";
    default:
        return {};
    }
}

// Busy and the progress reset wrap every path, including failures, so the window's state is always
// restored.
CopyResult ConvertJob::ConvertFile(const std::string &inFile, const std::string &outFile)
{
    if (Hooks.Busy)
        Hooks.Busy(true);
    if (Hooks.Progress)
        Hooks.Progress(0.001);
    CopyResult result = CopyResult::Failed;
    FileR.OpenRead(inFile);
    // A negative FileStatus means failure; zero or above means the file is usable.
    if (FileR.FileStatus() >= 0) {
        FileW.CreateWrite(outFile);
        if (FileW.FileStatus() >= 0) {
            // The writer must learn the reader's decoded rate and format before the room check,
            // which measures TotalFrames in that layout.
            FileW.SetInputFormat(FileR.DecodedRate, FileR.DecodedFormat);
            FileW.CheckRoomFor(FileR.TotalFrames);
        }
        // Rechecked because SetInputFormat or CheckRoomFor can leave the writer with a negative
        // status, and then nothing is copied.
        if (FileW.FileStatus() >= 0) {
            const long block = BlockFrames(FileR.DecodedRate);
            const double total = double(FileR.TotalFrames);
            double done = 0;
            bool ended = false;
            bool failed = false;
            do {
                const std::vector<int16_t> samples = FileR.ReadBlock(block);
                // An empty block means either the end of the input or a read failure; the reader's
                // status tells which.
                if (samples.empty()) {
                    failed = FileR.FileStatus() < 0;
                    ended = !failed;
                    break;
                }
                FileW.WriteBlock(samples);
                if (FileW.FileStatus() < 0) {
                    failed = true;
                    break;
                }
                // Samples are interleaved, so dividing by the channel count gives frames: 4096
                // samples of stereo are 2048 frames. The clamp keeps progress at or below 100%
                // when the stated length runs short.
                done += double(samples.size()) / FileR.ChannelCount;
                if (done > total)
                    done = total;
                if (Hooks.Progress)
                    Hooks.Progress(total > 0 ? 100.0 * done / total : 0.0);
                // Pumping events lets the cancel button clear flgConvert, and the loop condition
                // tests it after each block.
                if (Hooks.ProcessEvents)
                    Hooks.ProcessEvents();
            } while (flgConvert);
            // A cancel that came with the last block still leaves a whole file.
            if (!ended && !failed && FileR.ReadBlock(1).empty() && FileR.FileStatus() >= 0)
                ended = true;
            if (ended) {
                if (Hooks.Progress)
                    Hooks.Progress(100);
                // Closing flushes the encoder and can fail on its own, so the status is read again
                // afterwards.
                FileW.CloseAudioFile();
                result = FileW.FileStatus() < 0 ? CopyResult::Failed : CopyResult::Done;
            } else {
                // Never leave a part of the output under its name.
                FileW.DiscardAudioFile();
                result = failed ? CopyResult::Failed : CopyResult::Cancelled;
            }
        }
    }
    // The reader is closed on every path, including when the writer never opened.
    FileR.CloseAudioFile();
    if (Hooks.Busy)
        Hooks.Busy(false);
    if (Hooks.Progress)
        Hooks.Progress(0.001);
    return result;
}

// Done counts silently. Failed adds to the count and logs the output's file name. Cancelled only
// sets a flag, because a run stops at its first cancel.
void ConvertJob::Count(CopyResult r, const std::string &outFile)
{
    const std::string name = fs::path(outFile).filename().string();
    switch (r) {
    case CopyResult::Done:
        ++summary_.Saved;
        break;
    case CopyResult::Failed:
        ++summary_.Failed;
        Log("변환하지 못했습니다: " + name, 3);
        break;
    case CopyResult::Cancelled:
        summary_.Cancelled = true;
        Log("변환을 취소했습니다: " + name, 3);
        break;
    }
}

// Does nothing once the run is cancelled or when flgBack is 0. readerFormat tells the reader how a
// headerless output is encoded before it reads the file just written. The PCM output uses the
// job's Frequency and Channels.
void ConvertJob::ConvertBack(OutputKind kind, const std::function<void(AudioFile &)> &readerFormat,
                             const char *backStart, const char *backEnd)
{
    if (!flgConvert || flgBack == 0)
        return;
    if (readerFormat)
        readerFormat(FileR);
    FileW.SetPcmFormat(Frequency, Channels);
    Log(backStart, 1);
    const std::string back = BackwardName(kind);
    Count(ConvertFile(OutputName(kind), back), back);
    Log(backEnd, 1);
}

// The numbers come from the job's fields, so the option dialogs must set those fields before a
// run.
void ConvertJob::ConfigureWriter(OutputKind kind)
{
    switch (kind) {
    case OutputKind::ACM:
        FileW.SetFormatLikeFile(ACMFileName);
        break;
    case OutputKind::WMA:
        FileW.SetWmaFormat(WmaProfile);
        break;
    case OutputKind::GSM:
        FileW.SetGsmFormat(Frequency);
        break;
    case OutputKind::DSP:
        FileW.SetDspFormat();
        break;
    case OutputKind::ADPCM:
        FileW.SetAdpcmFormat(Frequency, Channels);
        break;
    case OutputKind::VOX:
        FileW.SetVoxFormat(Frequency);
        break;
    case OutputKind::G726:
        FileW.SetG726Format(Frequency, G726Bits);
        break;
    case OutputKind::G723:
        FileW.SetG723Format(Frequency, G723Bits);
        break;
    case OutputKind::ULAW:
        FileW.SetUlawFormat(3, Frequency, Channels);
        break;
    case OutputKind::MP3:
    case OutputKind::MP2:
    case OutputKind::Ogg:
        break; // the writer takes these from the output's name
    }
}

// Sets flgConvert itself, so it also works outside Run. Unlike Routine, it neither logs, counts
// nor converts back, and it leaves the flag cleared.
CopyResult ConvertJob::ConvertTo(OutputKind kind, const std::string &outFile)
{
    flgConvert = true;
    ConfigureWriter(kind);
    const CopyResult r = ConvertFile(FileName, outFile);
    flgConvert = false;
    return r;
}

// Returns at once after a cancel, so every output after the cancel is skipped.
void ConvertJob::Routine(OutputKind kind, const char *startText, const char *endText,
                         const std::function<void(AudioFile &)> &readerFormat, const char *backStart,
                         const char *backEnd)
{
    if (!flgConvert)
        return;
    const std::string out = OutputName(kind);
    Log(startText, 1);
    ConfigureWriter(kind);
    const CopyResult r = ConvertFile(FileName, out);
    Count(r, out);
    Log(endText, 1);
    // A file that was not made is not converted back.
    if (r == CopyResult::Done && backStart)
        ConvertBack(kind, readerFormat, backStart, backEnd);
}

void ConvertJob::ConvertToACM()
{
    // The ACM format is the chosen sample's: with none chosen there is no
    // format to write, and the run says so rather than passing over it.
    if (flgConvert && ACMFileName.empty()) {
        ++summary_.Failed;
        Log("ACM 포맷으로 변환하지 못했습니다: 설정 버튼으로 본보기 소리 파일을 고르지 않았습니다", 3);
        return;
    }
    Routine(OutputKind::ACM, "ACM 포맷으로 변환시작", "ACM 포맷으로 변환종료", nullptr,
            "ACM에서 PCM포맷으로 변환시작", "ACM에서 PCM포맷으로 변환종료");
}

// WMA does its own back conversion instead of using ConvertBack. If the first open fails, the
// output is counted as failed and the end text is never logged.
void ConvertJob::ConvertToWMA()
{
    if (!flgConvert)
        return;
    const std::string out = OutputName(OutputKind::WMA);
    ConfigureWriter(OutputKind::WMA);
    Log("WMA포맷으로 변환시작", 1);
    // The input is opened once first for its decoded layout.
    FileR.OpenRead(FileName);
    if (FileR.FileStatus() < 0) {
        Count(CopyResult::Failed, out);
        return;
    }
    FileW.SetInputFormat(FileR.DecodedRate, FileR.DecodedFormat);
    FileR.CloseAudioFile();
    const CopyResult r = ConvertFile(FileName, out);
    Count(r, out);
    Log("WMA포맷으로 변환종료", 1);
    if (r != CopyResult::Done || !flgConvert || flgBack == 0)
        return;
    const std::string back = BackwardName(OutputKind::WMA);
    Log("WMA에서 PCM포맷으로 변환시작", 1);
    // The backward copy reads the WMA file just written, so it needs that output to exist under
    // its name.
    FileR.OpenRead(out);
    if (FileR.FileStatus() < 0) {
        Count(CopyResult::Failed, back);
        return;
    }
    // Back at the WMA file's own rate and channels.
    FileW.SetPcmFormat(FileR.SampleRate, FileR.ChannelCount, 16);
    FileR.CloseAudioFile();
    Count(ConvertFile(out, back), back);
    Log("WMA에서 PCM포맷으로 변환종료", 1);
}

void ConvertJob::ConvertToMP3()
{
    Routine(OutputKind::MP3, "MP3포맷으로 변환시작", "MP3포맷으로 변환종료", nullptr,
            "MP3에서 PCM포맷으로 변환시작", "MP3에서 PCM포맷으로 변환종료");
}

void ConvertJob::ConvertToMP2()
{
    Routine(OutputKind::MP2, "MP2포맷으로 변환 시작", "MP2포맷으로 변환 종료", nullptr,
            "MP2에서 PCM포맷으로 변환시작", "MP2에서 PCM포맷으로 변환종료");
}

void ConvertJob::ConvertToOgg()
{
    Routine(OutputKind::Ogg, "Start ConvertToOgg", "Stop ConvertToOgg", nullptr, "Start ConvertOggtoPCM",
            "Stop ConvertOggtoPCM");
}

void ConvertJob::ConvertToGSM()
{
    Routine(OutputKind::GSM, "Start ConvertToGSM", "Stop ConvertToGSM", nullptr, nullptr, nullptr);
}

void ConvertJob::ConvertToDSP()
{
    Routine(OutputKind::DSP, "Start ConvertToDSP", "Stop ConvertToDSP", nullptr, nullptr, nullptr);
}

void ConvertJob::ConvertToADPCM()
{
    Routine(OutputKind::ADPCM, "Start ConvertToADPCM", "Stop ConvertToADPCM", nullptr, nullptr, nullptr);
}

void ConvertJob::ConvertToVOX()
{
    // Headerless outputs need the reader told their encoding before the backward copy can decode
    // them.
    const auto vox = [this](AudioFile &f) { f.SetVoxFormat(Frequency); };
    Routine(OutputKind::VOX, "Start ConvertToVOX", "Stop ConvertToVOX", vox, "Start ConvertVOXtoPCM",
            "Stop ConvertVOXtoPCM");
}

void ConvertJob::ConvertToG726()
{
    const auto g726 = [this](AudioFile &f) { f.SetG726Format(Frequency, G726Bits); };
    Routine(OutputKind::G726, "Start ConvertToG726", "Stop ConvertToG726", g726, "Start ConvertG726toPCM",
            "Stop ConvertG726toPCM");
}

void ConvertJob::ConvertToG723()
{
    const auto g723 = [this](AudioFile &f) { f.SetG723Format(Frequency, G723Bits); };
    Routine(OutputKind::G723, "Start ConvertToG723", "Stop ConvertToG723", g723, "Start ConvertG723toPCM",
            "Stop ConvertG723toPCM");
}

void ConvertJob::ConvertToULAW()
{
    const auto ulaw = [this](AudioFile &f) { f.SetUlawFormat(3, Frequency, Channels); };
    Routine(OutputKind::ULAW, "Start ConvertToULAW", "Stop ConvertToULAW", ulaw, "Start ConvertULAWtoPCM",
            "Stop ConvertULAWtoPCM");
}

// Resets the summary and sets flgConvert. A Cancel during any step clears the flag, and every
// later routine then returns without work.
ConvertJob::Summary ConvertJob::Run()
{
    summary_ = Summary{};
    flgConvert = true;
    for (int i = 0; i < kOutputKindCount; ++i) {
        if (!Checked[size_t(i)])
            continue;
        switch (OutputKind(i)) {
        case OutputKind::ACM:
            ConvertToACM();
            break;
        case OutputKind::WMA:
            ConvertToWMA();
            break;
        case OutputKind::MP3:
            ConvertToMP3();
            break;
        case OutputKind::MP2:
            ConvertToMP2();
            break;
        case OutputKind::Ogg:
            ConvertToOgg();
            break;
        case OutputKind::GSM:
            ConvertToGSM();
            break;
        case OutputKind::DSP:
            ConvertToDSP();
            break;
        case OutputKind::ADPCM:
            ConvertToADPCM();
            break;
        case OutputKind::VOX:
            ConvertToVOX();
            break;
        case OutputKind::G726:
            ConvertToG726();
            break;
        case OutputKind::G723:
            ConvertToG723();
            break;
        case OutputKind::ULAW:
            ConvertToULAW();
            break;
        }
    }
    // A cancel that lands between two files also marks the run Cancelled, even though Count
    // recorded no cancelled copy.
    if (!flgConvert)
        summary_.Cancelled = true;
    flgConvert = false;
    return summary_;
}

} // namespace tavrino::audio
