#pragma once

// The stored layout of every record, written once: its fields in file order,
// each by name and member. The score file codec reads and writes a record
// through its list, the scoretool dump prints it by the same names, and the
// checks at the end make every list add up to the record's size on file and
// name every member of the record. A new field is one line in its list.

#include "model/Records.h"

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tavrino::model {

// A field stored as it is held: a number, an array of numbers or of records,
// a fixed text, or a record of its own (stored flat, in its own field order).
template <typename R, typename M> struct Field
{
    const char *Name;
    M R::*Member;
};
template <typename R, typename M> Field(const char *, M R::*) -> Field<R, M>;

// A text of any length in memory, stored as Width bytes of CP949 (cut at the
// last whole character, space-padded; read back without leading and trailing
// spaces).
template <typename R> struct TextField
{
    const char *Name;
    std::string R::*Member;
    std::size_t Width;
};
template <typename R> TextField(const char *, std::string R::*, std::size_t) -> TextField<R>;

// Bytes of the stored record that no field maps to. Zeros: written as zeros.
// Carried: the writer leaves the bytes last read from the file in place.
// Both are skipped when read.
struct Unmapped
{
    enum Kind { Zeros, Carried };
    Kind What;
    std::size_t Width;
};

// RecordLayout<R>::kFields: the list of a stored record.
template <typename R> struct RecordLayout;

template <> struct RecordLayout<ChordNoteRec>
{
    using R = ChordNoteRec;
    static constexpr std::tuple kFields{
        Field{"Key", &R::Key},           Field{"Velocity", &R::Velocity},
        Field{"Duration", &R::Duration}, Field{"StartTiming", &R::StartTiming},
        Field{"Alter", &R::Alter},
    };
};

template <> struct RecordLayout<FileInfoReserved>
{
    using R = FileInfoReserved;
    static constexpr std::tuple kFields{
        Field{"Bytes", &R::Bytes},
        Field{"Words", &R::Words},
    };
};

template <> struct RecordLayout<ScoreElement>
{
    using R = ScoreElement;
    static constexpr std::tuple kFields{
        Field{"Staff", &R::Staff},
        Field{"Measure", &R::Measure},
        Field{"X", &R::X},
        Field{"Kind", &R::Kind},
        Field{"Mark", &R::Mark},
        Field{"SymbolIndex", &R::SymbolIndex},
        Field{"NoteIndex", &R::NoteIndex},
        Field{"SpareIndex", &R::SpareIndex},
        Field{"TextIndex", &R::TextIndex},
        Field{"GraphicIndex", &R::GraphicIndex},
        Field{"TitleRole", &R::TitleRole},
        Field{"SpareFlag", &R::SpareFlag},
        Field{"Channel", &R::Channel},
        Field{"DrawState", &R::DrawState},
        Field{"SpareArea", &R::SpareArea},
    };
};

template <> struct RecordLayout<ScoreSymbol>
{
    using R = ScoreSymbol;
    static constexpr std::tuple kFields{
        Field{"Code", &R::Code},
        Field{"X", &R::X},
        Field{"Y", &R::Y},
        Field{"ArgA", &R::ArgA},
        Field{"DeleteMark", &R::DeleteMark},
        Field{"ArgB", &R::ArgB},
        Field{"SpareWord", &R::SpareWord},
        Field{"ChordType", &R::ChordType},
        Field{"ChordPattern", &R::ChordPattern},
        Field{"ChordStart", &R::ChordStart},
        Field{"ChordBeats", &R::ChordBeats},
        Field{"Source", &R::Source},
        Field{"AccompDone", &R::AccompDone},
        Field{"SpareArea", &R::SpareArea},
    };
};

template <> struct RecordLayout<ScoreNote>
{
    using R = ScoreNote;
    static constexpr std::tuple kFields{
        Field{"Code", &R::Code},
        Field{"Key", &R::Key},
        Field{"Alter", &R::Alter},
        Field{"Velocity", &R::Velocity},
        Field{"Dots", &R::Dots},
        Field{"Duration", &R::Duration},
        Field{"StartTiming", &R::StartTiming},
        Field{"X", &R::X},
        Field{"Y", &R::Y},
        Field{"StemDown", &R::StemDown},
        Field{"DeleteMark", &R::DeleteMark},
        Field{"TupletFlag", &R::TupletFlag},
        Field{"TupletId", &R::TupletId},
        Field{"TupletMin", &R::TupletMin},
        Field{"TupletMax", &R::TupletMax},
        Field{"ChordY", &R::ChordY},
        Field{"ChordNote", &R::ChordNote},
        Field{"Staccato", &R::Staccato},
        Field{"Accent", &R::Accent},
        Field{"Tenuto", &R::Tenuto},
        Field{"PlayFlag", &R::PlayFlag},
        Field{"Origin", &R::Origin},
        Field{"SortPriority", &R::SortPriority},
        Field{"LengthPercent", &R::LengthPercent},
        Field{"Program", &R::Program},
        Field{"PitchShift", &R::PitchShift},
        Field{"CtrlNumber", &R::CtrlNumber},
        Field{"CtrlValue", &R::CtrlValue},
        Field{"TupletBracket", &R::TupletBracket},
        Field{"SpareArea", &R::SpareArea},
    };
};

template <> struct RecordLayout<ScoreMeasure>
{
    using R = ScoreMeasure;
    static constexpr std::tuple kFields{
        Field{"BarType", &R::BarType},
        Field{"Width", &R::Width},
        Field{"Beats", &R::Beats},
        Field{"FirstElement", &R::FirstElement},
        Field{"SpareWord", &R::SpareWord},
        Field{"SecondBarType", &R::SecondBarType},
        Field{"EndingPosition", &R::EndingPosition},
        Field{"MarkExtra", &R::MarkExtra},
        Field{"PageNo", &R::PageNo},
        Field{"LineNo", &R::LineNo},
        Field{"KeyChange", &R::KeyChange},
        Field{"NaturalWidth", &R::NaturalWidth},
        Field{"Tempo", &R::Tempo},
        Field{"SpareArea", &R::SpareArea},
    };
};

template <> struct RecordLayout<ScoreStaff>
{
    using R = ScoreStaff;
    static constexpr std::tuple kFields{
        Field{"SpaceAbove", &R::SpaceAbove},
        Field{"SpaceBelow", &R::SpaceBelow},
        Field{"StaffKind", &R::StaffKind},
        Field{"Part", &R::Part},
        Field{"Program", &R::Program},
        Field{"DisplayName", &R::DisplayName},
        Field{"InstrumentName", &R::InstrumentName},
        Field{"Clef", &R::Clef},
        Field{"OctaveShift", &R::OctaveShift},
        Field{"KeySignature", &R::KeySignature},
        Field{"TimeNumerator", &R::TimeNumerator},
        Field{"TimeDenominator", &R::TimeDenominator},
        Field{"Channel", &R::Channel},
        Field{"SpareByte", &R::SpareByte},
        Field{"Volume", &R::Volume},
        Field{"Pan", &R::Pan},
        Field{"Transposition", &R::Transposition},
        Field{"SpareFlag", &R::SpareFlag},
        Field{"Velocity", &R::Velocity},
        Field{"AccompFlag", &R::AccompFlag},
        Field{"SpareArea", &R::SpareArea},
    };
};

template <> struct RecordLayout<StaffMeasureState>
{
    using R = StaffMeasureState;
    static constexpr std::tuple kFields{
        Field{"StaffKind", &R::StaffKind},
        Field{"Part", &R::Part},
        Field{"Program", &R::Program},
        Field{"Clef", &R::Clef},
        Field{"OctaveShift", &R::OctaveShift},
        Field{"KeySignature", &R::KeySignature},
        Field{"TimeNumerator", &R::TimeNumerator},
        Field{"TimeDenominator", &R::TimeDenominator},
        Field{"Volume", &R::Volume},
        Field{"Pan", &R::Pan},
        Field{"Velocity", &R::Velocity},
        Field{"SpareArea", &R::SpareArea},
    };
};

template <> struct RecordLayout<ScoreText>
{
    using R = ScoreText;
    static constexpr std::tuple kFields{
        Field{"Kind", &R::Kind},
        Field{"X", &R::X},
        Field{"Y", &R::Y},
        Field{"Width", &R::Width},
        Field{"Height", &R::Height},
        TextField{"Text", &R::Text, 81},
        TextField{"FontName", &R::FontName, 31},
        Field{"FontSize", &R::FontSize},
        Field{"Color", &R::Color},
        Field{"Bold", &R::Bold},
        Field{"Italic", &R::Italic},
        Field{"DeleteMark", &R::DeleteMark},
        Field{"SpareWord", &R::SpareWord},
        Unmapped{Unmapped::Zeros, 21},
    };
};

template <> struct RecordLayout<ScoreGraphic>
{
    using R = ScoreGraphic;
    static constexpr std::tuple kFields{
        Field{"Code", &R::Code},
        Field{"Staff1", &R::Staff1},
        Field{"Measure1", &R::Measure1},
        Field{"X1", &R::X1},
        Field{"Y1", &R::Y1},
        Field{"Staff2", &R::Staff2},
        Field{"Measure2", &R::Measure2},
        Field{"X2", &R::X2},
        Field{"Y2", &R::Y2},
        Field{"Param1", &R::Param1},
        Field{"Param2", &R::Param2},
        Field{"DeleteMark", &R::DeleteMark},
        Field{"SpareWord", &R::SpareWord},
        Field{"SpareArea", &R::SpareArea},
    };
};

// The information record. The carried bytes come back from
// FileInfoFixedBuffer, the record as last read.
template <> struct RecordLayout<ScoreFileInfo>
{
    using R = ScoreFileInfo;
    static constexpr std::tuple kFields{
        Field{"Reserved", &R::Reserved},
        TextField{"Title", &R::Title, 50},
        TextField{"Author", &R::Author, 30},
        TextField{"Composer", &R::Composer, 30},
        TextField{"Subtitle", &R::Subtitle, 50},
        TextField{"Comment", &R::Comment, 200},
        Field{"TimeNumerator", &R::TimeNumerator},
        Field{"TimeDenominator", &R::TimeDenominator},
        Field{"Tempo", &R::Tempo},
        Field{"ShowTitle", &R::ShowTitle},
        Field{"SpareWord", &R::SpareWord},
        Unmapped{Unmapped::Carried, 2},
        TextField{"ExtraText1", &R::ExtraText1, 31},
        TextField{"ExtraText2", &R::ExtraText2, 31},
        Field{"ExtraByte", &R::ExtraByte},
        Unmapped{Unmapped::Carried, 60},
    };
};

template <typename T> inline constexpr bool kHasLayout = requires
{
    RecordLayout<T>::kFields;
};

// A record with text fields keeps the bytes they were read from beside them,
// in its AsStored member, which is not stored itself.
template <typename T> inline constexpr bool kKeepsTextBytes = requires(T record)
{
    record.AsStored;
};

// Calls f(entry) for each entry of R's list, in file order.
template <typename R, typename F> constexpr void ForEachField(F &&f)
{
    std::apply([&](const auto &...entry) { (f(entry), ...); }, RecordLayout<R>::kFields);
}

// Bytes a value of type T takes in the file.
template <typename T> constexpr std::size_t StoredWidth();

template <typename R> constexpr std::size_t StoredSize()
{
    std::size_t size = 0;
    ForEachField<R>([&](const auto &entry) {
        using E = std::remove_cvref_t<decltype(entry)>;
        if constexpr (std::is_same_v<E, Unmapped> || std::is_same_v<E, TextField<R>>)
            size += entry.Width;
        else
            size += StoredWidth<std::remove_cvref_t<decltype(std::declval<R &>().*entry.Member)>>();
    });
    return size;
}

namespace detail {
template <typename T> struct StoredWidthOf
{
    static constexpr std::size_t Get()
    {
        if constexpr (kHasLayout<T>) {
            return StoredSize<T>();
        } else {
            static_assert(std::is_arithmetic_v<T>,
                          "a stored field is a number, an array, a text or a record");
            return sizeof(T);
        }
    }
};
template <typename T, std::size_t N> struct StoredWidthOf<std::array<T, N>>
{
    static constexpr std::size_t Get() { return N * StoredWidth<T>(); }
};
template <std::size_t N> struct StoredWidthOf<FixedText<N>>
{
    static constexpr std::size_t Get() { return N; }
};

// Converts to any member type, to count the members of an aggregate.
struct AnyMember
{
    template <typename T> operator T() const;
};
template <typename R, std::size_t... I> constexpr bool TakesInitializers(std::index_sequence<I...>)
{
    return requires
    {
        R{(void(I), AnyMember{})...};
    };
}
} // namespace detail

template <typename T> constexpr std::size_t StoredWidth()
{
    return detail::StoredWidthOf<T>::Get();
}

// Number of members of the aggregate R.
template <typename R, std::size_t N = 0> constexpr std::size_t MemberCount()
{
    if constexpr (detail::TakesInitializers<R>(std::make_index_sequence<N + 1>{}))
        return MemberCount<R, N + 1>();
    else
        return N;
}

// Number of entries of R's list that name a member.
template <typename R> constexpr std::size_t ListedMembers()
{
    std::size_t n = 0;
    ForEachField<R>([&](const auto &entry) {
        if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(entry)>, Unmapped>)
            ++n;
    });
    return n;
}

