#include "model/ScoreFile.h"

#include "ScoreFileTestUtil.h"
#include "common/LinkedFile.h"
#include "model/FileReplace.h"
#include "model/RecordOps.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tavrino::model;
using namespace scorefile_test;
namespace test = tavrino::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::int32_t DirAt(const Bytes &b, int k)
{
    std::int32_t v;
    std::memcpy(&v, b.data() + 4 * k, 4);
    return v;
}

// Where field `field` of record `index` (from 0) of the section directory
// entry `section` points at lies in the file `b`.
std::size_t FieldAt(const Bytes &b, int section, int recordSize, int index, std::size_t field)
{
    return std::size_t(DirAt(b, section) - 1 + recordSize * index) + field;
}

void SetI32(Bytes &b, std::size_t off, std::int32_t v)
{
    std::memcpy(b.data() + off, &v, 4);
}
void SetI16(Bytes &b, std::size_t off, std::int16_t v)
{
    std::memcpy(b.data() + off, &v, 2);
}
std::string Field(const Bytes &b, std::size_t off, std::size_t n)
{
    return std::string(reinterpret_cast<const char *>(b.data() + off), n);
}

ScoreStaff MakeStaff(int16_t below, uint8_t part, int16_t clef, int16_t octave, uint8_t channel)
{
    ScoreStaff s;
    s.SpaceAbove = 10;
    s.SpaceBelow = below;
    s.StaffKind = 2;
    s.Part = part;
    s.DisplayName = "피아노";
    s.InstrumentName = "Pno.";
    s.Clef = clef;
    s.OctaveShift = octave;
    s.KeySignature = 1;
    s.TimeNumerator = 4;
    s.TimeDenominator = 4;
    s.Channel = channel;
    s.Volume = 100;
    s.Pan = 64;
    s.Velocity = 90;
    return s;
}

ScoreElement MakeElement(int16_t staff, int16_t measure, float x, uint8_t kind, int32_t index)
{
    ScoreElement e;
    e.Staff = staff;
    e.Measure = measure;
    e.X = x;
    e.Kind = kind;
    if (kind == kKindSymbol)
        e.SymbolIndex = index;
    if (kind == kKindNote)
        e.NoteIndex = index;
    if (kind == kKindText)
        e.TextIndex = index;
    return e;
}

ScoreNote MakeNote(int32_t code, uint8_t key, uint8_t velocity, uint16_t duration, float x, float y)
{
    ScoreNote n;
    n.Code = code;
    n.Key = key;
    n.Velocity = velocity;
    n.Duration = duration;
    n.X = x;
    n.Y = y;
    return n;
}

ScoreMeasure MakeMeasure(uint8_t bar, float width, int32_t first, int16_t tempo)
{
    ScoreMeasure m;
    m.BarType = bar;
    m.Width = width;
    m.Beats = 4;
    m.FirstElement = first;
    m.PageNo = 1;
    m.LineNo = 1;
    m.NaturalWidth = width;
    m.Tempo = tempo;
    return m;
}

StaffMeasureState MakeCell(uint8_t part, int16_t clef, uint8_t key)
{
    StaffMeasureState c;
    c.StaffKind = 2;
    c.Part = part;
    c.Clef = clef;
    c.KeySignature = key;
    c.TimeNumerator = 4;
    c.TimeDenominator = 4;
    c.Volume = 100;
    c.Pan = 64;
    c.Velocity = 90;
    return c;
}

// The score that tests/data/scorefile/worked.tavr holds (that file is built
// byte by byte by make_fixtures.py beside it, not by the writer).
Score WorkedScore()
{
    Score s;
    ScoreFileInfo &f = s.FileInfo;
    f.Reserved.Bytes = {1, 2, 3, 4};
    f.Reserved.Words = {-5, 70000};
    f.Title = "가";
    f.Author = "작성자";
    f.Composer = "작곡 홍길동";
    f.Comment = "설명";
    f.TimeNumerator = 4;
    f.TimeDenominator = 4;
    f.Tempo = 100;
    f.ShowTitle = 1;
    f.ExtraText1 = "carried one";
    f.ExtraByte = 7;
    s.FileInfoFixedBuffer[380] = 0xAB;
    s.FileInfoFixedBuffer[381] = 0xCD;
    for (int i = 0; i < 60; ++i)
        s.FileInfoFixedBuffer[445 + i] = uint8_t(0x10 + i);

    s.StaffData.push_back(MakeStaff(12, 1, -1, 0, 0));
    s.StaffData.push_back(MakeStaff(10, 2, -2, -1, 1));
    s.StaffData[2].SpareArea.fill(0x5A);
    s.StaffDataCount = 2;

    s.ScoreData.push_back(MakeElement(1, 0, 0.5f, kKindSymbol, 1));
    s.ScoreData.push_back(MakeElement(0, 1, 10.0f, kKindText, 1));
    s.ScoreData.back().TitleRole = 1;
    s.ScoreData.push_back(MakeElement(1, 1, 0.5f, kKindNote, 1));
    s.ScoreData.back().SpareArea.fill(0xEE);
    s.ScoreData.push_back(MakeElement(2, 1, 0.5f, kKindNote, 2));
    s.ScoreData.back().Channel = 1;
    s.ScoreData.push_back(MakeElement(1, 2, 0.5f, kKindMeasureMarker, 0));

    ScoreSymbol sym;
    sym.Code = 4;
    sym.X = 0.5f;
    sym.Y = 64.0f;
    s.SymbolData.push_back(sym);

    s.NoteData.push_back(MakeNote(23, 72, 90, 120, 0.5f, -3.0f));
    s.NoteData.back().ChordY[0] = -5;
    s.NoteData.back().ChordNote[0] = ChordNoteRec{76, 80, 120, 0, 0};
    s.NoteData.push_back(MakeNote(42, 0, 0, 120, 0.5f, -6.0f));
    s.NoteData.back().StemDown = 1;
    s.NoteData.push_back(MakeNote(21, 60, 64, 240, 1.5f, 0.0f));
    s.NoteData.back().SpareArea.fill(0x33);
    s.NoteData.push_back(MakeNote(20, 48, 64, 480, 2.0f, 2.0f));
    s.NoteData.back().DeleteMark = 1;

    s.MeasureData[0] = MakeMeasure(0, 6.0f, 0, 0);
    s.MeasureData.push_back(MakeMeasure(0, 8.0f, 2, 96));
    s.MeasureData.push_back(MakeMeasure(11, 4.0f, 5, 0));
    s.MeasureCount = 2;

    ScoreText t;
    t.Kind = -1;
    t.X = 120.0f;
    t.Y = 30.0f;
    t.Width = 200.0f;
    t.Height = 24.0f;
    t.Text = "알레그로";
    t.FontName = "굴림";
    t.FontSize = 18.0f;
    t.Color = 0x0000FF;
    t.Bold = -1;
    s.StringData.push_back(t);

    s.StaffMeasureData.Reset(2);
    *s.GridCell(1, 1) = MakeCell(1, -1, 1);
    *s.GridCell(1, 2) = MakeCell(1, -1, 1);
    *s.GridCell(2, 1) = MakeCell(2, -2, 1);
    *s.GridCell(2, 2) = MakeCell(2, -2, 3);
    return s;
}

Bytes Encode(const Score &s)
{
    Bytes b;
    const ScoreFileResult r = EncodeScoreFile(s, b);
    EXPECT_TRUE(r.Ok()) << r.Message;
    return b;
}

