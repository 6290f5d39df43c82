#include "render/SmuflMetadata.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace tavrino::render {

namespace {

// Walks JSON text without taking its values apart: where members and values
// start and end. Checking the text is left to the parser of what is taken.
class JsonScan
{
public:
    JsonScan(const char *begin, const char *end) : p_(begin), end_(end) {}

    // The members of the object at the current place, in order: `member` is
    // called with each key (as written, quotes off) and must move past its
    // value. False when the text is no object or `member` fails.
    bool Members(const std::function<bool(std::string_view)> &member)
    {
        Space();
        if (!Take('{'))
            return false;
        Space();
        if (Take('}'))
            return true;
        for (;;) {
            std::string_view key;
            Space();
            if (!String(&key))
                return false;
            Space();
            if (!Take(':'))
                return false;
            Space();
            if (!member(key))
                return false;
            Space();
            if (Take('}'))
                return true;
            if (!Take(','))
                return false;
        }
    }

    // Moves past the value at the current place; its text in *text.
    bool Value(std::string_view *text = nullptr)
    {
        Space();
        const char *start = p_;
        if (p_ >= end_)
            return false;
        if (*p_ == '"') {
            std::string_view ignored;
            if (!String(&ignored))
                return false;
        } else if (*p_ == '{' || *p_ == '[') {
            int depth = 0;
            for (;;) {
                if (p_ >= end_)
                    return false;
                const char c = *p_;
                if (c == '"') {
                    std::string_view ignored;
                    if (!String(&ignored))
                        return false;
                    continue;
                }
                ++p_;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    break;
            }
        } else {
            // A number, true, false or null.
            while (p_ < end_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && !IsSpace(*p_))
                ++p_;
            if (p_ == start)
                return false;
        }
        if (text)
            *text = std::string_view(start, std::size_t(p_ - start));
        return true;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void Space()
    {
        while (p_ < end_ && IsSpace(*p_))
            ++p_;
    }

    bool Take(char c)
    {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool String(std::string_view *out)
    {
        if (!Take('"'))
            return false;
        const char *start = p_;
        while (p_ < end_ && *p_ != '"') {
            if (*p_ == '\\' && end_ - p_ < 2)
                return false;
            p_ += *p_ == '\\' ? 2 : 1;
        }
        if (p_ >= end_)
            return false;
        *out = std::string_view(start, std::size_t(p_ - start));
        ++p_;
        return true;
    }

    const char *p_;
    const char *end_;
};

bool Listed(const std::vector<std::string> &list, std::string_view key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

// The wanted members gathered into a small JSON text of the same shape.
bool ScanPart(const QByteArray &json, const std::vector<std::string> &sections,
              const std::vector<std::string> &names, std::string *part)
{
    JsonScan scan(json.constData(), json.constData() + json.size());
    // Each of the thousands of members is looked up: a hash, not a walk
    // along the wanted names.
    const std::unordered_set<std::string_view> wanted(names.begin(), names.end());
    std::string out = "{";
    const bool ok = scan.Members([&](std::string_view section) {
        if (!Listed(sections, section))
            return scan.Value();
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += section;
        out += "\":{";
        bool first = true;
        const bool whole = scan.Members([&](std::string_view name) {
            std::string_view value;
            if (!scan.Value(&value))
                return false;
            if (wanted.count(name) != 0) {
                if (!first)
                    out += ',';
                first = false;
                out += '"';
                out += name;
                out += "\":";
                out += value;
            }
            return true;
        });
        out += '}';
        return whole;
    });
    out += '}';
    if (ok)
        *part = std::move(out);
    return ok;
}

} // namespace

QJsonObject SmuflMetadataPart(const QByteArray &json, const std::vector<std::string> &sections,
                              const std::vector<std::string> &names)
{
    std::string part;
    if (ScanPart(json, sections, names, &part)) {
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(part.data(), qsizetype(part.size())), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            return doc.object();
    }
    return QJsonDocument::fromJson(json).object();
}

} // namespace tavrino::render
