#include "model/Records.h"

#include <type_traits>

namespace tavrino::model {

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length in bytes of the well-formed UTF-8 sequence starting at text[i], or 1
// when the byte there does not start one.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    if (i + n > text.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[i + k])))
            return 1;
    return n;
}

// Width on file of each field type, for the layout checks below.
template <typename T> struct StoredWidth
{
    static_assert(std::is_arithmetic_v<T>);
    static constexpr int value = sizeof(T);
};
template <typename T, std::size_t N> struct StoredWidth<std::array<T, N>>
{
    static constexpr int value = int(N) * StoredWidth<T>::value;
};
template <std::size_t N> struct StoredWidth<FixedText<N>>
{
    static constexpr int value = int(N);
};
template <> struct StoredWidth<ChordNoteRec>
{
    static constexpr int value = 1 + 1 + 2 + 2 + 2;
};
template <typename... T> constexpr int Sum()
{
    return (StoredWidth<std::remove_cvref_t<T>>::value + ...);
}

// Every stored record must add up to its size on file; a wrong spare area or a
// field of the wrong width would shift every field after it.
#define TAVRINO_W(R, f) decltype(R::f)
static_assert(Sum<TAVRINO_W(ScoreElement, Staff), TAVRINO_W(ScoreElement, Measure),
                  TAVRINO_W(ScoreElement, X), TAVRINO_W(ScoreElement, Kind), TAVRINO_W(ScoreElement, Mark),
                  TAVRINO_W(ScoreElement, SymbolIndex), TAVRINO_W(ScoreElement, NoteIndex),
                  TAVRINO_W(ScoreElement, SpareIndex), TAVRINO_W(ScoreElement, TextIndex),
                  TAVRINO_W(ScoreElement, GraphicIndex), TAVRINO_W(ScoreElement, TitleRole),
                  TAVRINO_W(ScoreElement, SpareFlag), TAVRINO_W(ScoreElement, Channel),
                  TAVRINO_W(ScoreElement, DrawState), TAVRINO_W(ScoreElement, SpareArea)>() ==
              kScoreElementFileSize);
static_assert(
    Sum<TAVRINO_W(ScoreSymbol, Code), TAVRINO_W(ScoreSymbol, X), TAVRINO_W(ScoreSymbol, Y),
        TAVRINO_W(ScoreSymbol, ArgA), TAVRINO_W(ScoreSymbol, DeleteMark), TAVRINO_W(ScoreSymbol, ArgB),
        TAVRINO_W(ScoreSymbol, SpareWord), TAVRINO_W(ScoreSymbol, ChordType),
        TAVRINO_W(ScoreSymbol, ChordPattern), TAVRINO_W(ScoreSymbol, ChordStart),
        TAVRINO_W(ScoreSymbol, ChordBeats), TAVRINO_W(ScoreSymbol, Source),
        TAVRINO_W(ScoreSymbol, AccompDone), TAVRINO_W(ScoreSymbol, SpareArea)>() == kScoreSymbolFileSize);
static_assert(StoredWidth<ChordNoteRec>::value == kChordNoteRecFileSize);
static_assert(
    Sum<TAVRINO_W(ScoreNote, Code), TAVRINO_W(ScoreNote, Key), TAVRINO_W(ScoreNote, Alter),
        TAVRINO_W(ScoreNote, Velocity), TAVRINO_W(ScoreNote, Dots), TAVRINO_W(ScoreNote, Duration),
        TAVRINO_W(ScoreNote, StartTiming), TAVRINO_W(ScoreNote, X), TAVRINO_W(ScoreNote, Y),
        TAVRINO_W(ScoreNote, StemDown), TAVRINO_W(ScoreNote, DeleteMark), TAVRINO_W(ScoreNote, TupletFlag),
        TAVRINO_W(ScoreNote, TupletId), TAVRINO_W(ScoreNote, TupletMin), TAVRINO_W(ScoreNote, TupletMax),
        TAVRINO_W(ScoreNote, ChordY), TAVRINO_W(ScoreNote, ChordNote), TAVRINO_W(ScoreNote, Staccato),
        TAVRINO_W(ScoreNote, Accent), TAVRINO_W(ScoreNote, Tenuto), TAVRINO_W(ScoreNote, PlayFlag),
        TAVRINO_W(ScoreNote, Origin), TAVRINO_W(ScoreNote, SortPriority), TAVRINO_W(ScoreNote, LengthPercent),
        TAVRINO_W(ScoreNote, Program), TAVRINO_W(ScoreNote, PitchShift), TAVRINO_W(ScoreNote, CtrlNumber),
        TAVRINO_W(ScoreNote, CtrlValue), TAVRINO_W(ScoreNote, TupletBracket),
        TAVRINO_W(ScoreNote, SpareArea)>() == kScoreNoteFileSize);
