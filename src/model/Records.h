#pragma once

// The plain records of one score. Field order and widths follow the stored
// records exactly; model/RecordFields.h lists each stored record's fields, and
// the file codec reads and writes them through that list. Spare fields and
// spare areas are kept in memory so a record read from a file goes back out
// byte for byte; the editor leaves them zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrino::model {

// Sizes of the records in the score file (packed, little-endian); each
// record's field list must add up to its size.
constexpr int kScoreElementFileSize = 64;
constexpr int kScoreSymbolFileSize = 66;
constexpr int kScoreNoteFileSize = 156;
constexpr int kChordNoteRecFileSize = 8;
constexpr int kScoreMeasureFileSize = 78;
constexpr int kScoreStaffFileSize = 221;
constexpr int kStaffMeasureStateFileSize = 64;
constexpr int kScoreTextFileSize = 166;
constexpr int kScoreGraphicFileSize = 90;
constexpr int kScoreFileInfoFileSize = 505;

// Element kinds (ScoreElement::Kind).
constexpr uint8_t kKindSymbol = 0;
constexpr uint8_t kKindNote = 1;
constexpr uint8_t kKindText = 2;
constexpr uint8_t kKindGraphic = 3;
constexpr uint8_t kKindMeasureMarker = 4;

// Fits a UTF-8 text into a fixed field of `chars` characters: cut after
// `chars` characters (never inside a multi-byte sequence) and padded with
// blanks. A byte that is not valid UTF-8 counts as one character.
std::string FitFixedText(std::string_view text, std::size_t chars);

// Number of characters (code points) of a UTF-8 text, as FitFixedText counts.
std::size_t Utf8CharCount(std::string_view text);

// A fixed-length text field: always exactly N characters (UTF-8 in memory),
// left-aligned, blank-padded and cut at N characters on assignment. A new
// field is N blanks.
template <std::size_t N> class FixedText
{
public:
    static constexpr std::size_t kLength = N;

    FixedText() : text_(N, ' ') {}
    FixedText(std::string_view text) : text_(FitFixedText(text, N)) {}
    FixedText &operator=(std::string_view text)
    {
        text_ = FitFixedText(text, N);
        return *this;
    }

    // All N characters, trailing blanks included.
    const std::string &str() const { return text_; }
    // The text without its trailing blanks.
    std::string_view Trimmed() const
    {
        std::string_view v(text_);
        const auto end = v.find_last_not_of(' ');
        return end == std::string_view::npos ? std::string_view() : v.substr(0, end + 1);
    }

    bool operator==(const FixedText &) const = default;

private:
    std::string text_;
};

// The bytes the text fields of one record were read from, for each field
// whose text does not give them back (a character cut at the field's end,
// bytes that are not CP949, blanks before the text). They travel with their
// record (moved to another index, copied, put back by undo), so a save writes
// them back for their own field of their own record, and only while that
// field still holds the text it was read as: a field the user edited is
// encoded from its text, whatever another field holds. How a record was
// stored is not part of its value: records compare equal without them.
class StoredTextBytes
{
public:
    // The field at offset (in its stored record) was read from bytes as text.
    void Keep(std::size_t offset, std::string text, std::string bytes);
    // The bytes to write for the field at offset, width bytes wide, holding
    // text; nullptr when the field was read from bytes its text gives back,
    // or holds another text than it was read as.
    const std::string *Find(std::size_t offset, std::size_t width, std::string_view text) const;

    bool operator==(const StoredTextBytes &) const { return true; }

private:
    struct KeptField
    {
        std::size_t Offset = 0;
        std::string Text;
        std::string Bytes;
    };
    std::vector<KeptField> fields_;
};

constexpr int kStaffNameLength = 50;
using StaffName = FixedText<kStaffNameLength>;

// One item placed in the score (ScoreData, HeaderObj).
struct ScoreElement
{
    int16_t Staff = 0;
    int16_t Measure = 0;
    float X = 0.0f;
    uint8_t Kind = 0;
    uint8_t Mark = 0;
    int32_t SymbolIndex = 0;
    int32_t NoteIndex = 0;
    int32_t SpareIndex = 0;
    int32_t TextIndex = 0;
    int32_t GraphicIndex = 0;
    uint8_t TitleRole = 0;
    uint8_t SpareFlag = 0;
    uint8_t Channel = 0;
    uint8_t DrawState = 0;
    std::array<uint8_t, 30> SpareArea{};