Score Decode(const Bytes &b)
{
    Score s;
    const ScoreFileResult r = DecodeScoreFile(b, s);
    EXPECT_TRUE(r.Ok()) << r.Message;
    return s;
}

// A file laid out from section sizes in records, every record zero: for the
// count limits, which are checked before any record is looked at.
Bytes ZeroFile(int64_t staves, int64_t elements, int64_t measureRecords, int64_t cells)
{
    const int64_t d3 = 577 + staves * 221;
    const int64_t d4 = d3 + elements * 64;
    const int64_t d6 = d4;
    const int64_t d7 = d6 + measureRecords * 78;
    const int64_t d10 = d7 + cells * 64;
    Bytes b(std::size_t(d10 - 1), 0);
    const int64_t dir[16] = {1, 65, 577, d3, d4, d4, d6, d7, d7, d7, d10, 1, 1, 1, 1, 1};
    for (int k = 0; k < 16; ++k)
        SetI32(b, 4 * std::size_t(k), int32_t(dir[k]));
    return b;
}

std::filesystem::path OutputDir(const std::string &name)
{
    const auto dir = std::filesystem::path(TAVRINO_TEST_OUTPUT) / "scorefile" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

// ---------------------------------------------------------------------------
// The worked example, checked against the hand-built fixture.

TEST(ScoreFile, WorkedExampleWritesTheStatedPositionsAndLength)
{
    const Bytes b = Encode(WorkedScore());
    const int32_t expected[16] = {1, 65, 577, 1019, 1339, 1405, 2029, 2263, 2429, 2429, 2685, 1, 1, 1, 1, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(DirAt(b, k), expected[k]) << "d" << k;
    EXPECT_EQ(b.size(), 2684u);
}

TEST(ScoreFile, WriterMatchesTheHandBuiltFixtureByteForByte)
{
    const Bytes fixture = ReadBytes(DataPath("scorefile/worked.tavr"));
    const Bytes written = Encode(WorkedScore());
    ASSERT_EQ(written.size(), fixture.size());
    for (std::size_t i = 0; i < fixture.size(); ++i)
        ASSERT_EQ(written[i], fixture[i]) << "first difference at offset " << i;
}

TEST(ScoreFile, ReaderGivesEveryFieldOfTheHandBuiltFixture)
{
    const Bytes fixture = ReadBytes(DataPath("scorefile/worked.tavr"));
    const Score read = Decode(fixture);
    const Score expected = WorkedScore();
    ExpectSameScore(read, expected);
    EXPECT_TRUE(read.CountsMatchArrays());
    // All 505 bytes of the information record are kept for the next save.
    EXPECT_TRUE(
        std::equal(read.FileInfoFixedBuffer.begin(), read.FileInfoFixedBuffer.end(), fixture.begin() + 64));
}

TEST(ScoreFile, EmptyScoreWritesEmptySectionsAtTheNextPosition)
{
    const Bytes b = Encode(Score{});
    EXPECT_EQ(b, ReadBytes(DataPath("scorefile/empty.tavr")));
    for (int k = 3; k <= 6; ++k)
        EXPECT_EQ(DirAt(b, k), 577);
    EXPECT_EQ(DirAt(b, 7), 577 + 78);
    EXPECT_EQ(DirAt(b, 8), DirAt(b, 7));
    EXPECT_EQ(DirAt(b, 9), DirAt(b, 8));
    EXPECT_EQ(DirAt(b, 10), int32_t(b.size()) + 1);
    const Score s = Decode(b);
    EXPECT_EQ(UpperBound(s.ScoreData), 0);
    EXPECT_EQ(UpperBound(s.SymbolData), 0);
    EXPECT_EQ(UpperBound(s.StringData), 0);
    EXPECT_EQ(UpperBound(s.GraphicData), 0);
    EXPECT_EQ(s.MeasureCount, 0);
}

TEST(ScoreFile, ThreeStavesTenMeasuresStoreThirtyCells)
{
    Score s;
    s.StaffData.resize(4);
    s.StaffDataCount = 3;
    s.MeasureData.resize(11);
    s.MeasureCount = 10;
    s.StaffMeasureData.Reset(10);
    s.GridCell(3, 10)->Velocity = 77;
    const Bytes b = Encode(s);
    EXPECT_EQ(DirAt(b, 3) - 577, 663);
    EXPECT_EQ(DirAt(b, 7) - DirAt(b, 6), 11 * 78);
    EXPECT_EQ(DirAt(b, 10) - DirAt(b, 9), 1920);
    // Cell (s, m) at d9 + 64 x ((s - 1) x M + (m - 1)); Velocity at +12.
    EXPECT_EQ(b[std::size_t(DirAt(b, 9) - 1 + 64 * (2 * 10 + 9) + 12)], 77);
    EXPECT_EQ(Decode(b).GridCell(3, 10)->Velocity, 77);
}

TEST(ScoreFile, ResavingAFileTheWriterMadeIsByteIdentical)
{
    for (const char *name : {"scorefile/worked.tavr", "scorefile/empty.tavr"}) {
        const Bytes b = ReadBytes(DataPath(name));
        EXPECT_EQ(Encode(Decode(b)), b) << name;
    }
}

// ---------------------------------------------------------------------------
// Information record

TEST(ScoreFile, TitleGaIsStoredAsB0A1AndFortyEightSpaces)
{
    const Bytes b = Encode(WorkedScore());
    EXPECT_EQ(Field(b, 64 + 12, 50), "\xB0\xA1" + std::string(48, ' '));
}

TEST(ScoreFile, StoredTempoZeroReadsAs120AndOtherTemposUnchanged)
{
    Bytes b = ReadBytes(DataPath("scorefile/worked.tavr"));
    EXPECT_EQ(Decode(b).FileInfo.Tempo, 100);
    SetI16(b, 64 + 374, 0);
    EXPECT_EQ(Decode(b).FileInfo.Tempo, 120);
    SetI16(b, 64 + 374, -7);
    EXPECT_EQ(Decode(b).FileInfo.Tempo, -7);
}

TEST(ScoreFile, UninterpretedInfoBytesSurviveAReadAndWrite)
{
    Bytes b = ReadBytes(DataPath("scorefile/worked.tavr"));
    b[64 + 380] = 0x11;
    b[64 + 381] = 0xFE;
    for (int i = 445; i < 505; ++i)
        b[64 + std::size_t(i)] = uint8_t(255 - i);
    Score s = Decode(b);
    s.FileInfo.Title = "다른 제목"; // an edit before saving
    const Bytes out = Encode(s);
    EXPECT_EQ(out[64 + 380], 0x11);
    EXPECT_EQ(out[64 + 381], 0xFE);
    EXPECT_TRUE(std::equal(out.begin() + 64 + 445, out.begin() + 64 + 505, b.begin() + 64 + 445));
    // and a score never read from a file writes zeros there
    const Bytes fresh = Encode(Score{});
    EXPECT_TRUE(
        std::all_of(fresh.begin() + 64 + 445, fresh.begin() + 64 + 505, [](uint8_t c) { return c == 0; }));
}

TEST(ScoreFile, InfoTextsReadBackTrimmed)
{
    Score s = WorkedScore();
    s.FileInfo.Title = "  가운데  ";
    s.FileInfo.Comment = "   ";
    s.FileInfo.Subtitle = "";
    const Score r = Decode(Encode(s));
    EXPECT_EQ(r.FileInfo.Title, "가운데");
    EXPECT_EQ(r.FileInfo.Comment, "");
    EXPECT_EQ(r.FileInfo.Subtitle, "");
}

// ---------------------------------------------------------------------------
// CP949 text fields

TEST(ScoreFileText, CutKeepsWholeCharactersAndPadsWithSpaces)
{
    struct Case
    {
        std::string text;
        std::size_t width;
        std::string stored;
    } cases[] = {
        {"가나다", 5, "\xB0\xA1\xB3\xAA "},        // third character would be cut in half
        {"가나다", 6, "\xB0\xA1\xB3\xAA\xB4\xD9"}, // exact fit
        {"A가", 2, "A "},
        {"", 3, "   "},
        {"abc", 2, "ab"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeCp949Field(c.text, c.width), c.stored) << c.text << " in " << c.width;
}

TEST(ScoreFileText, CharactersCp949CannotHoldBecomeQuestionMarks)
{
    EXPECT_EQ(EncodeCp949Field("a\xF0\x9F\x98\x80"
                               "b",
                               4),
              "a?b "); // emoji
    EXPECT_EQ(EncodeCp949Field("\xE0\xB8\x81"
                               "가",
                               4),
              "?\xB0\xA1 ");                            // Thai letter
    EXPECT_EQ(EncodeCp949Field("x\xFFy", 3), "x?y");    // not UTF-8
    EXPECT_EQ(EncodeCp949Field("x\xEA\xB0", 3), "x? "); // UTF-8 cut short
}

TEST(ScoreFileText, ReaderDropsADanglingLeadByteAndMarksUnknownPairs)
{
    auto decode = [](std::string raw) {
        return DecodeCp949Field(std::span(reinterpret_cast<const uint8_t *>(raw.data()), raw.size()));
    };
    EXPECT_EQ(decode("A\xB0\xA1\xB0"), "A가"); // second character cut by another writer
    EXPECT_EQ(decode("\xB0  "), "  ");         // lead byte before a blank
    EXPECT_EQ(decode("\xC9\xA1Z"), "?Z");      // well-formed pair without a character
    EXPECT_EQ(decode("\x80x\xFF"), "x");       // bytes that start nothing
    EXPECT_EQ(decode("\x81\x41"), "갂");       // extended Hangul area
    EXPECT_EQ(decode("\xA2\xE8"
                     "A\xB0\xA1"),
              "?A가"); // unmapped pair the converter steps past
}

TEST(ScoreFileText, LongTextsAreCutAtTheirFieldWidthsOnWholeCharacters)
{
    Score s = WorkedScore();
    std::string title;
    for (int i = 0; i < 30; ++i)
        title += "가"; // 60 bytes in CP949
    s.FileInfo.Title = title;
    s.StringData[1].Text = std::string(100, 'x');
    std::string font = "ab";
    for (int i = 0; i < 20; ++i)
        font += "나"; // 42 bytes
    s.StringData[1].FontName = font;
    const Bytes b = Encode(s);
    const Score r = Decode(b);
    EXPECT_EQ(r.FileInfo.Title, title.substr(0, 25 * 3)); // 25 characters = 50 bytes
    EXPECT_EQ(r.StringData[1].Text, std::string(81, 'x'));
    EXPECT_EQ(r.StringData[1].FontName, font.substr(0, 2 + 14 * 3)); // 30 of 31 bytes
    // the cut fills its last byte with a space, not half a character
    const std::size_t fontField = std::size_t(DirAt(b, 7) - 1 + 99);
    EXPECT_EQ(b[fontField + 30], ' ');
}

TEST(ScoreFileText, StaffNamesAreCutToFiftyBytesAndReadBackAsFiftyCharacters)
{
    Score s = WorkedScore();
    std::string longName;
    for (int i = 0; i < 50; ++i)
        longName += "피";
    s.StaffData[1].DisplayName = longName;
    s.StaffData[2].InstrumentName = "  Vln.";
    const Score r = Decode(Encode(s));
    EXPECT_EQ(r.StaffData[1].DisplayName, StaffName(longName.substr(0, 25 * 3)));
    EXPECT_EQ(Utf8CharCount(r.StaffData[1].DisplayName.str()), 50u);
    EXPECT_EQ(r.StaffData[2].InstrumentName.str(), "  Vln." + std::string(44, ' '));
}

// Kept bytes belong to their own field of their own record. Two texts
// "Allegro", one stored with two blanks before it: a save without an edit
// gave the other the blanks too, and so did a delete that moved it into the
// first one's place. A text or staff name the user set to the text another
// field's undecodable bytes read as was written with those bytes.
TEST(ScoreFileText, KeptBytesBelongToTheirOwnFieldOfTheirOwnRecord)
{
    Score s = WorkedScore();
    for (const char *text : {"Allegro", "Allegro", "?", "Moderato"}) {
        ScoreText t = s.StringData[1];
        t.Text = text;
        t.X += 10.0f;
        s.StringData.push_back(t);
        s.ScoreData.push_back(MakeElement(0, 2, t.X, kKindText, int32_t(UpperBound(s.StringData))));
    }
    const Bytes clean = Encode(s);
    const auto textField = [](const Bytes &file, int text) {
        return std::size_t(DirAt(file, 7) - 1) + std::size_t(text - 1) * kScoreTextFileSize + 18;
    };
    const auto staffName = [](int staff) { return 576 + std::size_t(staff - 1) * kScoreStaffFileSize + 7; };
    const auto padded = [](std::string bytes, std::size_t width) {
        bytes.resize(width, ' ');
        return bytes;
    };
    const std::string blanksFirst = padded("  Allegro", 81);
    const std::string noCharacter = padded("\xC9\xA1", 81); // a pair that names no character: "?"
    Bytes odd = clean;
    const auto put = [&](std::size_t at, const std::string &bytes) {
        std::copy(bytes.begin(), bytes.end(), odd.begin() + long(at));
    };
    put(textField(clean, 2), blanksFirst);
    put(textField(clean, 4), noCharacter);
    put(staffName(2), padded("\xC9\xA1", 50));

    const Score read = Decode(odd);
    ASSERT_EQ(read.StringData[2].Text, "Allegro");
    ASSERT_EQ(read.StringData[4].Text, "?");
    EXPECT_EQ(Encode(read), odd);

    Score edited = read;
    edited.StringData[5].Text = "?";
    edited.StaffData[1].DisplayName = edited.StaffData[2].DisplayName.str();
    const Bytes e = Encode(edited);
    EXPECT_EQ(Field(e, textField(e, 5), 81), EncodeCp949Field("?", 81));
    EXPECT_EQ(Field(e, staffName(1), 50), EncodeCp949Field("?", 50));
    EXPECT_EQ(Field(e, textField(e, 4), 81), noCharacter);
    EXPECT_EQ(Field(e, staffName(2), 50), padded("\xC9\xA1", 50));

    // The blanks go with the deleted text; the undecodable bytes move with theirs.
    Score moved = read;
    for (ScoreElement &el : moved.ScoreData)
        el.Mark = el.Kind == kKindText && el.TextIndex == 2 ? 1 : 0;
    ASSERT_EQ(DeleteSelectedElements(moved), 1);
    ASSERT_EQ(moved.StringData[2].Text, "Allegro");
    const Bytes m = Encode(moved);
    EXPECT_EQ(Field(m, textField(m, 2), 81), EncodeCp949Field("Allegro", 81));
    EXPECT_EQ(Field(m, textField(m, 3), 81), noCharacter);
}

// ---------------------------------------------------------------------------
// Round trip of every kind of record

TEST(ScoreFile, RoundTripKeepsEveryFieldOfEveryRecord)
{
    Score s = WorkedScore();
    ScoreGraphic g;
    g.Code = 503;
    g.Staff1 = 9; // anchors keep their numbers even past the staves
    g.Measure1 = 1;
    g.X1 = -1.25f;
    g.Y1 = 3.5f;
    g.Staff2 = 1;
    g.Measure2 = 2;
    g.X2 = 32767.0f; // the largest a placing number may be
    g.Y2 = -0.0f;
    g.Param1 = -1;
    g.Param2 = 2;
    g.DeleteMark = 1;
    g.SpareWord = -2;
    g.SpareArea[50] = 9;
    s.GraphicData.push_back(g);
    ScoreElement e = MakeElement(1, 2, 1.0f, kKindGraphic, 0);
    e.GraphicIndex = 1;
    e.Mark = 2;
    e.SpareIndex = 123456;
    e.DrawState = 1;
    s.ScoreData.push_back(e);
    ScoreSymbol chord;
    chord.Code = 700;
    chord.ArgB = -21488;
    chord.SpareWord = 5;
    chord.ChordType = 3;
    chord.ChordPattern = 41;
    chord.ChordStart = 0.25f;
    chord.ChordBeats = 4.0f;
    chord.Source = 7;
    chord.AccompDone = 1;
    chord.SpareArea[0] = 1;
    s.SymbolData.push_back(chord);
    ScoreNote &n = s.NoteData[1];
    n.Alter = -2;
    n.Dots = 2;
    n.StartTiming = -120;
    n.TupletFlag = 2;
    n.TupletId = 0x7FFFFFFF;
    n.TupletMin = -127;
    n.TupletMax = 127;
    for (int k = 0; k < kChordSlots; ++k)
        n.ChordNote[std::size_t(k)] = ChordNoteRec{uint8_t(k), 127, 65535, int16_t(-k), int16_t(k - 2)};
    n.Staccato = n.Accent = n.Tenuto = 1;
    n.PlayFlag = -1;
    n.Origin = 7;
    n.SortPriority = 1;
    n.LengthPercent = -300;
    n.Program = 127;
    n.PitchShift = -12;
    n.CtrlNumber = 64;
    n.CtrlValue = 127;
    n.TupletBracket = 1;
    ScoreMeasure &m = s.MeasureData[1];
    m.SpareWord = 1;
    m.SecondBarType = 12;
    m.EndingPosition = 100;
    m.MarkExtra = -1;
    m.KeyChange = 3;
    m.SpareArea[51] = 0xFF;
    s.StaffData[1].SpareByte = 1;
    s.StaffData[1].SpareFlag = 2;
    s.StaffData[1].AccompFlag = 1;
    s.StaffData[1].Transposition = -3;
    s.StringData[1].DeleteMark = 1;
    s.StringData[1].SpareWord = 99;
    s.GridCell(2, 2)->SpareArea[10] = 4;
    s.GridCell(1, 1)->OctaveShift = -2;

    const Bytes b = Encode(s);
    const Score r = Decode(b);
    ExpectSameScore(r, s);
    EXPECT_EQ(Encode(r), b);
}

// ArgA places and sizes nothing (it is carried unread): whatever it holds,
// a NaN too, goes back bit for bit.
TEST(ScoreFile, ANotANumberWhereNothingIsPlacedGoesBackBitForBit)
{
    Score s = WorkedScore();
    s.SymbolData[1].ArgA = std::numeric_limits<float>::quiet_NaN();
    const Bytes b = Encode(s);
    EXPECT_EQ(Encode(Decode(b)), b);
    EXPECT_TRUE(std::isnan(Decode(b).SymbolData[1].ArgA));
}

TEST(ScoreFile, OutOfRangeFirstElementIsStoredAndReadAsZero)
{
    Score s = WorkedScore();
    s.MeasureData[2].FirstElement = 99; // a stale value left by an edit
    const Bytes b = Encode(s);
    EXPECT_EQ(Decode(b).MeasureData[2].FirstElement, 0);

    Bytes patched = ReadBytes(DataPath("scorefile/worked.tavr"));
    SetI32(patched, std::size_t(DirAt(patched, 6) - 1 + 78 + 6), -4);
    EXPECT_EQ(Decode(patched).MeasureData[1].FirstElement, 0);
}

TEST(ScoreFile, UnusedTailOfATextRecordIsIgnoredAndWrittenAsZeros)
{
    Bytes b = ReadBytes(DataPath("scorefile/worked.tavr"));
    const std::size_t tail = std::size_t(DirAt(b, 7) - 1 + 145);
    std::fill(b.begin() + long(tail), b.begin() + long(tail) + 21, 0xFF);
    const Score s = Decode(b);
    ExpectSameScore(s, WorkedScore());
    EXPECT_EQ(Encode(s), ReadBytes(DataPath("scorefile/worked.tavr")));
}

TEST(ScoreFile, GridCellsBeyondStavesTimesMeasuresAreIgnored)
{
    Bytes b = ReadBytes(DataPath("scorefile/worked.tavr"));
    // A third staff row: a file with more grid rows than staves.
    b.insert(b.end(), 2 * 64, 0x77);
    SetI32(b, 40, DirAt(b, 10) + 2 * 64);
    ExpectSameScore(Decode(b), WorkedScore());
}

// ---------------------------------------------------------------------------
// Damaged and hostile files

TEST(ScoreFile, DamagedFilesAreRefusedWithAKoreanMessage)
{
    const Bytes worked = ReadBytes(DataPath("scorefile/worked.tavr"));
    const auto elementAt = [&](int i) { return std::size_t(DirAt(worked, 3) - 1 + 64 * (i - 1)); };
    const auto noteAt = [&](int i) { return std::size_t(DirAt(worked, 5) - 1 + 156 * (i - 1)); };
    const auto symbolAt = [&](int i) { return std::size_t(DirAt(worked, 4) - 1 + 66 * (i - 1)); };

    struct Case
    {
        const char *what;
        std::function<void(Bytes &)> damage;
        ScoreFileError error;
    } cases[] = {
        {"empty file", [](Bytes &b) { b.clear(); }, ScoreFileError::TooShort},
        {"cut inside the information record", [](Bytes &b) { b.resize(500); }, ScoreFileError::TooShort},
        {"positions not ascending", [](Bytes &b) { SetI32(b, 16, DirAt(b, 3) - 64); },
         ScoreFileError::DirectoryOrder},
        {"elements before the staff records", [](Bytes &b) { SetI32(b, 12, 500); },
         ScoreFileError::DirectoryOrder},
        {"negative position", [](Bytes &b) { SetI32(b, 12, -2147483647 - 1); },
         ScoreFileError::DirectoryOrder},
        {"graphics beyond the end",
         [](Bytes &b) {
             for (int k = 8; k <= 10; ++k)
                 SetI32(b, 4 * std::size_t(k), 2147483647);
         },
         ScoreFileError::DirectoryOutside},
        {"file cut at the end", [](Bytes &b) { b.pop_back(); }, ScoreFileError::DirectoryOutside},
        {"trailing byte after the end", [](Bytes &b) { b.push_back(0); }, ScoreFileError::LengthMismatch},
        {"half an element", [](Bytes &b) { SetI32(b, 16, DirAt(b, 4) - 32); }, ScoreFileError::PartialRecord},
        {"staff section not whole", [](Bytes &b) { SetI32(b, 12, DirAt(b, 3) - 1); },
         ScoreFileError::PartialRecord},
        {"no measure 0", [](Bytes &b) { SetI32(b, 24, DirAt(b, 7)); }, ScoreFileError::PartialRecord},
        {"grid not whole cells",
         [](Bytes &b) {
             b.resize(b.size() - 10);
             SetI32(b, 40, DirAt(b, 10) - 10);
         },
         ScoreFileError::PartialRecord},
        {"grid one cell short",
         [](Bytes &b) {
             b.resize(b.size() - 64);
             SetI32(b, 40, DirAt(b, 10) - 64);
         },
         ScoreFileError::GridTooShort},
        {"element kind 5", [&](Bytes &b) { b[elementAt(5) + 8] = 5; }, ScoreFileError::BadElementKind},
        {"element kind 255", [&](Bytes &b) { b[elementAt(1) + 8] = 255; }, ScoreFileError::BadElementKind},
        {"note index past the notes", [&](Bytes &b) { SetI32(b, elementAt(3) + 14, 5); },
         ScoreFileError::BadIndex},
        {"note element without a note", [&](Bytes &b) { SetI32(b, elementAt(3) + 14, 0); },
         ScoreFileError::BadIndex},
        {"symbol index past the symbols", [&](Bytes &b) { SetI32(b, elementAt(1) + 10, 2); },
         ScoreFileError::BadIndex},
        {"text index negative", [&](Bytes &b) { SetI32(b, elementAt(2) + 22, -1); },
         ScoreFileError::BadIndex},
        {"graphic element without graphics", [&](Bytes &b) { b[elementAt(5) + 8] = kKindGraphic; },
         ScoreFileError::BadIndex},
        {"stray index of another kind", [&](Bytes &b) { SetI32(b, elementAt(5) + 10, 7); },
         ScoreFileError::BadIndex},
        {"element on staff 3 of 2", [&](Bytes &b) { SetI16(b, elementAt(3), 3); }, ScoreFileError::BadIndex},
        {"element in measure 3 of 2", [&](Bytes &b) { SetI16(b, elementAt(5) + 2, 3); },
         ScoreFileError::BadIndex},
        {"element in measure -1", [&](Bytes &b) { SetI16(b, elementAt(5) + 2, -1); },
         ScoreFileError::BadIndex},
        {"note code 2101", [&](Bytes &b) { SetI32(b, noteAt(4), 2101); }, ScoreFileError::BadCode},
        {"symbol code -1", [&](Bytes &b) { SetI32(b, symbolAt(1), -1); }, ScoreFileError::BadCode},
    };
    for (const Case &c : cases) {
        Bytes b = worked;
        c.damage(b);
        Score target = WorkedScore();
        target.FileInfo.Title = "untouched";
        const ScoreFileResult r = DecodeScoreFile(b, target);
        EXPECT_EQ(r.Error, c.error) << c.what << ": " << r.Message;
        EXPECT_EQ(r.Message.rfind("악보 파일을 읽을 수 없습니다: ", 0), 0u) << c.what << ": " << r.Message;
        EXPECT_EQ(target.FileInfo.Title, "untouched") << c.what; // left as it was
    }
}

// A number that places or sizes something and is not finite lost a
// measure (a NaN width) or its whole line (an infinite one) without a word.
// The reader refuses it as a damaged record, and the writer refuses to store
// it. The two stored files are the worked example with measure 1's width
// replaced.
TEST(ScoreFile, NumbersThatPlaceOrSizeMustBeFiniteInTheFileAndForTheWriter)
{
    for (const char *name : {"fuzz/refused-measure-width-nan", "fuzz/refused-measure-width-infinity"}) {
        SCOPED_TRACE(name);
        Score target = WorkedScore();
        target.FileInfo.Title = "untouched";
        const ScoreFileResult r = DecodeScoreFile(ReadBytes(DataPath(name)), target);
        EXPECT_EQ(r.Error, ScoreFileError::BadNumber) << r.Message;
        EXPECT_EQ(r.Message.rfind("악보 파일을 읽을 수 없습니다: 마디 1의 Width 값 ", 0), 0u) << r.Message;
        EXPECT_EQ(target.FileInfo.Title, "untouched");
    }

    const Bytes worked = ReadBytes(DataPath("scorefile/worked.tavr"));
    const auto at = [&](auto... where) { return FieldAt(worked, where...); };
    struct Case
    {
        const char *what;
        std::size_t offset;                   // of the number in the worked file
        std::function<float &(Score &)> held; // the same number in memory
    } cases[] = {
        {"element X", at(3, 64, 2, 4), [](Score &s) -> float & { return s.ScoreData[3].X; }},
        {"symbol Y", at(4, 66, 0, 8), [](Score &s) -> float & { return s.SymbolData[1].Y; }},
        {"note X", at(5, 156, 3, 13), [](Score &s) -> float & { return s.NoteData[4].X; }},
        {"measure 1 width", at(6, 78, 1, 1), [](Score &s) -> float & { return s.MeasureData[1].Width; }},
        {"text height", at(7, 166, 0, 14), [](Score &s) -> float & { return s.StringData[1].Height; }},
        {"font size", at(7, 166, 0, 130), [](Score &s) -> float & { return s.StringData[1].FontSize; }},
        {"graphic end",
         std::size_t(0), // the worked file has no graphic
         [](Score &s) -> float & {
             s.GraphicData.resize(2);
             return s.GraphicData[1].Y2;
         }},
    };
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (const Case &c : cases)
        for (const float v : {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(v));
            if (c.offset > 0) {
                Bytes b = worked;
                std::memcpy(b.data() + c.offset, &v, 4);
                Score s;
                EXPECT_EQ(DecodeScoreFile(b, s).Error, ScoreFileError::BadNumber);
            }
            Score s = WorkedScore();
            c.held(s) = v;
            Bytes out;
            const ScoreFileResult r = EncodeScoreFile(s, out);
            EXPECT_EQ(r.Error, ScoreFileError::BadNumber) << r.Message;
            EXPECT_EQ(r.Message.rfind("악보 파일을 저장할 수 없습니다: ", 0), 0u) << r.Message;
            EXPECT_TRUE(out.empty());
        }
}

// A note stored thousands of steps from its staff drew its stem a piece per
// step (minutes, or out of memory), and measure widths below 0 or of 1e6
// were read as given. A placing number beyond what any score holds
// (-32767..32767, a measure's width 0..32767) is refused by the reader and
// the writer; the bound itself and everything inside it reads back.
TEST(ScoreFile, PlacingNumbersBeyondTheirBoundAreRefused)
{
    const Bytes worked = ReadBytes(DataPath("scorefile/worked.tavr"));
    const auto at = [&](auto... where) { return FieldAt(worked, where...); };
    struct Case
    {
        const char *what;
        std::size_t offset;                   // of the number in the worked file
        std::function<float &(Score &)> held; // the same number in memory
        std::vector<float> refused;
        std::vector<float> read;
    } cases[] = {
        {"note step",
         at(5, 156, 3, 17),
         [](Score &s) -> float & { return s.NoteData[4].Y; },
         {1e9f, -1e9f, 32768.0f, -32768.0f, 3e38f},
         {32767.0f, -32767.0f, 40.0f, -62.0f}},
        {"note X",
         at(5, 156, 3, 13),
         [](Score &s) -> float & { return s.NoteData[4].X; },
         {1e9f, -40000.0f},
         {32767.0f, 0.25f}},
        {"element X",
         at(3, 64, 2, 4),
         [](Score &s) -> float & { return s.ScoreData[3].X; },
         {1e9f},
         {-32767.0f}},
        {"symbol step",
         at(4, 66, 0, 8),
         [](Score &s) -> float & { return s.SymbolData[1].Y; },
         {-1e9f},
         {-32767.0f}},
        {"measure width",
         at(6, 78, 1, 1),
         [](Score &s) -> float & { return s.MeasureData[1].Width; },
         {-4.25f, -1.0f, 1e6f, 3e38f, 32768.0f},
         {0.0f, 32767.0f, 40.0f}},
        {"text X",
         at(7, 166, 0, 2),
         [](Score &s) -> float & { return s.StringData[1].X; },
         {1e6f},
         {-32767.0f}},
    };
    for (const Case &c : cases) {
        for (const float v : c.refused) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(v));
            Bytes b = worked;
            std::memcpy(b.data() + c.offset, &v, 4);
            Score target = WorkedScore();
            target.FileInfo.Title = "untouched";
            const ScoreFileResult r = DecodeScoreFile(b, target);
            EXPECT_EQ(r.Error, ScoreFileError::BadNumber) << r.Message;
            EXPECT_EQ(r.Message.rfind("악보 파일을 읽을 수 없습니다: ", 0), 0u) << r.Message;
            EXPECT_NE(r.Message.find(" 밖에 있습니다"), std::string::npos) << r.Message;
            EXPECT_EQ(target.FileInfo.Title, "untouched");

            Score s = WorkedScore();
            c.held(s) = v;
            Bytes out;
            const ScoreFileResult w = EncodeScoreFile(s, out);
            EXPECT_EQ(w.Error, ScoreFileError::BadNumber) << w.Message;
            EXPECT_EQ(w.Message.rfind("악보 파일을 저장할 수 없습니다: ", 0), 0u) << w.Message;
            EXPECT_TRUE(out.empty());
        }
        for (const float v : c.read) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(v));
            Bytes b = worked;
            std::memcpy(b.data() + c.offset, &v, 4);
            Score s = Decode(b);
            EXPECT_EQ(c.held(s), v);
            EXPECT_EQ(Encode(s), b);
        }
    }

    // The message names the record, the field, the number and the range.
    Bytes b = worked;
    const float far = 1e9f;
    std::memcpy(b.data() + at(5, 156, 3, 17), &far, 4);
    Score s;
    EXPECT_EQ(DecodeScoreFile(b, s).Message,
              "악보 파일을 읽을 수 없습니다: 음표 4의 Y 값 1e+09이(가) -32767..32767 밖에 있습니다");
    b = worked;
    const float negative = -4.25f;
    std::memcpy(b.data() + at(6, 78, 1, 1), &negative, 4);
    EXPECT_EQ(DecodeScoreFile(b, s).Message,
              "악보 파일을 읽을 수 없습니다: 마디 1의 Width 값 -4.25이(가) 0..32767 밖에 있습니다");
}

