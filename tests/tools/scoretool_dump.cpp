// scoretool dump FILE.tavr: prints the score read from a file as JSON, every
// record with every field by its name (spare areas as hex, texts as UTF-8).
// One record per line, so two dumps compare well with diff.

#include "ScoreTool.h"
#include "model/RecordFields.h"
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

    // Every field of a stored record by its name, in file order; a record
    // held inside it is written flat, its names after the holder's.
    template <typename R> void Fields(const R &record, std::string_view prefix = {})
    {
        ForEachField<R>([&](const auto &entry) {
            using E = std::remove_cvref_t<decltype(entry)>;
            if constexpr (!std::is_same_v<E, Unmapped>) {
                const auto &value = record.*entry.Member;
                const std::string name = std::string(prefix) + entry.Name;
                if constexpr (kHasLayout<std::remove_cvref_t<decltype(value)>>)
                    Fields(value, name);
                else
                    (*this)(name, value);
            }
        });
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
        } else if constexpr (kHasLayout<T>) {
            ObjectWriter o(out_);
            o.Fields(v);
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
        o.Fields(a[i]);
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
        o.Fields(s.FileInfo);
        o.End();
    }
    out += ",\n  \"FileInfoFixedBuffer\": ";
    AppendJsonString(out, Hex(s.FileInfoFixedBuffer));
    out += ",\n";
    // Entry 0 is a spare that the file does not hold, except for measures.
    ScoreArrays::ForEachMember([&](const char *name, auto array) {
        const auto &records = s.*array;
        const bool measures = std::is_same_v<decltype(array), decltype(&ScoreArrays::MeasureData)>;
        DumpArray(out, name, records, measures ? 0 : 1);
        out += ",\n";
    });
    out += "  \"StaffMeasureData\": [";
    bool first = true;
    for (int st = 1; st <= s.StaffDataCount; ++st) {
        for (int m = 1; m <= s.MeasureCount; ++m) {
            out += first ? "\n    " : ",\n    ";
            first = false;
            ObjectWriter o(out);
            o("Staff", st);
            o("Measure", m);
            o.Fields(*s.GridCell(st, m));
            o.End();
        }
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    std::cout << out;
    return std::cout.good() ? scoretool::kExitOk : scoretool::kExitFailed;
}

} // namespace

SCORETOOL_COMMAND({"dump", "FILE.tavr", "print the score read from a score file as JSON", &RunDump})