// A list must name every member of its record but AsStored (a member left
// out would not be saved), and add up to the record's size on file (a field
// of the wrong width would shift every field after it).
template <typename R, std::size_t FileSize> constexpr bool LayoutMatches()
{
    static_assert(ListedMembers<R>() + (kKeepsTextBytes<R> ? 1 : 0) == MemberCount<R>(),
                  "a member of the record is missing from its list");
    static_assert(StoredSize<R>() == FileSize, "the list does not add up to the record's size on file");
    return true;
}
static_assert(LayoutMatches<ChordNoteRec, kChordNoteRecFileSize>());
static_assert(LayoutMatches<FileInfoReserved, 12>());
static_assert(LayoutMatches<ScoreElement, kScoreElementFileSize>());
static_assert(LayoutMatches<ScoreSymbol, kScoreSymbolFileSize>());
static_assert(LayoutMatches<ScoreNote, kScoreNoteFileSize>());
static_assert(LayoutMatches<ScoreMeasure, kScoreMeasureFileSize>());
static_assert(LayoutMatches<ScoreStaff, kScoreStaffFileSize>());
static_assert(LayoutMatches<StaffMeasureState, kStaffMeasureStateFileSize>());
static_assert(LayoutMatches<ScoreText, kScoreTextFileSize>());
static_assert(LayoutMatches<ScoreGraphic, kScoreGraphicFileSize>());
static_assert(LayoutMatches<ScoreFileInfo, kScoreFileInfoFileSize>());

} // namespace tavrino::model
