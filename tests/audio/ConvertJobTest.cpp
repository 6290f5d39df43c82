#include "audio/ConvertJob.h"

#include "AudioFixtures.h"
#include "common/FileSizeLimit.h"
#include "model/WriteErrors.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>

using namespace tavrino::audio;
using audiotest::Measure;
using audiotest::Playback;
namespace fs = std::filesystem;

namespace {

struct LoggedJob
{
    ConvertJob Job;
    std::vector<std::string> Rows;
    std::vector<int> Icons;
    double MaxProgress = 0;

    LoggedJob()
    {
        Job.Hooks.AddEventLog = [this](const std::string &text, int icon) {
            Rows.push_back(text);
            Icons.push_back(icon);
        };
        Job.Hooks.Progress = [this](double p) { MaxProgress = std::max(MaxProgress, p); };
    }
    void Only(std::initializer_list<OutputKind> kinds)
    {
        Job.Checked.fill(false);
        for (OutputKind k : kinds)
            Job.Checked[size_t(k)] = true;
    }
};

std::vector<fs::path> FilesIn(const fs::path &dir)
{
    std::vector<fs::path> out;
    for (const auto &e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ConvertJob, OutputsAreNamedAfterTheInputUpToItsFirstDot)
{
    const fs::path dir = audiotest::FreshDir("names") / "a";
    fs::create_directories(dir);
    audiotest::WriteSine(dir / "b.c.wav", 8000, 1);
    ConvertJob job;
    ASSERT_EQ(job.SetInput((dir / "b.c.wav").string()), ConvertJob::InputCheck::Ok);
    job.FileW.Mp3Settings.Bitrate = 128;
    const std::string base = (dir / "b").string();
    EXPECT_EQ(job.FileString, base);
    const std::map<OutputKind, std::pair<std::string, std::string>> expected = {
        {OutputKind::ACM, {"_ACM.wav", "_ACM_BACK.wav"}},
        {OutputKind::WMA, {"_28.wma", "_28_WMA_BACK.wav"}},
        {OutputKind::MP3, {"_128kbps.mp3", "_128kbps_MP3_BACK.wav"}},
        {OutputKind::MP2, {"_128kbps.mp2", "_128kbps_MP2_BACK.wav"}},
        {OutputKind::Ogg, {".ogg", "_OGG_BACK.wav"}},
        {OutputKind::GSM, {"_GSM.wav", ""}},
        {OutputKind::DSP, {"_DSP.wav", ""}},
        {OutputKind::ADPCM, {"_ADPCM.wav", ""}},
        {OutputKind::VOX, {".vox", "_VOX_BACK.wav"}},
        {OutputKind::G726, {".g726", "_G726_BACK.wav"}},
        {OutputKind::G723, {".g723", "_G723_BACK.wav"}},
        {OutputKind::ULAW, {"_ULAW.raw", "_RAW_BACK.wav"}},
    };
    for (const auto &[kind, names] : expected) {
        EXPECT_EQ(job.OutputName(kind), base + names.first);
        EXPECT_EQ(job.BackwardName(kind), names.second.empty() ? "" : base + names.second);
    }
}

TEST(ConvertJob, RefusesAMissingInputAndANameWithoutADot)
{
    const fs::path dir = audiotest::FreshDir("refuse");
    audiotest::WriteSine(dir / "nodot", 8000, 1);
    ConvertJob job;
    EXPECT_EQ(job.SetInput("변환할 오디오 파일명"), ConvertJob::InputCheck::Missing);
    EXPECT_EQ(job.SetInput((dir / "nodot").string()), ConvertJob::InputCheck::NoDot);
    EXPECT_EQ(job.FileName, (dir / "nodot").string());
    EXPECT_EQ(job.SetInput(dir.string()), ConvertJob::InputCheck::Missing); // a folder is no input
}

TEST(ConvertJob, CopiesInBlocksOfATenthOfASecond)
{
    EXPECT_EQ(BlockFrames(11025), 1102);
    EXPECT_EQ(BlockFrames(44100), 4410);
    EXPECT_EQ(BlockFrames(22050), 2205);
    EXPECT_EQ(BlockFrames(8005), 800); // 800.5 rounds to the even neighbour
}

// Every output the run makes, and every file converted back, plays one
// second at about the input's level.
TEST(ConvertJob, EveryFormatIsWrittenAndReadsBackWithTheInputsLengthAndLevel)
{
    const fs::path dir = audiotest::FreshDir("all");
    audiotest::WriteSine(dir / "take.wav", 44100, 2);
    audiotest::WriteSine(dir / "sample.wav", 22050, 1, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM);
    LoggedJob l;
    ConvertJob &job = l.Job;
    job.Checked.fill(true);
    job.Checked[size_t(OutputKind::DSP)] = false;
    job.flgBack = 1;
    job.ACMFileName = (dir / "sample.wav").string();
    ASSERT_EQ(job.SetInput((dir / "take.wav").string()), ConvertJob::InputCheck::Ok);
    const ConvertJob::Summary s = job.Run();
    EXPECT_EQ(s.Failed, 0) << testing::PrintToString(l.Rows);
    EXPECT_FALSE(s.Cancelled);
    EXPECT_EQ(s.Saved, 20); // 11 outputs, 9 of them converted back
    EXPECT_FALSE(job.flgConvert);
    EXPECT_LE(l.MaxProgress, 100.0);

    const auto raw = [&](OutputKind k) -> std::function<void(AudioFile &)> {
        switch (k) {
        case OutputKind::VOX:
            return [&](AudioFile &r) { r.SetVoxFormat(job.Frequency); };
        case OutputKind::G726:
            return [&](AudioFile &r) { r.SetG726Format(job.Frequency, job.G726Bits); };
        case OutputKind::G723:
            return [&](AudioFile &r) { r.SetG723Format(job.Frequency, job.G723Bits); };
        case OutputKind::ULAW:
            return [&](AudioFile &r) { r.SetUlawFormat(3, job.Frequency, job.Channels); };
        default:
            return nullptr;
        }
    };
    for (int i = 0; i < kOutputKindCount; ++i) {
        const auto kind = OutputKind(i);
        if (kind == OutputKind::DSP)
            continue;
        std::vector<std::pair<std::string, std::function<void(AudioFile &)>>> files = {
            {job.OutputName(kind), raw(kind)}};
        if (!job.BackwardName(kind).empty())
            files.push_back({job.BackwardName(kind), nullptr});
        for (const auto &[file, prepare] : files) {
            SCOPED_TRACE(file);
            const Playback p = Measure(file, prepare);
            ASSERT_TRUE(p.Opened);
            EXPECT_NEAR(p.Seconds, 1.0, 0.08);
            EXPECT_NEAR(p.Rms, audiotest::SineRms(), audiotest::SineRms() * 0.25);
        }
    }
    // The copy follows the sample's format; backward files return to PCM.
    EXPECT_EQ(Measure(job.OutputName(OutputKind::ACM)).Rate, 22050);
    EXPECT_EQ(Measure(job.OutputName(OutputKind::ACM)).Channels, 1);
    EXPECT_EQ(Measure(job.BackwardName(OutputKind::G726)).Channels, 2);
    // Nothing is left under a temporary name.
    for (const fs::path &f : FilesIn(dir))
        EXPECT_NE(f.string().front(), '.') << f;
}

// VOX packs two samples a byte; resampled blocks come in odd lengths too, and
// each must neither fail the run nor add a padding sample to the stream: the
// VOX file holds as many samples as the mono u-law file of the same run.
TEST(ConvertJob, VoxAtEveryRateKeepsTheInputsLengthAndLevel)
{
    for (const int rate : {8000, 11025, 16000, 22050, 44100}) {
        SCOPED_TRACE(rate);
        const fs::path dir = audiotest::FreshDir("vox" + std::to_string(rate));
        audiotest::WriteSine(dir / "take.wav", 44100, 2);
        LoggedJob l;
        l.Only({OutputKind::VOX, OutputKind::ULAW});
        l.Job.Frequency = rate;
        l.Job.Channels = 1;
        l.Job.flgBack = 1;
        ASSERT_EQ(l.Job.SetInput((dir / "take.wav").string()), ConvertJob::InputCheck::Ok);
        const ConvertJob::Summary s = l.Job.Run();
        EXPECT_EQ(s.Failed, 0) << testing::PrintToString(l.Rows);
        EXPECT_EQ(s.Saved, 4);
        const auto voxSamples = 2 * fs::file_size(l.Job.OutputName(OutputKind::VOX));
        const auto ulawSamples = fs::file_size(l.Job.OutputName(OutputKind::ULAW));
        EXPECT_EQ(voxSamples, ulawSamples + ulawSamples % 2);
        const Playback vox =
            Measure(l.Job.OutputName(OutputKind::VOX), [&](AudioFile &r) { r.SetVoxFormat(rate); });
        const Playback back = Measure(l.Job.BackwardName(OutputKind::VOX));
        for (const Playback &p : {vox, back}) {
            ASSERT_TRUE(p.Opened);
            EXPECT_NEAR(p.Seconds, 1.0, 0.01);
            EXPECT_NEAR(p.Rms, audiotest::SineRms(), audiotest::SineRms() * 0.25);
        }
    }
}

TEST(ConvertJob, TheWindowsDefaultRunWritesOneMp3AndItsTwoLogRows)
{
    const fs::path dir = audiotest::FreshDir("default");
    audiotest::WriteSine(dir / "song.take2.wav", 22050, 1);
    LoggedJob l;
    ASSERT_EQ(l.Job.SetInput((dir / "song.take2.wav").string()), ConvertJob::InputCheck::Ok);
    const ConvertJob::Summary s = l.Job.Run();
    EXPECT_EQ(s.Saved, 1);
    EXPECT_EQ(l.Rows, (std::vector<std::string>{"MP3포맷으로 변환시작", "MP3포맷으로 변환종료"}));
    EXPECT_EQ(FilesIn(dir), (std::vector<fs::path>{"song.take2.wav", "song_128kbps.mp3"}));
}

// A cancel during the first of several formats keeps whatever file had the
// output's name, leaves no part of the output behind and skips the rest.
TEST(ConvertJob, CancelledRunLeavesNoPartialOutputAndSkipsTheRest)
{
    const fs::path dir = audiotest::FreshDir("cancel");
    audiotest::WriteSine(dir / "b.wav", 44100, 2);
    LoggedJob l;
    l.Only({OutputKind::MP3, OutputKind::Ogg, OutputKind::ULAW});
    ASSERT_EQ(l.Job.SetInput((dir / "b.wav").string()), ConvertJob::InputCheck::Ok);
    {
        std::ofstream(dir / "b_128kbps.mp3") << "an older take";
    }
    int blocks = 0;
    l.Job.Hooks.ProcessEvents = [&] {
        if (++blocks == 3)
            l.Job.Cancel();
    };
    const ConvertJob::Summary s = l.Job.Run();
    EXPECT_TRUE(s.Cancelled);
    EXPECT_EQ(s.Saved, 0);
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(FilesIn(dir), (std::vector<fs::path>{"b.wav", "b_128kbps.mp3"}));
    std::ifstream old(dir / "b_128kbps.mp3");
    std::string text;
    std::getline(old, text);
    EXPECT_EQ(text, "an older take");
    EXPECT_THAT(l.Rows, testing::Contains("변환을 취소했습니다: b_128kbps.mp3"));
    EXPECT_THAT(l.Rows, testing::Not(testing::Contains("Start ConvertToOgg")));
}

TEST(ConvertJob, ACancelOnTheLastBlockStillCompletesTheFile)
{
    const fs::path dir = audiotest::FreshDir("lastblock");
    audiotest::WriteSine(dir / "b.wav", 8000, 1);
    LoggedJob l;
    l.Only({OutputKind::ULAW});
    ASSERT_EQ(l.Job.SetInput((dir / "b.wav").string()), ConvertJob::InputCheck::Ok);
    int blocks = 0;
    l.Job.Hooks.ProcessEvents = [&] {
        if (++blocks == 10) // 10 blocks of 800 frames: the whole second
            l.Job.Cancel();
    };
    const ConvertJob::Summary s = l.Job.Run();
    EXPECT_EQ(s.Saved, 1);
    EXPECT_TRUE(fs::exists(dir / "b_ULAW.raw"));
}

TEST(ConvertJob, FailuresAreCountedAndLoggedByTheSideThatFailed)
{
    const fs::path dir = audiotest::FreshDir("fail");
    {
        std::ofstream(dir / "broken.wav") << "RIFF....WAVEnot really";
    }
    audiotest::WriteSine(dir / "good.wav", 8000, 1);

    LoggedJob reading;
    reading.Only({OutputKind::ULAW});
    ASSERT_EQ(reading.Job.SetInput((dir / "broken.wav").string()), ConvertJob::InputCheck::Ok);
    ConvertJob::Summary s = reading.Job.Run();
    EXPECT_EQ(s.Failed, 1);
    EXPECT_THAT(reading.Rows, testing::Contains(testing::StartsWith("파일 읽기 오류1")));
    EXPECT_THAT(reading.Rows, testing::Not(testing::Contains(testing::StartsWith("파일 쓰기 오류"))));

    LoggedJob writing;
    writing.Only({OutputKind::DSP, OutputKind::WMA});
    writing.Job.WmaProfile = 3; // 8 kbit/s: below what the encoder takes
    ASSERT_EQ(writing.Job.SetInput((dir / "good.wav").string()), ConvertJob::InputCheck::Ok);
    s = writing.Job.Run();
    EXPECT_EQ(s.Failed, 2);
    EXPECT_EQ(s.Saved, 0);
    EXPECT_THAT(writing.Rows, testing::Contains(testing::StartsWith("파일 쓰기 오류5 - DSP")));
    EXPECT_THAT(writing.Rows, testing::Contains(testing::StartsWith("파일 쓰기 오류5 - WMA 프로필 3")));
    EXPECT_EQ(writing.Icons[1], 3);
    EXPECT_EQ(FilesIn(dir), (std::vector<fs::path>{"broken.wav", "good.wav"}));
}

// With no sample there is no ACM format to write: nothing is made, and the
// run counts a failure with a row saying why (it passed over it unsaid).
TEST(ConvertJob, AcmWithoutASampleFileProducesNothingAndSaysWhy)
{
    const fs::path dir = audiotest::FreshDir("acm");
    audiotest::WriteSine(dir / "b.wav", 8000, 1);
    LoggedJob l;
    l.Only({OutputKind::ACM});
    ASSERT_EQ(l.Job.SetInput((dir / "b.wav").string()), ConvertJob::InputCheck::Ok);
    const ConvertJob::Summary s = l.Job.Run();
    EXPECT_EQ(s.Saved, 0);
    EXPECT_EQ(s.Failed, 1);
    EXPECT_EQ(l.Rows,
              std::vector<std::string>{
                  "ACM 포맷으로 변환하지 못했습니다: 설정 버튼으로 본보기 소리 파일을 고르지 않았습니다"});
    EXPECT_EQ(FilesIn(dir), std::vector<fs::path>{"b.wav"});
}

// Every output the conversion window writes, onto a full disk at three
// points: no room at all, room for half of it, and room for all but its
// last byte (the block codecs write their last block while closing). GSM,
// ADPCM and VOX came out cut short and were reported as done, over the old
// file. Each is now a failure with the system's reason in its error row, the
// old file of that name stays byte for byte and no temporary file is left.
// (DSP is never written: it is refused before anything is.)
TEST(ConvertJob, AFullDiskFailsEveryOutputAndKeepsTheOldFile)
{
    const fs::path dir = audiotest::FreshDir("full-disk");
    audiotest::WriteSine(dir / "in.wav", 44100, 2);
    audiotest::WriteSine(dir / "sample.wav", 22050, 1); // the ACM output's format
    const std::string reason = tavrino::model::WriteErrorText(EFBIG);
    const std::optional<OutputKind> kinds[] = {
        OutputKind::ACM,  OutputKind::WMA,  OutputKind::MP3,   OutputKind::MP2,
        OutputKind::Ogg,  OutputKind::GSM,  OutputKind::ADPCM, OutputKind::VOX,
        OutputKind::G726, OutputKind::G723, OutputKind::ULAW,
        std::nullopt, // plain PCM, as a result converted back
    };
    for (const std::optional<OutputKind> &kind : kinds) {
        LoggedJob l;
        ASSERT_EQ(l.Job.SetInput((dir / "in.wav").string()), ConvertJob::InputCheck::Ok);
        l.Job.ACMFileName = (dir / "sample.wav").string();
        const fs::path out = kind ? fs::path(l.Job.OutputName(*kind)) : dir / "in_BACK.wav";
        SCOPED_TRACE(out.filename().string());
        // A run of the window with that one box checked; PCM as a run writes it.
        const auto convert = [&] {
            if (!kind) {
                l.Job.FileW.SetPcmFormat(44100, 2);
                l.Job.flgConvert = true;
                return l.Job.ConvertFile(l.Job.FileName, out.string());
            }
            l.Only({*kind});
            const ConvertJob::Summary s = l.Job.Run();
            return s.Saved == 1    ? CopyResult::Done
                   : s.Failed == 1 ? CopyResult::Failed
                                   : CopyResult::Cancelled;
        };
        ASSERT_EQ(convert(), CopyResult::Done) << testing::PrintToString(l.Rows);
        const auto whole = rlim_t(fs::file_size(out));
        const std::string old = "the old " + out.filename().string();
        std::ofstream(out, std::ios::binary | std::ios::trunc) << old;
        const std::vector<fs::path> files = FilesIn(dir);

        for (const rlim_t room : {rlim_t(0), whole / 2, whole - 1}) {
            SCOPED_TRACE(room);
            l.Rows.clear();
            CopyResult r;
            {
                tavrino::test::FileSizeLimit full(room);
                r = convert();
            }
            EXPECT_EQ(r, CopyResult::Failed);
            EXPECT_THAT(l.Rows, testing::Contains(testing::AllOf(testing::StartsWith("파일 쓰기 오류"),
                                                                 testing::HasSubstr(reason))));
            std::ifstream kept(out, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);
            EXPECT_EQ(FilesIn(dir), files);
        }
        fs::remove(out);
    }
}
