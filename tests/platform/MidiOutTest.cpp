/*
 * Tests the MIDI output layer with recording devices. The mapper is held apart from the numbered
 * list, and capabilities are read by index, with -1 for the mapper. A handle opened on either
 * sends its messages to its own device, and closing the handle or clearing the devices makes the
 * handle invalid.
 */
#include "platform/MidiOut.h"

#include <gtest/gtest.h>

using namespace tavrino::platform;

TEST(MidiOut, HandlesReachTheirDeviceUntilClosed)
{
    auto mapper = std::make_shared<RecordingMidiOutDevice>("MIDI Mapper");
    // This name is longer than the capabilities keep, so it checks that the product name is cut to
    // 31 characters.
    auto dev = std::make_shared<RecordingMidiOutDevice>("A very long product name that is cut at 31");
    SetMidiMapperDevice(mapper);
    AddMidiOutDevice(dev);

    // The mapper is not counted; only the one added device is.
    ASSERT_EQ(MidiOutGetNumDevs(), 1u);
    MidiOutCaps caps;
    EXPECT_EQ(MidiOutGetDevCaps(0, caps), MidiNoError);
    EXPECT_EQ(caps.ProductName.size(), 31u);
    // Index -1 reaches the mapper; index 1 is past the one listed device.
    EXPECT_EQ(MidiOutGetDevCaps(-1, caps), MidiNoError);
    EXPECT_EQ(caps.ProductName, "MIDI Mapper");
    EXPECT_EQ(MidiOutGetDevCaps(1, caps), MidiErrBadDeviceId);

    MidiHandle hm = 0, hd = 0;
    ASSERT_EQ(MidiOutOpen(hm, MidiMapperId), MidiNoError);
    ASSERT_EQ(MidiOutOpen(hd, 0), MidiNoError);
    EXPECT_NE(hm, 0u);
    EXPECT_NE(hm, hd);
    MidiHandle bad = 0;
    EXPECT_EQ(MidiOutOpen(bad, 5), MidiErrBadDeviceId);

    EXPECT_EQ(MidiOutShortMsg(hm, 0x90), MidiNoError);
    EXPECT_EQ(MidiOutShortMsg(hd, 0x80), MidiNoError);
    EXPECT_EQ(mapper->messages, std::vector<uint32_t>{0x90u});
    EXPECT_EQ(dev->messages, std::vector<uint32_t>{0x80u});

    EXPECT_EQ(MidiOutClose(hm), MidiNoError);
    // A second close of the same handle fails, and the failed message after it leaves the mapper's
    // record at one message.
    EXPECT_EQ(MidiOutClose(hm), MidiErrInvalidHandle);
    EXPECT_EQ(MidiOutShortMsg(hm, 0x91), MidiErrInvalidHandle);
    EXPECT_EQ(MidiOutClose(0), MidiErrInvalidHandle);
    EXPECT_EQ(mapper->messages.size(), 1u);

    dev->refuseOpen = true;
    // A device that refuses to open reports MidiErrAllocated, not a bad id.
    EXPECT_EQ(MidiOutOpen(bad, 0), MidiErrAllocated);

    // Clearing the devices closes the still-open device handle once and makes it invalid.
    ClearMidiOutDevices();
    EXPECT_EQ(dev->closes, 1);
    EXPECT_EQ(MidiOutShortMsg(hd, 0x80), MidiErrInvalidHandle);
}