// A chord's beats of 100000 typed in the chord dialog, saved by an earlier
// build, made the whole score unreadable, though nothing on the page stands
// by it. The numbers that place nothing (a chord's start and beats, a
// measure's natural width, measure 0's width) are read as stored, of any
// size or none, and written back to the same bytes.
TEST(ScoreFile, NumbersThatPlaceNothingAreReadAndWrittenAsStored)
{
    const Bytes worked = ReadBytes(DataPath("scorefile/worked.tavr"));
    const auto at = [&](auto... where) { return FieldAt(worked, where...); };
    const struct
    {
        const char *what;
        std::size_t offset;
    } cases[] = {
        {"chord start", at(4, 66, 0, 25)},
        {"chord beats", at(4, 66, 0, 29)},
        {"natural width", at(6, 78, 2, 20)},
        {"measure 0 width", at(6, 78, 0, 1)},
    };
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (const auto &c : cases)
        for (const float v :
             {40000.0f, -5.0f, 3e38f, kInfinity, -kInfinity, std::numeric_limits<float>::quiet_NaN()}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(v));
            Bytes b = worked;
            std::memcpy(b.data() + c.offset, &v, 4);
            Score s;
            const ScoreFileResult r = DecodeScoreFile(b, s);
            ASSERT_TRUE(r.Ok()) << r.Message;
            EXPECT_EQ(Encode(s), b);
        }
}

