// scoretool dump FILE.tavr: prints the score read from a file as JSON, every
// record with every field by its name (spare areas as hex, texts as UTF-8).
// One record per line, so two dumps compare well with diff.

#include "ScoreTool.h"
#include "model/ScoreFile.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <type_traits>

using namespace tavrino::model;

namespace {

void AppendJsonString(std::string &out, std::string_view s)
{
    out += '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch; // texts come from the CP949 decoder as valid UTF-8
            }
        }
    }
    out += '"';
}

template <std::size_t N> std::string Hex(const std::array<std::uint8_t, N> &a)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * N);
    for (std::uint8_t b : a) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Collects "name": value pairs of one JSON object on one line.
class ObjectWriter
{
public:
    explicit ObjectWriter(std::string &out) : out_(out) { out_ += '{'; }
    void End() { out_ += '}'; }

    template <typename T> void operator()(std::string_view name, const T &v)
    {
        Key(name);
        Value(v);
    }

private:
    void Key(std::string_view name)
    {
        if (!first_)
            out_ += ", ";
        first_ = false;
        AppendJsonString(out_, name);
        out_ += ": ";
    }
    void Value(float f)
    {
        if (std::isnan(f) || std::isinf(f)) {
            AppendJsonString(out_, std::isnan(f) ? "NaN" : (f > 0 ? "Infinity" : "-Infinity"));
            return;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", double(f));
        out_ += buf;
    }
    template <typename T> void Value(const T &v)
    {
        if constexpr (std::is_integral_v<T>) {
            out_ += std::to_string(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            AppendJsonString(out_, v);
        } else if constexpr (std::is_same_v<T, StaffName>) {
            AppendJsonString(out_, v.str());
        } else if constexpr (std::is_same_v<T, ChordNoteRec>) {
            ObjectWriter o(out_);
            o("Key", v.Key);
            o("Velocity", v.Velocity);
            o("Duration", v.Duration);
            o("StartTiming", v.StartTiming);
            o("Alter", v.Alter);
            o.End();
        } else if constexpr (std::is_same_v<typename T::value_type, std::uint8_t> &&
                             std::tuple_size_v<T> > 4) {
            AppendJsonString(out_, Hex(v)); // spare areas and carried bytes
        } else {
            out_ += '[';
            bool first = true;
            for (const auto &x : v) {
                if (!first)
                    out_ += ", ";
                first = false;
                Value(x);
            }
            out_ += ']';
        }
    }

    std::string &out_;
    bool first_ = true;
};

void Fields(ObjectWriter &o, const ScoreFileInfo &f)
{
    o("ReservedBytes", f.Reserved.Bytes);
    o("ReservedWords", f.Reserved.Words);
    o("Title", f.Title);
    o("Author", f.Author);
    o("Composer", f.Composer);
    o("Subtitle", f.Subtitle);
    o("Comment", f.Comment);
    o("TimeNumerator", f.TimeNumerator);
    o("TimeDenominator", f.TimeDenominator);
    o("Tempo", f.Tempo);
    o("ShowTitle", f.ShowTitle);
    o("SpareWord", f.SpareWord);
    o("ExtraText1", f.ExtraText1);
    o("ExtraText2", f.ExtraText2);
    o("ExtraByte", f.ExtraByte);
}

void Fields(ObjectWriter &o, const ScoreStaff &s)
{
    o("SpaceAbove", s.SpaceAbove);
    o("SpaceBelow", s.SpaceBelow);
    o("StaffKind", s.StaffKind);
    o("Part", s.Part);
    o("Program", s.Program);
    o("DisplayName", s.DisplayName);
    o("InstrumentName", s.InstrumentName);
    o("Clef", s.Clef);
    o("OctaveShift", s.OctaveShift);
    o("KeySignature", s.KeySignature);
    o("TimeNumerator", s.TimeNumerator);
    o("TimeDenominator", s.TimeDenominator);
    o("Channel", s.Channel);
    o("SpareByte", s.SpareByte);
    o("Volume", s.Volume);
    o("Pan", s.Pan);
    o("Transposition", s.Transposition);
    o("SpareFlag", s.SpareFlag);
    o("Velocity", s.Velocity);
    o("AccompFlag", s.AccompFlag);
    o("SpareArea", s.SpareArea);
}

void Fields(ObjectWriter &o, const ScoreElement &e)
{
    o("Staff", e.Staff);
    o("Measure", e.Measure);
    o("X", e.X);
    o("Kind", e.Kind);
    o("Mark", e.Mark);
    o("SymbolIndex", e.SymbolIndex);
    o("NoteIndex", e.NoteIndex);
    o("SpareIndex", e.SpareIndex);
    o("TextIndex", e.TextIndex);
    o("GraphicIndex", e.GraphicIndex);
    o("TitleRole", e.TitleRole);
    o("SpareFlag", e.SpareFlag);
    o("Channel", e.Channel);
    o("DrawState", e.DrawState);
    o("SpareArea", e.SpareArea);
}

void Fields(ObjectWriter &o, const ScoreSymbol &s)
{
    o("Code", s.Code);
    o("X", s.X);
    o("Y", s.Y);
    o("ArgA", s.ArgA);
    o("DeleteMark", s.DeleteMark);
    o("ArgB", s.ArgB);
    o("SpareWord", s.SpareWord);
    o("ChordType", s.ChordType);
    o("ChordPattern", s.ChordPattern);
    o("ChordStart", s.ChordStart);
    o("ChordBeats", s.ChordBeats);
    o("Source", s.Source);
    o("AccompDone", s.AccompDone);
    o("SpareArea", s.SpareArea);
}

void Fields(ObjectWriter &o, const ScoreNote &n)
{
    o("Code", n.Code);
    o("Key", n.Key);
    o("Alter", n.Alter);
    o("Velocity", n.Velocity);
    o("Dots", n.Dots);
    o("Duration", n.Duration);
    o("StartTiming", n.StartTiming);
    o("X", n.X);
    o("Y", n.Y);
    o("StemDown", n.StemDown);
    o("DeleteMark", n.DeleteMark);
    o("TupletFlag", n.TupletFlag);
    o("TupletId", n.TupletId);
    o("TupletMin", n.TupletMin);
    o("TupletMax", n.TupletMax);
    o("ChordY", n.ChordY);
    o("ChordNote", n.ChordNote);
    o("Staccato", n.Staccato);
    o("Accent", n.Accent);
    o("Tenuto", n.Tenuto);
    o("PlayFlag", n.PlayFlag);
    o("Origin", n.Origin);
    o("SortPriority", n.SortPriority);
    o("LengthPercent", n.LengthPercent);
    o("Program", n.Program);
    o("PitchShift", n.PitchShift);
    o("CtrlNumber", n.CtrlNumber);
    o("CtrlValue", n.CtrlValue);
    o("TupletBracket", n.TupletBracket);
    o("SpareArea", n.SpareArea);
}

void Fields(ObjectWriter &o, const ScoreMeasure &m)
{
    o("BarType", m.BarType);
    o("Width", m.Width);
    o("Beats", m.Beats);
    o("FirstElement", m.FirstElement);
    o("SpareWord", m.SpareWord);
    o("SecondBarType", m.SecondBarType);
    o("EndingPosition", m.EndingPosition);
    o("MarkExtra", m.MarkExtra);
    o("PageNo", m.PageNo);
    o("LineNo", m.LineNo);
    o("KeyChange", m.KeyChange);
    o("NaturalWidth", m.NaturalWidth);
    o("Tempo", m.Tempo);
    o("SpareArea", m.SpareArea);
}

void Fields(ObjectWriter &o, const ScoreText &t)
{
    o("Kind", t.Kind);
    o("X", t.X);
    o("Y", t.Y);
    o("Width", t.Width);
    o("Height", t.Height);
    o("Text", t.Text);
    o("FontName", t.FontName);
    o("FontSize", t.FontSize);
    o("Color", t.Color);
    o("Bold", t.Bold);
    o("Italic", t.Italic);
    o("DeleteMark", t.DeleteMark);
    o("SpareWord", t.SpareWord);
}

void Fields(ObjectWriter &o, const ScoreGraphic &g)
{
    o("Code", g.Code);
    o("Staff1", g.Staff1);
    o("Measure1", g.Measure1);
    o("X1", g.X1);
    o("Y1", g.Y1);
    o("Staff2", g.Staff2);
    o("Measure2", g.Measure2);
    o("X2", g.X2);
    o("Y2", g.Y2);
    o("Param1", g.Param1);
    o("Param2", g.Param2);
    o("DeleteMark", g.DeleteMark);
    o("SpareWord", g.SpareWord);
    o("SpareArea", g.SpareArea);
}

void Fields(ObjectWriter &o, const StaffMeasureState &c)
{
    o("StaffKind", c.StaffKind);
    o("Part", c.Part);
    o("Program", c.Program);
    o("Clef", c.Clef);
    o("OctaveShift", c.OctaveShift);
    o("KeySignature", c.KeySignature);
    o("TimeNumerator", c.TimeNumerator);
    o("TimeDenominator", c.TimeDenominator);
    o("Volume", c.Volume);
    o("Pan", c.Pan);
    o("Velocity", c.Velocity);
    o("SpareArea", c.SpareArea);
}

// "Name": [ one record per line, each with its array index first ]
template <typename R>
void DumpArray(std::string &out, std::string_view name, const std::vector<R> &a, std::size_t from)
{
    out += "  ";
    AppendJsonString(out, name);
    out += ": [";
    for (std::size_t i = from; i < a.size(); ++i) {
        out += i == from ? "\n    " : ",\n    ";
        ObjectWriter o(out);
        o("Index", i);
        Fields(o, a[i]);
        o.End();
    }
    out += from < a.size() ? "\n  ]" : "]";
}

int RunDump(const scoretool::Args &args)
{
    if (args.size() != 1)
        return scoretool::UsageError("dump");
    Score s;
    if (!scoretool::LoadScore(args[0], s))
        return scoretool::kExitFailed;

    std::string out = "{\n  \"StaffDataCount\": " + std::to_string(s.StaffDataCount) +
                      ",\n  \"MeasureCount\": " + std::to_string(s.MeasureCount) + ",\n  \"FileInfo\": ";
    {
        ObjectWriter o(out);
        Fields(o, s.FileInfo);
        o.End();
    }
    out += ",\n  \"FileInfoFixedBuffer\": ";
    AppendJsonString(out, Hex(s.FileInfoFixedBuffer));
    out += ",\n";
    // Entry 0 is a spare that the file does not hold, except for measures.
    DumpArray(out, "StaffData", s.StaffData, 1);
    out += ",\n";
    DumpArray(out, "ScoreData", s.ScoreData, 1);
    out += ",\n";
    DumpArray(out, "SymbolData", s.SymbolData, 1);
    out += ",\n";
    DumpArray(out, "NoteData", s.NoteData, 1);
    out += ",\n";
    DumpArray(out, "MeasureData", s.MeasureData, 0);
    out += ",\n";
    DumpArray(out, "StringData", s.StringData, 1);
    out += ",\n";
    DumpArray(out, "GraphicData", s.GraphicData, 1);
    out += ",\n  \"StaffMeasureData\": [";
    bool first = true;
    for (int st = 1; st <= s.StaffDataCount; ++st) {
        for (int m = 1; m <= s.MeasureCount; ++m) {
            out += first ? "\n    " : ",\n    ";
            first = false;
            ObjectWriter o(out);
            o("Staff", st);
            o("Measure", m);
            Fields(o, *s.GridCell(st, m));
            o.End();
        }
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    std::cout << out;
    return std::cout.good() ? scoretool::kExitOk : scoretool::kExitFailed;
}

} // namespace

SCORETOOL_COMMAND({"dump", "FILE.tavr", "print the score read from a score file as JSON", &RunDump})
