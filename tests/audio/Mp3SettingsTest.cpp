/*
 * Tests Mp3Config, whose SetCommandLine parses an option string into its fields and returns false
 * with an error text on failure, and whose SetPreset and SetAltPreset load a preset. Most cases
 * compare whole objects with Mp3Config's equality operator against a default config edited by
 * hand. That way an option that touches any field besides its own fails the test. A refused line
 * must leave the object equal to a default one.
 */
#include "audio/Mp3Settings.h"

#include <gtest/gtest.h>

using namespace tavrino::audio;

TEST(Mp3Settings, CommandLineSetsTheKnownOptions)
{
    Mp3Config s;
    std::string error;
    // Frequencies and rates are given in kHz and stored in Hz: 22.05 becomes 22050 and 15 becomes
    // 15000.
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
    // A second call on the same object changes the fields its options name: -m j turns the mono
    // set earlier by -m m back into 2 channels, with ChannelMode 2.
    ASSERT_TRUE(s.SetCommandLine("--abr 100 -m j"));
    EXPECT_EQ(s.VbrMethod, 4);
    EXPECT_EQ(s.AbrBitrate, 100);
    EXPECT_EQ(s.Channels, 2);
    EXPECT_EQ(s.ChannelMode, 2);
}

// Each option alone, from the defaults: the fields it sets.
TEST(Mp3Settings, EachCommandLineOptionSetsItsOwnFields)
{
    struct Case
    {
        const char *line;
        // The callback gets a default config and sets only the fields the option should change, so
        // the comparison below also checks that nothing else moved.
        void (*expect)(Mp3Config &);
    };
    // Plain -V uses VbrMethod 0, while --vbr-old before it keeps 1. "-p --preset cd" equals the
    // preset alone because a preset starts from the defaults and drops the CrcProtection that -p
    // set.
    const Case cases[] = {
        {"-h", [](Mp3Config &s) { s.EncoderQuality = 2; }},
        {"-f", [](Mp3Config &s) { s.EncoderQuality = 7; }},
        {"-q 3", [](Mp3Config &s) { s.EncoderQuality = 3; }},
        {"-v", [](Mp3Config &s) { s.VbrMethod = 0; }},
        {"--vbr-old", [](Mp3Config &s) { s.VbrMethod = 1; }},
        {"--vbr-mtrh", [](Mp3Config &s) { s.VbrMethod = 3; }},
        {"--vbr-new --cbr", [](Mp3Config &s) { s.VbrMethod = -1; }},
        {"-V 7", [](Mp3Config &s) { s.VbrMethod = 0, s.VbrQuality = 7; }},
        {"--vbr-old -V 7", [](Mp3Config &s) { s.VbrMethod = 1, s.VbrQuality = 7; }},
        {"-t", [](Mp3Config &s) { s.WriteVbrHeader = false; }},
        {"-F", [](Mp3Config &s) { s.EnforceMinBitrate = true; }},
        {"--strictly-enforce-ISO", [](Mp3Config &s) { s.StrictIso = true; }},
        {"--noshort", [](Mp3Config &s) { s.ShortBlocks = false; }},
        {"-d", [](Mp3Config &s) { s.BlockTypesDiffer = true; }},
        {"--athonly", [](Mp3Config &s) { s.AthControl = 1; }},
        {"--noath", [](Mp3Config &s) { s.AthControl = 2; }},
        {"--athshort", [](Mp3Config &s) { s.AthControl = 3; }},
        {"-e 5", [](Mp3Config &s) { s.Emphasis = 1; }},
        {"-m s", [](Mp3Config &s) { s.ChannelMode = 1; }},
        {"-m d", [](Mp3Config &s) { s.ChannelMode = 4; }},
        {"--highpass 0.1", [](Mp3Config &s) { s.HighpassFrequency = 100; }},
        {"--highpass-width 0.05", [](Mp3Config &s) { s.HighpassWidth = 50; }},
        {"--lowpass-width 1", [](Mp3Config &s) { s.LowpassWidth = 1000; }},
        {"--resample 11.025", [](Mp3Config &s) { s.SampleRate = 11025; }},
        {"--preset cd", [](Mp3Config &s) { s.SetPreset(9); }},
        {"-p --preset cd", [](Mp3Config &s) { s.SetPreset(9); }},
        {"--alt-preset standard", [](Mp3Config &s) { s.SetAltPreset(2); }},
        {"--alt-preset fast extreme", [](Mp3Config &s) { s.SetAltPreset(3); }},
        {"--alt-preset extreme", [](Mp3Config &s) { s.SetAltPreset(4); }},
        {"--alt-preset insane", [](Mp3Config &s) { s.SetAltPreset(5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Mp3Config s;
        // The error text starts non-empty so the test shows that a successful parse clears it.
        std::string error = "left over";
        ASSERT_TRUE(s.SetCommandLine(c.line, &error));
        EXPECT_EQ(error, "");
        Mp3Config want;
        c.expect(want);
        EXPECT_EQ(s, want);
    }
}

// The line is only ever read as options: anything else, a shell's
// metacharacters included, is refused and changes nothing.
TEST(Mp3Settings, CommandLineRefusesUnknownOptionsAndBadValuesWhole)
{
    // The lines cover out-of-range values (-q 10, --highpass 49), missing values (-b,
    // --alt-preset), unknown words, file names and shell syntax. Each must fail with no field set,
    // even when a valid option such as -b 192 comes first.
    for (const char *line :
         {"-b 192 ; rm -rf /", "-b 100", "-q 10", "-m x", "--resample 50", "-b", "--preset disco",
          "in.wav out.mp3", "-V 2 `id`", "--alt-preset", "--alt-preset fast", "--alt-preset fast insane",
          "-e x", "--highpass 49", "--abr 3"}) {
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
    // Fast standard maps to alt preset 1, one below plain standard's 2, as fast extreme is 3
    // beside extreme's 4.
    ASSERT_TRUE(fromLine.SetCommandLine("--alt-preset fast standard"));
    Mp3Config fromTab;
    fromTab.SetAltPreset(1);
    EXPECT_EQ(fromLine, fromTab);
    s.SetPreset(12);
    EXPECT_EQ(s.Bitrate, 320); // out of range: unchanged
}