TEST(ScoreFile, CountLimitsRefuseRatherThanWrap)
{
    struct Case
    {
        const char *what;
        Bytes file;
        ScoreFileError error;
    } cases[] = {
        {"65 staves", ZeroFile(65, 0, 1, 0), ScoreFileError::TooManyStaves},
        {"32,768 elements", ZeroFile(0, 32768, 1, 0), ScoreFileError::TooManyRecords},
        {"32,769 measures", ZeroFile(0, 0, 32769, 0), ScoreFileError::TooManyMeasures},
        {"no measure record", ZeroFile(0, 0, 0, 0), ScoreFileError::NoMeasureZero},
    };
    for (const Case &c : cases) {
        Score s;
        EXPECT_EQ(DecodeScoreFile(c.file, s).Error, c.error) << c.what;
    }
    // At the limits themselves the files load.
    for (const Bytes &atLimit : {ZeroFile(64, 0, 2, 64), ZeroFile(1, 0, 32768, 32767)}) {
        Score s;
        const ScoreFileResult r = DecodeScoreFile(atLimit, s);
        EXPECT_TRUE(r.Ok()) << r.Message;
    }
}

TEST(ScoreFile, WriterRefusesWhatTheFormatCannotHoldAndLoadsEverythingItWrites)
{
    Score markers;
    markers.FileInfo.Tempo = 90;
    markers.ScoreData.resize(32768); // 32,767 elements, all measure markers
    for (std::size_t i = 1; i < markers.ScoreData.size(); ++i)
        markers.ScoreData[i].Kind = kKindMeasureMarker;
    ExpectSameScore(Decode(Encode(markers)), markers);

    struct Case
    {
        const char *what;
        std::function<void(Score &)> change;
        ScoreFileError error;
        const char *says = ""; // part of the message that names the mismatch
    } cases[] = {
        {"32,768 elements", [](Score &s) { s.ScoreData.resize(32769, s.ScoreData[1]); },
         ScoreFileError::TooManyRecords},
        {"65 staves",
         [](Score &s) {
             s.StaffData.resize(66);
             s.StaffDataCount = 65;
         },
         ScoreFileError::TooManyStaves},
        {"32,769 measures",
         [](Score &s) {
             s.MeasureData.resize(32769);
             s.MeasureCount = int16_t(-32768);
         },
         ScoreFileError::TooManyMeasures},
        {"staff count behind the array", [](Score &s) { s.StaffDataCount = 1; },
         ScoreFileError::InconsistentScore, "(보표 1/"},
        {"grid narrower than the measures", [](Score &s) { s.StaffMeasureData.Reset(1); },
         ScoreFileError::InconsistentScore, "보표별 마디 정보 1/"},
        {"dangling note index", [](Score &s) { s.ScoreData[3].NoteIndex = 9; }, ScoreFileError::BadIndex},
        {"graphic code 9999",
         [](Score &s) {
             s.GraphicData.emplace_back();
             s.GraphicData[1].Code = 9999;
         },
         ScoreFileError::BadCode},
    };
    for (const Case &c : cases) {
        Score s = WorkedScore();
        c.change(s);
        Bytes out{1, 2, 3};
        const ScoreFileResult r = EncodeScoreFile(s, out);
        EXPECT_EQ(r.Error, c.error) << c.what << ": " << r.Message;
        EXPECT_EQ(r.Message.rfind("악보 파일을 저장할 수 없습니다: ", 0), 0u) << r.Message;
        EXPECT_NE(r.Message.find(c.says), std::string::npos) << c.what << ": " << r.Message;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Files on disk

TEST(ScoreFileDisk, WritesThroughATemporaryFileAndReadsBack)
{
    const auto dir = OutputDir("write");
    const std::string path = (dir / "곡.tavr").string();
    ASSERT_TRUE(WriteScoreFile(WorkedScore(), path).Ok());
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataPath("scorefile/worked.tavr")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary left

    Score s;
    s.FileInfo.Title = "before";
    ASSERT_TRUE(ReadScoreFile(path, s).Ok());
    EXPECT_EQ(s.파일명, path);
    ExpectSameScore(s, WorkedScore());
}

// A file of several megabytes is read into the large-page buffer rather
// than a vector: every byte of it still arrives.
TEST(ScoreFileDisk, AMultiMegabyteScoreReadsBackWhole)
{
    Score big;
    big.FileInfo.Tempo = 90;
    big.ScoreData.resize(32768);
    big.NoteData.resize(32768);
    for (std::size_t i = 1; i < big.ScoreData.size(); ++i) {
        big.ScoreData[i].Kind = kKindNote;
        big.ScoreData[i].NoteIndex = int32_t(i);
        big.ScoreData[i].X = float(i % 97);
        big.NoteData[i].Code = 22;
        big.NoteData[i].Key = uint8_t(i % 128);
        big.NoteData[i].Duration = uint16_t(i);
    }
    const std::string path = (OutputDir("big") / "big.tavr").string();
    ASSERT_TRUE(WriteScoreFile(big, path).Ok());
    ASSERT_GT(std::filesystem::file_size(path), std::uintmax_t(4) << 20);
    Score back;
    ASSERT_TRUE(ReadScoreFile(path, back).Ok());
    ExpectSameScore(back, big);
}

TEST(ScoreFileDisk, AFailedSaveLeavesTheOldFileWholeAndSaysSo)
{
    const auto dir = OutputDir("fail");
    const std::string path = (dir / "old.tavr").string();
    ASSERT_TRUE(WriteScoreFile(WorkedScore(), path).Ok());
    const Bytes before = ReadBytes(path);

    Score bad = WorkedScore();
    bad.ScoreData[1].Kind = 9;
    const ScoreFileResult refused = WriteScoreFile(bad, path);
    EXPECT_EQ(refused.Error, ScoreFileError::BadElementKind);
    EXPECT_EQ(ReadBytes(path), before);

    // The target is a folder that cannot be replaced: reported, nothing left behind.
    const auto folder = dir / "folder.tavr";
    std::filesystem::create_directories(folder / "inside");
    const ScoreFileResult r = WriteScoreFile(WorkedScore(), folder.string());
    EXPECT_EQ(r.Error, ScoreFileError::CannotReplace) << r.Message;
    EXPECT_NE(r.Message.find("folder.tavr"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);

    // A folder that does not exist.
    const ScoreFileResult missing = WriteScoreFile(WorkedScore(), (dir / "none" / "x.tavr").string());
    EXPECT_EQ(missing.Error, ScoreFileError::CannotWrite) << missing.Message;
    EXPECT_EQ(ReadBytes(path), before);
}

// A save killed half-way leaves "<name>.tmp<pid>-<n>" beside the score; the
// next save of that score removes such files of writers that are gone, and
// nothing else.
TEST(ScoreFileDisk, ASaveRemovesTemporaryFilesThatKilledSavesOfTheSameScoreLeft)
{
    const auto dir = OutputDir("orphans");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string running = std::to_string(::getppid());
    const std::string mine = std::to_string(::getpid());

    const std::vector<std::string> orphans = {"score.tavr.tmp" + gone + "-0",
                                              "score.tavr.tmp" + gone + "-17"};
    const std::vector<std::string> kept = {
        "score.tavr.tmp" + running + "-3", // a save still running elsewhere
        "score.tavr.tmp" + mine + "-99",   // this program's own
        "other.tavr.tmp" + gone + "-0",    // another score's
        "score.tavr.tmp" + gone + "-0.bak", "score.tavr.tmp" + gone, "score.tavr.tmp-1", "score.tavr.tmpx-1",
        "xscore.tavr.tmp" + gone + "-1",    "score.tavr.bak",
    };
    for (const auto &names : {orphans, kept})
        for (const std::string &name : names)
            std::ofstream(dir / name) << "half";
    std::filesystem::create_directory(dir / ("score.tavr.tmp" + gone + "-5")); // a folder
    std::filesystem::create_symlink(dir / "score.tavr.bak", dir / ("score.tavr.tmp" + gone + "-6"));

    ASSERT_TRUE(WriteScoreFile(WorkedScore(), (dir / "score.tavr").string()).Ok());
    for (const std::string &name : orphans)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const std::string &name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / ("score.tavr.tmp" + gone + "-5")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / ("score.tavr.tmp" + gone + "-6")));
    EXPECT_EQ(ReadBytes(dir / "score.tavr"), ReadBytes(DataPath("scorefile/worked.tavr")));
}

// A save through a symbolic link reaches the file it leads to: the link
// stays, the file gets the score and keeps its permissions, and a link
// whose file is missing makes the file.
TEST(ScoreFileDisk, ASaveThroughASymbolicLinkWritesTheLinkedFile)
{
    namespace fs = std::filesystem;
    const Bytes worked = ReadBytes(DataPath("scorefile/worked.tavr"));
    for (const test::LinkKind kind : test::kLinkKinds) {
        SCOPED_TRACE(test::LinkKindName(kind));
        const test::LinkedFile f = test::MakeLinkedFile(OutputDir("link"), "song.tavr", kind);
        ASSERT_TRUE(WriteScoreFile(WorkedScore(), f.Link.string()).Ok());
        EXPECT_TRUE(test::LinksKeptAndNothingLeft(f, kind));
        EXPECT_EQ(ReadBytes(f.Target), worked);
        if (kind != test::LinkKind::Dangling) {
            EXPECT_EQ(fs::status(f.Target).permissions(), test::kLinkedFilePerms);
        }
    }
    // A loop of links is refused and changes nothing.
    const auto dir = OutputDir("link-loop");
    fs::create_symlink("b.tavr", dir / "a.tavr");
    fs::create_symlink("a.tavr", dir / "b.tavr");
    EXPECT_FALSE(WriteScoreFile(WorkedScore(), (dir / "a.tavr").string()).Ok());
    EXPECT_EQ(test::NamesIn(dir), (std::vector<std::string>{"a.tavr", "b.tavr"}));
    EXPECT_TRUE(fs::is_symlink(dir / "a.tavr"));
}

// The longest names the file system takes (255 bytes, also in Korean) save:
// the temporary file's name is shortened to fit beside them.
TEST(ScoreFileDisk, AFileNameOfTheLongestLengthSaves)
{
    const auto dir = OutputDir("long-name");
    std::string korean;
    while (korean.size() + 3 <= 250)
        korean += "곡";
    for (const std::string &name :
         {std::string(250, 'a') + ".tavr", korean + std::string(255 - korean.size() - 5, 'b') + ".tavr"}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), 255u);
        const std::string path = (dir / name).string();
        const ScoreFileResult r = WriteScoreFile(WorkedScore(), path);
        ASSERT_TRUE(r.Ok()) << r.Message;
        ASSERT_TRUE(WriteScoreFile(WorkedScore(), path).Ok()); // over the old one
        EXPECT_EQ(ReadBytes(path), ReadBytes(DataPath("scorefile/worked.tavr")));
        std::filesystem::remove(path);
        EXPECT_TRUE(test::NamesIn(dir).empty());
    }
}