static_assert(
    Sum<TAVRINO_W(ScoreMeasure, BarType), TAVRINO_W(ScoreMeasure, Width), TAVRINO_W(ScoreMeasure, Beats),
        TAVRINO_W(ScoreMeasure, FirstElement), TAVRINO_W(ScoreMeasure, SpareWord),
        TAVRINO_W(ScoreMeasure, SecondBarType), TAVRINO_W(ScoreMeasure, EndingPosition),
        TAVRINO_W(ScoreMeasure, MarkExtra), TAVRINO_W(ScoreMeasure, PageNo), TAVRINO_W(ScoreMeasure, LineNo),
        TAVRINO_W(ScoreMeasure, KeyChange), TAVRINO_W(ScoreMeasure, NaturalWidth),
        TAVRINO_W(ScoreMeasure, Tempo), TAVRINO_W(ScoreMeasure, SpareArea)>() == kScoreMeasureFileSize);
static_assert(
    Sum<TAVRINO_W(ScoreStaff, SpaceAbove), TAVRINO_W(ScoreStaff, SpaceBelow),
        TAVRINO_W(ScoreStaff, StaffKind), TAVRINO_W(ScoreStaff, Part), TAVRINO_W(ScoreStaff, Program),
        TAVRINO_W(ScoreStaff, DisplayName), TAVRINO_W(ScoreStaff, InstrumentName),
        TAVRINO_W(ScoreStaff, Clef), TAVRINO_W(ScoreStaff, OctaveShift), TAVRINO_W(ScoreStaff, KeySignature),
        TAVRINO_W(ScoreStaff, TimeNumerator), TAVRINO_W(ScoreStaff, TimeDenominator),
        TAVRINO_W(ScoreStaff, Channel), TAVRINO_W(ScoreStaff, SpareByte), TAVRINO_W(ScoreStaff, Volume),
        TAVRINO_W(ScoreStaff, Pan), TAVRINO_W(ScoreStaff, Transposition), TAVRINO_W(ScoreStaff, SpareFlag),
        TAVRINO_W(ScoreStaff, Velocity), TAVRINO_W(ScoreStaff, AccompFlag),
        TAVRINO_W(ScoreStaff, SpareArea)>() == kScoreStaffFileSize);
static_assert(Sum<TAVRINO_W(StaffMeasureState, StaffKind), TAVRINO_W(StaffMeasureState, Part),
                  TAVRINO_W(StaffMeasureState, Program), TAVRINO_W(StaffMeasureState, Clef),
                  TAVRINO_W(StaffMeasureState, OctaveShift), TAVRINO_W(StaffMeasureState, KeySignature),
                  TAVRINO_W(StaffMeasureState, TimeNumerator), TAVRINO_W(StaffMeasureState, TimeDenominator),
                  TAVRINO_W(StaffMeasureState, Volume), TAVRINO_W(StaffMeasureState, Pan),
                  TAVRINO_W(StaffMeasureState, Velocity), TAVRINO_W(StaffMeasureState, SpareArea)>() ==
              kStaffMeasureStateFileSize);
static_assert(
    Sum<TAVRINO_W(ScoreGraphic, Code), TAVRINO_W(ScoreGraphic, Staff1), TAVRINO_W(ScoreGraphic, Measure1),
        TAVRINO_W(ScoreGraphic, X1), TAVRINO_W(ScoreGraphic, Y1), TAVRINO_W(ScoreGraphic, Staff2),
        TAVRINO_W(ScoreGraphic, Measure2), TAVRINO_W(ScoreGraphic, X2), TAVRINO_W(ScoreGraphic, Y2),
        TAVRINO_W(ScoreGraphic, Param1), TAVRINO_W(ScoreGraphic, Param2), TAVRINO_W(ScoreGraphic, DeleteMark),
        TAVRINO_W(ScoreGraphic, SpareWord), TAVRINO_W(ScoreGraphic, SpareArea)>() == kScoreGraphicFileSize);
#undef TAVRINO_W

} // namespace

std::size_t Utf8CharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        ++count;
    return count;
}

std::string FitFixedText(std::string_view text, std::size_t chars)
{
    std::string out;
    out.reserve(chars + 8);
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < chars) {
        const std::size_t n = SequenceLength(text, i);
        out.append(text.substr(i, n));
        i += n;
        ++count;
    }
    out.append(chars - count, ' ');
    return out;
}

} // namespace tavrino::model