    bool operator==(const ScoreElement &) const = default;
};

// A glyph symbol placed by symbol code (SymbolData, HeaderSym).
struct ScoreSymbol
{
    int32_t Code = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float ArgA = 24.0f; // every symbol the program makes carries 24.0
    uint8_t DeleteMark = 0;
    int32_t ArgB = 0;
    int16_t SpareWord = 0;
    uint8_t ChordType = 0;
    uint8_t ChordPattern = 0;
    float ChordStart = 0.0f;
    float ChordBeats = 0.0f;
    uint8_t Source = 0;
    uint8_t AccompDone = 0;
    std::array<uint8_t, 31> SpareArea{};

    bool operator==(const ScoreSymbol &) const = default;
};

// Details of one further note of a chord (seven per ScoreNote).
struct ChordNoteRec
{
    uint8_t Key = 0;
    uint8_t Velocity = 0;
    uint16_t Duration = 0;
    int16_t StartTiming = 0;
    int16_t Alter = 0;

    bool operator==(const ChordNoteRec &) const = default;
};

constexpr int kChordSlots = 7;
constexpr int16_t kChordSlotEmpty = 127;

// One note, rest, accidental, clef change, key-change mark or controller
// event (NoteData).
struct ScoreNote
{
    int32_t Code = 0;
    uint8_t Key = 0;
    int16_t Alter = 0;
    uint8_t Velocity = 0;
    uint8_t Dots = 0;
    uint16_t Duration = 0;
    int16_t StartTiming = 0;
    float X = 0.0f;
    float Y = 0.0f;
    uint8_t StemDown = 0;
    uint8_t DeleteMark = 0;
    uint8_t TupletFlag = 0;
    int32_t TupletId = 0;
    int16_t TupletMin = 0;
    int16_t TupletMax = 0;
    std::array<int16_t, kChordSlots> ChordY{kChordSlotEmpty, kChordSlotEmpty, kChordSlotEmpty,
                                            kChordSlotEmpty, kChordSlotEmpty, kChordSlotEmpty,
                                            kChordSlotEmpty};
    std::array<ChordNoteRec, kChordSlots> ChordNote{};
    uint8_t Staccato = 0;
    uint8_t Accent = 0;
    uint8_t Tenuto = 0;
    int16_t PlayFlag = 0;
    uint8_t Origin = 0;
    uint8_t SortPriority = 0;
    int16_t LengthPercent = 0;
    uint8_t Program = 0;
    int16_t PitchShift = 0;
    uint8_t CtrlNumber = 0;
    uint8_t CtrlValue = 0;
    uint8_t TupletBracket = 0;
    std::array<uint8_t, 39> SpareArea{};

    bool operator==(const ScoreNote &) const = default;
};

// One measure (MeasureData; entry 0 is the time-signature column).
struct ScoreMeasure
{
    uint8_t BarType = 0;
    float Width = 0.0f;
    uint8_t Beats = 4;
    int32_t FirstElement = 0;
    int16_t SpareWord = 0;
    uint8_t SecondBarType = 0;
    int16_t EndingPosition = 0;
    int16_t MarkExtra = 0;
    uint8_t PageNo = 0;
    uint8_t LineNo = 0;
    uint8_t KeyChange = 0;
    float NaturalWidth = 0.0f;
    int16_t Tempo = 0;
    std::array<uint8_t, 52> SpareArea{};

    bool operator==(const ScoreMeasure &) const = default;
};