// The temporary names of every writer stay within a file name's limit, in
// the target's folder, and shortened names keep whole UTF-8 characters.
TEST(FileReplace, TemporaryNamesFitBesideTheTarget)
{
    struct Case
    {
        std::string name;
        std::string prefix, mark;
    };
    std::string korean;
    while (korean.size() < 253)
        korean += "악";
    const Case cases[] = {{"song.tavr", "", ".tmp"},
                          {std::string(255, 'x'), "", ".tmp"},
                          {std::string(251, 'y') + ".wav", ".", ".part"},
                          {korean, "", ".tmp"}};
    for (const Case &c : cases) {
        const std::string tmp =
            TemporaryNameBeside("/folder/" + c.name, c.prefix, c.mark, "4194303-4294967295");
        const std::filesystem::path p(tmp);
        EXPECT_EQ(p.parent_path(), "/folder");
        const std::string file = p.filename().string();
        EXPECT_LE(file.size(), 255u);
        EXPECT_EQ(file.rfind(c.prefix, 0), 0u);
        const std::string stem = TemporaryStem(c.name, c.prefix, c.mark);
        EXPECT_EQ(file, c.prefix + stem + c.mark + "4194303-4294967295");
        EXPECT_EQ(c.name.rfind(stem, 0), 0u); // the name's beginning
        if (c.name == korean) {
            EXPECT_EQ(stem.size() % 3, 0u) << "cut inside a character";
        }
        if (c.name == "song.tavr") {
            EXPECT_EQ(stem, c.name);
        }
    }
}

