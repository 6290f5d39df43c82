#pragma once

// Reads back what a MIDI file of the export plays: its note messages in file
// order with their times in ticks (60 to a quarter note at the file's tempo),
// counted from the first note of the score, which the file puts 240 ticks
// after the start of its track.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tavrino::test {

// Ticks between the start of the track and the first note of the score.
inline constexpr int32_t kMidiLeadTicks = 240;

struct MidiNoteMessage
{
    int32_t Tick = 0;
    int Key = 0;
    bool On = false; // a Note On with a velocity above 0
    int Channel = 0;

    bool operator==(const MidiNoteMessage &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const MidiNoteMessage &m)
    {
        return os << (m.On ? "on " : "off ") << m.Key << " at " << m.Tick << " ch " << m.Channel;
    }
};

// The Note On messages of the file's one track (velocity 0 ends a note).
inline std::vector<MidiNoteMessage> ReadMidiNoteMessages(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    auto at = [&](qsizetype i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    auto readValue = [&](qsizetype &i) {
        int32_t v = 0;
        while (i < bytes.size() && (at(i) & 0x80))
            v = v * 128 + (at(i++) & 0x7F);
        return v * 128 + at(i++);
    };
    std::vector<MidiNoteMessage> out;
    int32_t tick = -kMidiLeadTicks;
    qsizetype i = 22; // header chunk and the track's own header
    while (i < bytes.size()) {
        tick += readValue(i);
        const uint8_t status = at(i++);
        if (status == 0xFF) {
            ++i; // type
            i += readValue(i);
        } else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) {
            ++i;
        } else {
            if ((status & 0xF0) == 0x90)
                out.push_back({tick, at(i), at(i + 1) > 0, status & 0x0F});
            i += 2;
        }
    }
    return out;
}

// The keys of the Note Ons, in file order.
inline std::vector<int> NoteOnKeys(const std::string &path)
{
    std::vector<int> keys;
    for (const MidiNoteMessage &m : ReadMidiNoteMessages(path))
        if (m.On)
            keys.push_back(m.Key);
    return keys;
}

// One sounding note: its start and, for as long as it lasts, the ticks to the
// next note-off of its channel and key (-1 when none comes).
struct MidiNote
{
    int32_t Tick = 0;
    int Key = 0;
    int32_t Length = -1;
    int Channel = 0;

    bool operator==(const MidiNote &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const MidiNote &n)
    {
        return os << n.Key << " at " << n.Tick << " for " << n.Length << " ch " << n.Channel;
    }
};

// The notes of the file in the order of their Note Ons; a note-off ends
// every note of its channel and key that still sounds.
inline std::vector<MidiNote> ReadMidiNotes(const std::string &path)
{
    std::vector<MidiNote> notes;
    for (const MidiNoteMessage &m : ReadMidiNoteMessages(path)) {
        if (m.On) {
            notes.push_back({m.Tick, m.Key, -1, m.Channel});
            continue;
        }
        for (MidiNote &n : notes)
            if (n.Length < 0 && n.Key == m.Key && n.Channel == m.Channel)
                n.Length = m.Tick - n.Tick;
    }
    return notes;
}

} // namespace tavrino::test