// One staff (StaffData, and the staff hand-over tables).
struct ScoreStaff
{
    int16_t SpaceAbove = 10;
    int16_t SpaceBelow = 10;
    uint8_t StaffKind = 0;
    uint8_t Part = 0;
    uint8_t Program = 0;
    StaffName DisplayName;
    StaffName InstrumentName;
    int16_t Clef = 0;
    int16_t OctaveShift = 0;
    uint8_t KeySignature = 0;
    uint8_t TimeNumerator = 0;
    uint8_t TimeDenominator = 0;
    uint8_t Channel = 0;
    uint8_t SpareByte = 0;
    uint8_t Volume = 0;
    uint8_t Pan = 0;
    int16_t Transposition = 0;
    uint8_t SpareFlag = 0;
    uint8_t Velocity = 0;
    uint8_t AccompFlag = 0;
    std::array<uint8_t, 98> SpareArea{};
    StoredTextBytes AsStored; // not a stored field

    bool operator==(const ScoreStaff &) const = default;
};

// The attributes of one staff in effect in one measure (one grid cell).
struct StaffMeasureState
{
    uint8_t StaffKind = 0;
    uint8_t Part = 0;
    uint8_t Program = 0;
    int16_t Clef = 0;
    int16_t OctaveShift = 0;
    uint8_t KeySignature = 0;
    uint8_t TimeNumerator = 0;
    uint8_t TimeDenominator = 0;
    uint8_t Volume = 0;
    uint8_t Pan = 0;
    uint8_t Velocity = 0;
    std::array<uint8_t, 51> SpareArea{};

    bool operator==(const StaffMeasureState &) const = default;
};

// Lines 0..127 of a page; entry 0 stays empty.
constexpr int kPageLineSlots = 128;

// The flow of one page (PageData). Derived by the layout, never saved.
struct ScorePage
{
    int16_t MeasureCount = 0;
    uint8_t LineCount = 0;
    std::array<int16_t, kPageLineSlots> LineFirstMeasure{};
    std::array<uint8_t, kPageLineSlots> LineMeasureCount{};

    bool operator==(const ScorePage &) const = default;
};

// ScoreText::Kind of a text that stands on the page (a title), not in a
// measure.
constexpr int16_t kPageTextKind = -1;

// A text object (StringData). The stored record cuts Text to 81 bytes and
// FontName to 31 bytes of CP949; in memory both are UTF-8 of any length.
struct ScoreText
{
    int16_t Kind = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    std::string Text;
    std::string FontName;
    float FontSize = 0.0f;
    int32_t Color = 0;
    int16_t Bold = 0;
    int16_t Italic = 0;
    uint8_t DeleteMark = 0;
    int16_t SpareWord = 0;
    StoredTextBytes AsStored; // not a stored field

    bool operator==(const ScoreText &) const = default;
};

// A graphic spanning two anchor points (GraphicData).
struct ScoreGraphic
{
    int32_t Code = 0;
    int16_t Staff1 = 0;
    int16_t Measure1 = 0;
    float X1 = 0.0f;
    float Y1 = 0.0f;
    int16_t Staff2 = 0;
    int16_t Measure2 = 0;
    float X2 = 0.0f;
    float Y2 = 0.0f;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    uint8_t DeleteMark = 0;
    int16_t SpareWord = 0;
    std::array<uint8_t, 51> SpareArea{};

    bool operator==(const ScoreGraphic &) const = default;
};

// The 12 bytes at the head of the information record, carried unchanged
// from the file that was opened (zero in a new score).
struct FileInfoReserved
{
    std::array<uint8_t, 4> Bytes{};
    std::array<int32_t, 2> Words{};

    bool operator==(const FileInfoReserved &) const = default;
};

// The score's header record (FileInfo). Texts are UTF-8 in memory; the stored
// record cuts each to its field width in CP949.
struct ScoreFileInfo
{
    FileInfoReserved Reserved;
    std::string Title;
    std::string Author;
    std::string Composer;
    std::string Subtitle;
    std::string Comment;
    uint8_t TimeNumerator = 0;
    uint8_t TimeDenominator = 0;
    int16_t Tempo = 0;
    int16_t ShowTitle = 0;
    int16_t SpareWord = 0;
    std::string ExtraText1;
    std::string ExtraText2;
    uint8_t ExtraByte = 0;
    StoredTextBytes AsStored; // not a stored field

    bool operator==(const ScoreFileInfo &) const = default;
};

} // namespace tavrino::model