// A tool stopped by any stop signal (SIGINT, SIGTERM, a hang-up, SIGQUIT,
// the user and timer signals, the CPU limit) removes the temporary files
// being written and ends as the signal ends it; other files stay.
TEST(FileReplace, AStoppedProcessRemovesItsLiveTemporaryFiles)
{
    const auto dir = OutputDir("stop");
    for (const int sig :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
        SCOPED_TRACE(sig);
        const auto live = dir / "song.tavr.tmp1-1";
        const auto done = dir / "song.tavr.tmp1-2";
        const auto other = dir / "song.tavr";
        for (const auto &p : {live, done, other})
            std::ofstream(p) << "x";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Ended by SIGQUIT or SIGXCPU, it would leave a core file.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // Not ignored, as it would stay (a test run under nohup).
            std::signal(sig, SIG_DFL);
            RemoveTemporaryFilesOnStop();
            LiveTemporaryFile kept(live.string());
            LiveTemporaryFile forgotten(done.string());
            forgotten.Forget();
            ::raise(sig);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(test::NamesIn(dir), (std::vector<std::string>{"song.tavr", "song.tavr.tmp1-2"}));
        std::filesystem::remove(done);
    }
}

TEST(ScoreFileDisk, ReadingAMissingOrDamagedFileLeavesTheScoreAsItWas)
{
    const auto dir = OutputDir("read");
    Score s = WorkedScore();
    const ScoreFileResult missing = ReadScoreFile((dir / "없음.tavr").string(), s);
    EXPECT_EQ(missing.Error, ScoreFileError::CannotOpen);
    EXPECT_NE(missing.Message.find("없음.tavr"), std::string::npos);

    const auto damaged = dir / "damaged.tavr";
    std::ofstream(damaged, std::ios::binary) << "not a score";
    EXPECT_EQ(ReadScoreFile(damaged.string(), s).Error, ScoreFileError::TooShort);
    EXPECT_EQ(ReadScoreFile(dir.string(), s).Error, ScoreFileError::CannotOpen);
    ExpectSameScore(s, WorkedScore());
    EXPECT_EQ(s.파일명, kNewScoreFileName);
}

