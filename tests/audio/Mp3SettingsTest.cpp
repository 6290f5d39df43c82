#include "audio/Mp3Settings.h"

#include <gtest/gtest.h>

using namespace tavrino::audio;

TEST(Mp3Settings, CommandLineSetsTheKnownOptions)
{
    Mp3Config s;
    std::string error;
    ASSERT_TRUE(s.SetCommandLine(
        "-b 192 -m m --vbr-new -V 2 -B 256 --resample 22.05 --lowpass 15 -p --nores -e c", &error))
        << error;
    EXPECT_EQ(s.Bitrate, 192);
    EXPECT_EQ(s.Channels, 1);
    EXPECT_EQ(s.VbrMethod, 2);
    EXPECT_EQ(s.VbrQuality, 2);
    EXPECT_EQ(s.MaxVbrBitrate, 256);
    EXPECT_EQ(s.SampleRate, 22050);
    EXPECT_EQ(s.LowpassFrequency, 15000);
    EXPECT_TRUE(s.CrcProtection);
    EXPECT_FALSE(s.BitReservoir);
    EXPECT_EQ(s.Emphasis, 2);
    ASSERT_TRUE(s.SetCommandLine("--abr 100 -m j"));
    EXPECT_EQ(s.VbrMethod, 4);
    EXPECT_EQ(s.AbrBitrate, 100);
    EXPECT_EQ(s.Channels, 2);
    EXPECT_EQ(s.ChannelMode, 2);
}

// The line is only ever read as options: anything else, a shell's
// metacharacters included, is refused and changes nothing.
TEST(Mp3Settings, CommandLineRefusesUnknownOptionsAndBadValuesWhole)
{
    for (const char *line : {"-b 192 ; rm -rf /", "-b 100", "-q 10", "-m x", "--resample 50", "-b",
                             "--preset disco", "in.wav out.mp3", "-V 2 `id`"}) {
        SCOPED_TRACE(line);
        Mp3Config s;
        std::string error;
        EXPECT_FALSE(s.SetCommandLine(line, &error));
        EXPECT_NE(error.find("MP3 명령행"), std::string::npos);
        EXPECT_EQ(s, Mp3Config{});
    }
}

TEST(Mp3Settings, PresetsStartFromTheDefaults)
{
    Mp3Config s;
    s.CrcProtection = true;
    s.SetPreset(1); // Phone
    EXPECT_EQ(s.SampleRate, 8000);
    EXPECT_EQ(s.Channels, 1);
    EXPECT_EQ(s.Bitrate, 16);
    EXPECT_FALSE(s.CrcProtection);
    s.SetAltPreset(5); // Insane
    EXPECT_EQ(s.Bitrate, 320);
    EXPECT_EQ(s.VbrMethod, -1);
    Mp3Config fromLine;
    ASSERT_TRUE(fromLine.SetCommandLine("--alt-preset fast standard"));
    Mp3Config fromTab;
    fromTab.SetAltPreset(1);
    EXPECT_EQ(fromLine, fromTab);
    s.SetPreset(12);
    EXPECT_EQ(s.Bitrate, 320); // out of range: unchanged
}