// Text fields whose bytes the text they read as does not give back: a lone
// lead byte at the field's end, bytes that are not CP949 (80 FF FE, and C9 A1
// that names no character), blanks before the text. Saving without an edit
// wrote blanks and '?' in their place and shifted the rest; every field left
// as read now goes back byte for byte, in every record kind that holds text,
// and a field the user edits is encoded as any text is.
TEST(ScoreFileText, FieldsLeftAsReadGoBackByteForByte)
{
    const Score worked = WorkedScore();
    const Bytes clean = Encode(worked);
    const auto placeOf = [&](const std::string &text, std::size_t width, std::size_t from) {
        const std::string encoded = EncodeCp949Field(text, width);
        const Bytes field(encoded.begin(), encoded.end());
        const auto at = std::search(clean.begin() + long(from), clean.end(), field.begin(), field.end());
        EXPECT_NE(at, clean.end()) << text;
        return std::size_t(at - clean.begin());
    };
    const std::size_t texts = std::size_t(DirAt(clean, 7) - 1);
    const std::size_t staff2 = 576 + std::size_t(kScoreStaffFileSize);
    const std::string notCp949 = "\x80\xFF\xFE\xC9\xA1";
    const auto padded = [](std::string s, std::size_t width) {
        s.resize(width, ' ');
        return s;
    };
    struct Case
    {
        std::size_t At;
        std::string Bytes;
    };
    const std::vector<Case> cases = {
        {64 + 12, std::string(49, 'T') + "\xB0"},                           // Title: a lead byte ends it
        {placeOf("설명", 200, 64), padded("A" + notCp949 + "B", 200)},      // Comment
        {placeOf("carried one", 31, 64), padded("  two blanks first", 31)}, // ExtraText1
        {placeOf("알레그로", 81, texts), padded("\xBE\xCB" + notCp949, 80) + "\xB0"}, // a text
        {placeOf("굴림", 31, texts), padded(notCp949, 31)},                           // its font
        {placeOf("피아노", 50, staff2), padded("\xC7\xC7\xBE\xC6\xB3", 50)},          // staff 2's name
    };
    Bytes odd = clean;
    for (const Case &c : cases)
        std::copy(c.Bytes.begin(), c.Bytes.end(), odd.begin() + long(c.At));

    Score read = Decode(odd);
    EXPECT_EQ(Encode(read), odd);

    // Through the file, as the editor opens and saves it.
    const std::filesystem::path dir = std::filesystem::path(TAVRINO_TEST_OUTPUT) / "score-text-bytes";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "odd.tavr", std::ios::binary)
            .write(reinterpret_cast<const char *>(odd.data()), std::streamsize(odd.size()));
    }
    Score opened;
    ASSERT_TRUE(ReadScoreFile((dir / "odd.tavr").string(), opened).Ok());
    ASSERT_TRUE(WriteScoreFile(opened, (dir / "saved.tavr").string()).Ok());
    EXPECT_EQ(ReadBytes((dir / "saved.tavr").string()), odd);

    // The edited fields take their new text; the others keep their bytes.
    read.FileInfo.Title = "새 제목";
    read.StaffData[2].DisplayName = "";
    const Bytes edited = Encode(read);
    EXPECT_EQ(Field(edited, 64 + 12, 50), EncodeCp949Field("새 제목", 50));
    EXPECT_EQ(Field(edited, cases[5].At, 50), std::string(50, ' '));
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(Field(edited, cases[i].At, cases[i].Bytes.size()), cases[i].Bytes) << i;
}
