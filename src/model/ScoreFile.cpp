#include "model/ScoreFile.h"

#include "model/FileBytes.h"
#include "model/FileReplace.h"
#include "model/PlacingRange.h"
#include "model/RecordFields.h"
#include "model/Rounding.h"
#include "model/SymbolTable.h"
#include "model/WriteErrors.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace tavrino::model {

namespace {

// ---------------------------------------------------------------------------
// Layout constants

constexpr int kDirectoryEntries = 16;
constexpr std::int64_t kInfoOffset = 64;
constexpr std::int64_t kStaffOffset = 576; // position 577
constexpr int kMaxStaves = StaffMeasureGrid::kStaffUpperBound;
constexpr int kMaxRecords = kMaxUpperBound;      // per section, entry 0 not stored
constexpr int kMaxMeasureUpper = kMaxUpperBound; // measures 0..32,767

// Size of a record on file, from its layout.
template <typename R> constexpr int kRecordSize = int(StoredSize<R>());

constexpr std::int16_t kDefaultTempo = 120;

// ---------------------------------------------------------------------------
// CP949 through iconv, one descriptor per direction and thread (a descriptor
// must not be shared between threads). It is reset before every run, so a
// refused run leaves nothing behind.

class Converter
{
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter &ToCp949()
{
    thread_local Converter c("CP949", "UTF-8");
    return c;
}
Converter &FromCp949()
{
    thread_local Converter c("UTF-8", "CP949");
    return c;
}

bool AllAscii(const unsigned char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

bool IsCp949Lead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}
bool IsCp949Trail(unsigned char c)
{
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// Length of the UTF-8 sequence at p (1 for a byte that starts none), so that
// a character CP949 cannot hold is replaced as a whole.
std::size_t Utf8SequenceAt(const unsigned char *p, std::size_t left)
{
    const unsigned char c = p[0];
    std::size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    if (n > left)
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 1;
    return n;
}

// Converts a run of whole characters in one call. False when the converter
// is missing or refuses any of it; then nothing is appended. iconv's own
// position after a refusal is not trusted (glibc may step past a CP949 pair
// it cannot map), so callers retry character by character.
bool ConvertRun(Converter &cv, const char *in, std::size_t n, std::string &out)
{
    if (!cv.Ok())
        return false;
    std::string buf(2 * n + 8, '\0');
    char *src = const_cast<char *>(in);
    std::size_t srcLeft = n;
    char *dst = buf.data();
    std::size_t dstLeft = buf.size();
    iconv(cv.Get(), nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cv.Get(), &src, &srcLeft, &dst, &dstLeft);
    if (r == static_cast<std::size_t>(-1) || srcLeft != 0 || dst == buf.data())
        return false;
    out.append(buf.data(), static_cast<std::size_t>(dst - buf.data()));
    return true;
}

// Converts p[0..n) run by run: ASCII bytes are copied as they are; each run
// of whole multi-byte characters (charLength(k) bytes at k, 0 where none
// starts) goes through cv at once, or character by character when refused,
// with '?' for each character cv cannot map. skipBad(i, out) deals with a
// byte at i that starts no character and returns where to go on.
template <typename CharLength, typename SkipBad>
std::string ConvertByRuns(Converter &cv, const unsigned char *p, std::size_t n, std::size_t reserve,
                          CharLength charLength, SkipBad skipBad)
{
    if (AllAscii(p, n))
        return std::string(reinterpret_cast<const char *>(p), n);
    std::string out;
    out.reserve(reserve);
    const char *text = reinterpret_cast<const char *>(p);
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out.push_back(char(p[i]));
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n) {
            const std::size_t len = charLength(j);
            if (len == 0)
                break;
            j += len;
        }
        if (j == i) {
            i = skipBad(i, out);
            continue;
        }
        if (!ConvertRun(cv, text + i, j - i, out)) {
            for (std::size_t k = i; k < j;) {
                const std::size_t len = charLength(k);
                if (!ConvertRun(cv, text + k, len, out))
                    out.push_back('?');
                k += len;
            }
        }
        i = j;
    }
    return out;
}

// UTF-8 to CP949 bytes; '?' for anything CP949 cannot hold and for bytes
// that are not UTF-8.
std::string Utf8ToCp949(std::string_view utf8)
{
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const std::size_t n = utf8.size();
    const auto sequence = [&](std::size_t k) -> std::size_t {
        if (in[k] < 0x80)
            return 0;
        const std::size_t len = Utf8SequenceAt(in + k, n - k);
        return len == 1 ? 0 : len;
    };
    // Not UTF-8: one '?' for a cut sequence or a stray byte.
    const auto skipBad = [&](std::size_t i, std::string &out) {
        out.push_back('?');
        std::size_t k = i + 1;
        if (in[i] >= 0xC2 && in[i] <= 0xF4)
            while (k < n && k < i + 4 && (in[k] & 0xC0) == 0x80)
                ++k;
        return k;
    };
    return ConvertByRuns(ToCp949(), in, n, n + 4, sequence, skipBad);
}

// Field bytes to UTF-8. A lead byte without a valid second byte is dropped
// (another writer cut the character at the field's end), as is any byte that
// starts no character; a well-formed pair that names no character becomes '?'.
std::string Cp949ToUtf8(const unsigned char *p, std::size_t n)
{
    const auto pair = [&](std::size_t k) -> std::size_t {
        return IsCp949Lead(p[k]) && k + 1 < n && IsCp949Trail(p[k + 1]) ? 2 : 0;
    };
    const auto dropByte = [](std::size_t i, std::string &) { return i + 1; };
    return ConvertByRuns(FromCp949(), p, n, n + n / 2 + 4, pair, dropByte);
}

std::string_view TrimSpaces(std::string_view s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// ---------------------------------------------------------------------------
// Record writer and reader. The bytes of a whole record are claimed at once,
// so the fields, laid out by model/RecordFields.h (RecordIo), go through a
// cursor that needs no bounds check of its own.

template <typename Io, typename R> void RecordIo(Io &io, R &record);

// Writes the fields of one record into bytes that hold it whole.
class FieldWriter
{
public:
    explicit FieldWriter(std::uint8_t *at) : at_(at), base_(at) {}
    // The record's text fields still holding the text they were read as get
    // the bytes they were read from.
    void TextsOf(const StoredTextBytes &texts) { texts_ = &texts; }

    template <typename T> void operator()(const T &v)
    {
        if constexpr (std::is_same_v<T, float>) {
            PutLE<4>(std::bit_cast<std::uint32_t>(v));
        } else if constexpr (std::is_integral_v<T>) {
            PutLE<sizeof(T)>(static_cast<std::make_unsigned_t<T>>(v));
        } else if constexpr (kHasLayout<T>) {
            RecordIo(*this, v);
        } else if constexpr (requires { T::kLength; }) {
            Text(v.str(), T::kLength, false);
        } else if constexpr (std::is_same_v<typename T::value_type, std::uint8_t>) {
            std::memcpy(at_, v.data(), v.size());
            at_ += v.size();
        } else {
            for (const auto &x : v)
                (*this)(x);
        }
    }
    // A text field: CP949, cut to whole characters, space padded.
    void Text(std::string_view utf8, std::size_t width, bool trim)
    {
        const std::string_view text = trim ? TrimSpaces(utf8) : utf8;
        const std::string *asRead = texts_ ? texts_->Find(std::size_t(at_ - base_), width, text) : nullptr;
        const std::string enc = asRead ? *asRead : EncodeCp949Field(text, width);
        if (enc.size() != width)
            throw std::logic_error("score file text field of the wrong width");
        std::memcpy(at_, enc.data(), width);
        at_ += width;
    }
    void Gap(const Unmapped &u)
    {
        if (u.What == Unmapped::Zeros)
            std::memset(at_, 0, u.Width);
        at_ += u.Width; // carried bytes were put in place before the fields
    }

private:
    template <std::size_t N> void PutLE(std::uint64_t v)
    {
        for (std::size_t i = 0; i < N; ++i)
            at_[i] = static_cast<std::uint8_t>(v >> (8 * i));
        at_ += N;
    }

    std::uint8_t *at_;
    std::uint8_t *base_;
    const StoredTextBytes *texts_ = nullptr;
};

// Reads the fields of one record from bytes that hold it whole.
class FieldReader
{
public:
    explicit FieldReader(const std::uint8_t *at) : at_(at), base_(at) {}
    // Each text field of the record whose bytes its text does not give back
    // is kept in texts.
    void TextsOf(StoredTextBytes &texts)
    {
        texts = {};
        texts_ = &texts;
    }

    template <typename T> void operator()(T &v)
    {
        if constexpr (std::is_same_v<T, float>) {
            v = std::bit_cast<float>(static_cast<std::uint32_t>(GetLE<4>()));
        } else if constexpr (std::is_integral_v<T>) {
            v = static_cast<T>(static_cast<std::make_unsigned_t<T>>(GetLE<sizeof(T)>()));
        } else if constexpr (kHasLayout<T>) {
            RecordIo(*this, v);
        } else if constexpr (requires { T::kLength; }) {
            const std::uint8_t *field = at_;
            std::string text;
            Text(text, T::kLength, false);
            v = text;
            Keep(field, T::kLength, v.str());
        } else if constexpr (std::is_same_v<typename T::value_type, std::uint8_t>) {
            std::memcpy(v.data(), at_, v.size());
            at_ += v.size();
        } else {
            for (auto &x : v)
                (*this)(x);
        }
    }
    void Text(std::string &utf8, std::size_t width, bool trim)
    {
        const std::uint8_t *field = at_;
        std::string s = DecodeCp949Field(std::span<const std::uint8_t>(at_, width));
        at_ += width;
        utf8 = trim ? std::string(TrimSpaces(s)) : std::move(s);
        if (trim)
            Keep(field, width, utf8);
    }
    void Gap(const Unmapped &u) { at_ += u.Width; }

private:
    template <std::size_t N> std::uint64_t GetLE()
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < N; ++i)
            v |= std::uint64_t(at_[i]) << (8 * i);
        at_ += N;
        return v;
    }

    // Keeps the bytes of a field the writer would not give back from text.
    void Keep(const std::uint8_t *field, std::size_t width, const std::string &text)
    {
        if (!texts_)
            return;
        const std::string bytes(reinterpret_cast<const char *>(field), width);
        if (EncodeCp949Field(text, width) != bytes)
            texts_->Keep(std::size_t(field - base_), text, bytes);
    }

    const std::uint8_t *at_;
    const std::uint8_t *base_;
    StoredTextBytes *texts_ = nullptr;
};

// A record, field by field in stored order; R is const for writing.
template <typename Io, typename R> void RecordIo(Io &io, R &record)
{
    if constexpr (kKeepsTextBytes<std::remove_const_t<R>>)
        io.TextsOf(record.AsStored);
    ForEachField<std::remove_const_t<R>>([&](const auto &entry) {
        using E = std::remove_cvref_t<decltype(entry)>;
        if constexpr (std::is_same_v<E, Unmapped>)
            io.Gap(entry);
        else if constexpr (std::is_same_v<E, TextField<std::remove_const_t<R>>>)
            io.Text(record.*entry.Member, entry.Width, true);
        else
            io(record.*entry.Member);
    });
}

class ByteWriter
{
public:
    ByteWriter(std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Pos() const { return pos_; }
    void Seek(std::size_t pos)
    {
        if (pos > size_)
            throw std::logic_error("score file writer sought past its buffer");
        pos_ = pos;
    }

    void Int32(std::int32_t v)
    {
        Check(4);
        FieldWriter(data_ + pos_)(v);
        pos_ += 4;
    }
    template <typename R> void Record(const R &record)
    {
        Check(kRecordSize<R>);
        FieldWriter fields(data_ + pos_);
        RecordIo(fields, record);
        pos_ += kRecordSize<R>;
    }
    void Put(const std::uint8_t *p, std::size_t n)
    {
        Check(n);
        std::memcpy(data_ + pos_, p, n);
        pos_ += n;
    }

private:
    void Check(std::size_t n) const
    {
        if (n > size_ - pos_)
            throw std::logic_error("score file writer ran past its buffer");
    }

    std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes) {}

    void Seek(std::size_t pos)
    {
        if (pos > data_.size()) {
            overrun_ = true;
            pos = data_.size();
        }
        pos_ = pos;
    }
    std::size_t Pos() const { return pos_; }
    // Set when a read would pass the end; the directory checks make that
    // impossible, so this only guards against a mistake here.
    bool Overrun() const { return overrun_; }

    std::int32_t Int32()
    {
        std::int32_t v = 0;
        if (const auto bytes = Take(4); !bytes.empty())
            FieldReader(bytes.data())(v);
        return v;
    }
    // A record past the end is left as it was.
    template <typename R> void Record(R &record)
    {
        if (const auto bytes = Take(kRecordSize<R>); !bytes.empty()) {
            FieldReader fields(bytes.data());
            RecordIo(fields, record);
        }
    }

private:
    std::span<const std::uint8_t> Take(std::size_t n)
    {
        if (n > data_.size() - pos_) {
            overrun_ = true;
            pos_ = data_.size();
            return {};
        }
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};

// ---------------------------------------------------------------------------
// Messages

ScoreFileResult Fail(ScoreFileError e, std::string reason)
{
    return ScoreFileResult{e, std::move(reason)};
}

ScoreFileResult WithPrefix(ScoreFileResult r, std::string_view prefix)
{
    if (!r.Ok())
        r.Message = std::string(prefix) + r.Message;
    return r;
}

constexpr std::string_view kReadPrefix = "악보 파일을 읽을 수 없습니다: ";
constexpr std::string_view kWritePrefix = "악보 파일을 저장할 수 없습니다: ";

std::string Num(long long v)
{
    return std::to_string(v);
}

// Section names as the user reads them.
constexpr const char *kStaffName = "보표";
constexpr const char *kElementName = "요소";
constexpr const char *kSymbolName = "기호";
constexpr const char *kNoteName = "음표";
constexpr const char *kMeasureName = "마디";
constexpr const char *kTextName = "텍스트";
constexpr const char *kGraphicName = "그래픽";
constexpr const char *kGridName = "보표별 마디 속성";

ScoreFileResult CheckIndex(int element, const char *what, std::int32_t index, int upper, bool required)
{
    const int lowest = required ? 1 : 0;
    if (index < lowest || index > upper)
        return Fail(ScoreFileError::BadIndex, "요소 " + Num(element) + "이(가) 가리키는 " + what + " " +
                                                  Num(index) + "번이 없습니다 (" + what + " " + Num(upper) +
                                                  "개)");
    return {};
}

template <typename R> ScoreFileResult CheckCodes(const std::vector<R> &records, const char *what)
{
    for (std::size_t i = 1; i < records.size(); ++i)
        if (!IsSymbolTableCode(records[i].Code))
            return Fail(ScoreFileError::BadCode, std::string(what) + " " + Num(static_cast<long long>(i)) +
                                                     "의 기호 코드 " + Num(records[i].Code) +
                                                     "이(가) 0..2100 밖에 있습니다");
    return {};
}

// A stored number that places or sizes something, by the name the dump
// gives it. A size (a measure's width) is never negative.
template <typename R> struct PlacingNumber
{
    const char *Name;
    float R::*Member;
    bool Size = false;
};

// A number as the user reads it: the fewest digits that give it back.
std::string NumberText(float v)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::to_string(v);
}

// Every placing number of records [first..] is finite and within
// kMaxPlacingNumber (a size within 0 and it): a NaN or an infinity would
// place a symbol nowhere, and as a measure's width lose the measure or its
// whole line; a number far out of range draws stems and measures over and
// over each other.
template <typename R>
ScoreFileResult CheckFinite(const std::vector<R> &records, std::size_t first, const char *what,
                            std::initializer_list<PlacingNumber<std::type_identity_t<R>>> numbers)
{
    for (std::size_t i = first; i < records.size(); ++i)
        for (const PlacingNumber<R> &n : numbers) {
            const float v = records[i].*n.Member;
            const float lowest = n.Size ? 0.0f : -kMaxPlacingNumber;
            if (std::isfinite(v) && v >= lowest && v <= kMaxPlacingNumber)
                continue;
            // Named only for the refusal: a whole score is read past here.
            const std::string which =
                std::string(what) + " " + Num(static_cast<long long>(i)) + "의 " + n.Name;
            if (!std::isfinite(v))
                return Fail(ScoreFileError::BadNumber,
                            which + " 값 " + std::to_string(v) + "이(가) 유한한 수가 아닙니다");
            return Fail(ScoreFileError::BadNumber, which + " 값 " + NumberText(v) + "이(가) " +
                                                       NumberText(lowest) + ".." +
                                                       NumberText(kMaxPlacingNumber) + " 밖에 있습니다");
        }
    return {};
}

} // namespace

// The placing numbers of every stored record. Numbers that place nothing on
// the page are read and written as stored, and bounded where they are used:
// ArgA (carried unread), a chord's start and beats (model/ChordNumbers.h),
// a measure's natural width (written, never read) and measure 0's width
// (the header column, which the line headers size).
ScoreFileResult CheckPlacingNumbers(const Score &s)
{
    using E = ScoreElement;
    using Y = ScoreSymbol;
    using N = ScoreNote;
    using M = ScoreMeasure;
    using T = ScoreText;
    using G = ScoreGraphic;
    const ScoreFileResult checks[] = {
        CheckFinite(s.ScoreData, 1, kElementName, {{"X", &E::X}}),
        CheckFinite(s.SymbolData, 1, kSymbolName, {{"X", &Y::X}, {"Y", &Y::Y}}),
        CheckFinite(s.NoteData, 1, kNoteName, {{"X", &N::X}, {"Y", &N::Y}}),
        CheckFinite(s.MeasureData, 1, kMeasureName, {{"Width", &M::Width, true}}),
        CheckFinite(s.StringData, 1, kTextName,
                    {{"X", &T::X},
                     {"Y", &T::Y},
                     {"Width", &T::Width},
                     {"Height", &T::Height},
                     {"FontSize", &T::FontSize}}),
        CheckFinite(s.GraphicData, 1, kGraphicName,
                    {{"X1", &G::X1}, {"Y1", &G::Y1}, {"X2", &G::X2}, {"Y2", &G::Y2}}),
    };
    for (const ScoreFileResult &r : checks)
        if (!r.Ok())
            return r;
    return {};
}

namespace {

// A cached first-element index that points outside the element list is
// meaningless (the next page draw recomputes it); it is stored as 0.
std::int32_t SoundFirstElement(std::int32_t first, int elementUpper)
{
    return (first >= 0 && first <= elementUpper) ? first : 0;
}

std::string SystemError(int err)
{
    return std::string(" (") + std::strerror(err) + ")";
}

} // namespace

// ---------------------------------------------------------------------------

std::string EncodeCp949Field(std::string_view utf8, std::size_t width)
{
    const std::string enc = Utf8ToCp949(utf8);
    // Cut at the last whole character that fits.
    std::size_t keep = 0;
    while (keep < enc.size()) {
        const auto c = static_cast<unsigned char>(enc[keep]);
        const std::size_t n = (IsCp949Lead(c) && keep + 1 < enc.size()) ? 2 : 1;
        if (keep + n > width)
            break;
        keep += n;
    }
    std::string field = enc.substr(0, keep);
    field.append(width - keep, ' ');
    return field;
}

std::string DecodeCp949Field(std::span<const std::uint8_t> field)
{
    return Cp949ToUtf8(field.data(), field.size());
}

std::int64_t MaxScoreFileSize()
{
    const std::int64_t records = kMaxRecords;
    return kStaffOffset + std::int64_t(kRecordSize<ScoreStaff>) * kMaxStaves +
           records *
               (kRecordSize<ScoreElement> + kRecordSize<ScoreSymbol> + kRecordSize<ScoreNote> +
                kRecordSize<ScoreText> + kRecordSize<ScoreGraphic>)+std::int64_t(kMaxMeasureUpper + 1) *
               kRecordSize<ScoreMeasure> +
           std::int64_t(kRecordSize<StaffMeasureState>) * kMaxStaves * kMaxMeasureUpper;
}

ScoreFileResult CheckScoreForFile(const Score &s)
{
    if (s.ScoreData.empty() || s.SymbolData.empty() || s.NoteData.empty() || s.StringData.empty() ||
        s.GraphicData.empty() || s.MeasureData.empty() || s.StaffData.empty())
        return Fail(ScoreFileError::InconsistentScore, "악보 배열에 0번 항목이 없습니다");

    const int S = UpperBound(s.StaffData);
    const int E = UpperBound(s.ScoreData);
    const int Y = UpperBound(s.SymbolData);
    const int N = UpperBound(s.NoteData);
    const int M = UpperBound(s.MeasureData);
    const int T = UpperBound(s.StringData);
    const int G = UpperBound(s.GraphicData);

    if (S > kMaxStaves)
        return Fail(ScoreFileError::TooManyStaves, "보표가 " + Num(S) + "개로, 64개를 넘습니다");
    const std::pair<int, const char *> sections[] = {
        {E, kElementName}, {Y, kSymbolName}, {N, kNoteName}, {T, kTextName}, {G, kGraphicName}};
    for (const auto &[count, name] : sections)
        if (count > kMaxRecords)
            return Fail(ScoreFileError::TooManyRecords,
                        std::string(name) + "이(가) " + Num(count) + "개로, 32,767개를 넘습니다");
    if (M > kMaxMeasureUpper)
        return Fail(ScoreFileError::TooManyMeasures,
                    "마디가 0번을 포함해 " + Num(M + 1LL) + "개로, 32,768개를 넘습니다");
    // The message names every count compared: a grid left narrower than the
    // measures must not read as "200/200".
    const int gridMeasures = s.StaffMeasureData.MeasureUpperBound();
    if (s.StaffDataCount != S || s.MeasureCount != M || gridMeasures != M)
        return Fail(ScoreFileError::InconsistentScore,
                    "보표 수나 마디 수가 배열의 크기와 맞지 않습니다 (보표 " + Num(s.StaffDataCount) + "/" +
                        Num(S) + ", 마디 " + Num(s.MeasureCount) + "/" + Num(M) + ", 보표별 마디 정보 " +
                        Num(gridMeasures) + "/" + Num(M) + ")");

    for (int i = 1; i <= E; ++i) {
        const ScoreElement &e = s.ScoreData[std::size_t(i)];
        if (e.Kind > kKindMeasureMarker)
            return Fail(ScoreFileError::BadElementKind,
                        "요소 " + Num(i) + "의 종류 " + Num(e.Kind) + "이(가) 올바르지 않습니다");
        if (e.Staff < 0 || e.Staff > S)
            return Fail(ScoreFileError::BadIndex, "요소 " + Num(i) + "의 보표 번호 " + Num(e.Staff) +
                                                      "이(가) 0.." + Num(S) + " 밖에 있습니다");
        if (e.Measure < 0 || e.Measure > M)
            return Fail(ScoreFileError::BadIndex, "요소 " + Num(i) + "의 마디 번호 " + Num(e.Measure) +
                                                      "이(가) 0.." + Num(M) + " 밖에 있습니다");
        // The index of the element's own kind must name a record; the others
        // are 0 in a sound score and must at least stay inside their arrays.
        const ScoreFileResult checks[] = {
            CheckIndex(i, kSymbolName, e.SymbolIndex, Y, e.Kind == kKindSymbol),
            CheckIndex(i, kNoteName, e.NoteIndex, N, e.Kind == kKindNote),
            CheckIndex(i, kTextName, e.TextIndex, T, e.Kind == kKindText),
            CheckIndex(i, kGraphicName, e.GraphicIndex, G, e.Kind == kKindGraphic),
        };
        for (const ScoreFileResult &r : checks)
            if (!r.Ok())
                return r;
    }
    if (auto r = CheckCodes(s.SymbolData, kSymbolName); !r.Ok())
        return r;
    if (auto r = CheckCodes(s.NoteData, kNoteName); !r.Ok())
        return r;
    if (auto r = CheckCodes(s.GraphicData, kGraphicName); !r.Ok())
        return r;
    return CheckPlacingNumbers(s);
}

namespace {

// Writes entries 1..n of an array (entry 0 is not stored).
template <typename R> void WriteSection(ByteWriter &w, const std::vector<R> &records)
{
    for (std::size_t i = 1; i < records.size(); ++i)
        w.Record(records[i]);
}

} // namespace

ScoreFileResult EncodeScoreFile(const Score &s, std::vector<std::uint8_t> &out)
{
    out.clear();
    if (auto r = CheckScoreForFile(s); !r.Ok())
        return WithPrefix(std::move(r), kWritePrefix);

    const std::int64_t S = UpperBound(s.StaffData);
    const std::int64_t E = UpperBound(s.ScoreData);
    const std::int64_t Y = UpperBound(s.SymbolData);
    const std::int64_t N = UpperBound(s.NoteData);
    const std::int64_t M = UpperBound(s.MeasureData);
    const std::int64_t T = UpperBound(s.StringData);
    const std::int64_t G = UpperBound(s.GraphicData);

    std::int32_t dir[kDirectoryEntries];
    std::fill(std::begin(dir), std::end(dir), 1);
    dir[1] = kInfoOffset + 1;
    dir[2] = kStaffOffset + 1;
    // Within the checked limits every position stays far below 2^31.
    std::int64_t pos = kStaffOffset + 1 + S * kRecordSize<ScoreStaff>;
    dir[3] = std::int32_t(pos);
    pos += E * kRecordSize<ScoreElement>;
    dir[4] = std::int32_t(pos);
    pos += Y * kRecordSize<ScoreSymbol>;
    dir[5] = std::int32_t(pos);
    pos += N * kRecordSize<ScoreNote>;
    dir[6] = std::int32_t(pos);
    pos += (M + 1) * kRecordSize<ScoreMeasure>;
    dir[7] = std::int32_t(pos);
    pos += T * kRecordSize<ScoreText>;
    dir[8] = std::int32_t(pos);
    pos += G * kRecordSize<ScoreGraphic>;
    dir[9] = std::int32_t(pos);
    pos += S * M * kRecordSize<StaffMeasureState>;
    dir[10] = std::int32_t(pos);

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pos - 1), 0);
    ByteWriter w(bytes.data(), bytes.size());
    for (std::int32_t d : dir)
        w.Int32(d);

    // Information record: start from the bytes last read, so the bytes no
    // field maps to go back unchanged, then lay the fields over them.
    w.Put(s.FileInfoFixedBuffer.data(), s.FileInfoFixedBuffer.size());
    w.Seek(kInfoOffset);
    {
        // A stored 0 loads as 120, so 0 is stored as 120: every file the
        // writer makes reads back to the same bytes.
        ScoreFileInfo info = s.FileInfo;
        if (info.Tempo == 0)
            info.Tempo = kDefaultTempo;
        w.Record(info);
    }

    w.Seek(kStaffOffset);
    WriteSection(w, s.StaffData);
    WriteSection(w, s.ScoreData);
    WriteSection(w, s.SymbolData);
    WriteSection(w, s.NoteData);
    for (std::int64_t i = 0; i <= M; ++i) {
        ScoreMeasure m = s.MeasureData[std::size_t(i)];
        m.FirstElement = SoundFirstElement(m.FirstElement, int(E));
        w.Record(m);
    }
    WriteSection(w, s.StringData);
    WriteSection(w, s.GraphicData);
    for (std::int64_t st = 1; st <= S; ++st)
        for (std::int64_t m = 1; m <= M; ++m)
            w.Record(*s.StaffMeasureData.Cell(st, m));
    if (w.Pos() != bytes.size())
        throw std::logic_error("score file writer left a gap");

    out = std::move(bytes);
    return {};
}

namespace {

// Reads `count` records (entries 1..count, entry 0 left blank) from the
// section starting at file position `start` (1-based).
template <typename R>
void ReadSection(ByteReader &r, std::vector<R> &records, std::int64_t count, std::int32_t start)
{
    records.assign(std::size_t(count + 1), R{});
    r.Seek(std::size_t(start - 1));
    for (std::size_t i = 1; i < records.size(); ++i)
        r.Record(records[i]);
}

ScoreFileResult DecodeUnchecked(std::span<const std::uint8_t> bytes, Score &s)
{
    const std::int64_t size = std::int64_t(bytes.size());
    if (size > MaxScoreFileSize())
        return Fail(ScoreFileError::TooLarge,
                    "파일이 너무 커서 악보 파일일 수 없습니다 (" + Num(size) + "바이트)");
    if (size < kStaffOffset)
        return Fail(ScoreFileError::TooShort,
                    "파일이 " + Num(size) + "바이트로, 악보 파일의 머리(576바이트)보다 짧습니다");

    ByteReader r(bytes);
    std::int32_t dir[kDirectoryEntries];
    for (std::int32_t &d : dir)
        d = r.Int32();

    // d3..d10, each at or after the one before and the first after the staff
    // records' start.
    std::int64_t prev = kStaffOffset + 1;
    for (int k = 3; k <= 10; ++k) {
        if (dir[k] < prev)
            return Fail(ScoreFileError::DirectoryOrder, "파일 목차가 손상되었습니다 (" + Num(k) + "번 위치 " +
                                                            Num(dir[k]) + "이(가) " + Num(prev) +
                                                            "보다 앞입니다)");
        prev = dir[k];
    }
    for (int k = 3; k <= 10; ++k)
        if (dir[k] > size + 1)
            return Fail(ScoreFileError::DirectoryOutside, "파일 목차가 파일 밖을 가리킵니다 (" + Num(k) +
                                                              "번 위치 " + Num(dir[k]) + ", 파일 길이 " +
                                                              Num(size) + "바이트)");
    if (dir[10] != size + 1)
        return Fail(ScoreFileError::LengthMismatch, "파일 길이 " + Num(size) + "바이트가 목차의 끝 위치 " +
                                                        Num(dir[10]) + "과(와) 맞지 않습니다");

    // Counts from the section lengths, rounded halves-to-even; a section
    // that is not a whole number of records is refused.
    struct Section
    {
        std::int64_t length;
        int recordSize;
        const char *name;
        std::int64_t count;
    };
    Section sec[] = {
        {dir[3] - (kStaffOffset + 1), kRecordSize<ScoreStaff>, kStaffName, 0},
        {std::int64_t(dir[4]) - dir[3], kRecordSize<ScoreElement>, kElementName, 0},
        {std::int64_t(dir[5]) - dir[4], kRecordSize<ScoreSymbol>, kSymbolName, 0},
        {std::int64_t(dir[6]) - dir[5], kRecordSize<ScoreNote>, kNoteName, 0},
        {std::int64_t(dir[7]) - dir[6], kRecordSize<ScoreMeasure>, kMeasureName, 0},
        {std::int64_t(dir[8]) - dir[7], kRecordSize<ScoreText>, kTextName, 0},
        {std::int64_t(dir[9]) - dir[8], kRecordSize<ScoreGraphic>, kGraphicName, 0},
    };
    for (Section &x : sec) {
        x.count = std::int64_t(RoundHalfEven(double(x.length) / x.recordSize));
        if (x.count * x.recordSize != x.length)
            return Fail(ScoreFileError::PartialRecord, std::string(x.name) + " 구역의 길이 " + Num(x.length) +
                                                           "바이트가 레코드 크기 " + Num(x.recordSize) +
                                                           "바이트의 배수가 아닙니다");
    }
    const std::int64_t S = sec[0].count;
    const std::int64_t M = sec[4].count - 1; // measures 0..M
    if (S > kMaxStaves)
        return Fail(ScoreFileError::TooManyStaves, "보표가 " + Num(S) + "개로, 64개를 넘습니다");
    for (int k : {1, 2, 3, 5, 6})
        if (sec[k].count > kMaxRecords)
            return Fail(ScoreFileError::TooManyRecords, std::string(sec[k].name) + "이(가) " +
                                                            Num(sec[k].count) + "개로, 32,767개를 넘습니다");
    if (M < 0)
        return Fail(ScoreFileError::NoMeasureZero, "마디 구역이 비어 있습니다 (0번 마디가 없습니다)");
    if (M > kMaxMeasureUpper)
        return Fail(ScoreFileError::TooManyMeasures,
                    "마디가 0번을 포함해 " + Num(M + 1) + "개로, 32,768개를 넘습니다");
    const std::int64_t gridLength = std::int64_t(dir[10]) - dir[9];
    if (gridLength % kRecordSize<StaffMeasureState> != 0)
        return Fail(ScoreFileError::PartialRecord, std::string(kGridName) + " 구역의 길이 " +
                                                       Num(gridLength) +
                                                       "바이트가 레코드 크기 64바이트의 배수가 아닙니다");
    if (gridLength < S * M * kRecordSize<StaffMeasureState>)
        return Fail(ScoreFileError::GridTooShort,
                    std::string(kGridName) + "이(가) " + Num(gridLength / kRecordSize<StaffMeasureState>) +
                        "칸뿐입니다 (보표 " + Num(S) + " x 마디 " + Num(M) + "칸 필요)");

    // Information record: all 505 bytes are kept for the next save.
    std::memcpy(s.FileInfoFixedBuffer.data(), bytes.data() + kInfoOffset, s.FileInfoFixedBuffer.size());
    r.Seek(kInfoOffset);
    r.Record(s.FileInfo);
    if (s.FileInfo.Tempo == 0)
        s.FileInfo.Tempo = kDefaultTempo;

    s.StaffDataCount = std::int16_t(S);
    s.StaffData.assign(std::size_t(S + 1), ScoreStaff{});
    r.Seek(kStaffOffset);
    for (std::int64_t i = 1; i <= S; ++i)
        r.Record(s.StaffData[std::size_t(i)]);

    ReadSection(r, s.ScoreData, sec[1].count, dir[3]);
    ReadSection(r, s.SymbolData, sec[2].count, dir[4]);
    ReadSection(r, s.NoteData, sec[3].count, dir[5]);

    s.MeasureCount = std::int16_t(M);
    s.MeasureData.assign(std::size_t(M + 1), ScoreMeasure{});
    r.Seek(std::size_t(dir[6] - 1));
    const int elementUpper = UpperBound(s.ScoreData);
    for (ScoreMeasure &m : s.MeasureData) {
        r.Record(m);
        m.FirstElement = SoundFirstElement(m.FirstElement, elementUpper);
    }

    ReadSection(r, s.StringData, sec[5].count, dir[7]);
    ReadSection(r, s.GraphicData, sec[6].count, dir[8]);

    // Cells beyond staves x measures (more staff rows than staff records)
    // are ignored.
    s.StaffMeasureData.Reset(int(M));
    r.Seek(std::size_t(dir[9] - 1));
    for (std::int64_t st = 1; st <= S; ++st)
        for (std::int64_t m = 1; m <= M; ++m)
            r.Record(*s.StaffMeasureData.Cell(st, m));

    if (r.Overrun())
        return Fail(ScoreFileError::PartialRecord, "파일이 목차보다 짧습니다");
    return CheckScoreForFile(s);
}

} // namespace

ScoreFileResult DecodeScoreFile(std::span<const std::uint8_t> bytes, Score &out)
{
    Score fresh;
    ScoreFileResult r = DecodeUnchecked(bytes, fresh);
    if (!r.Ok())
        return WithPrefix(std::move(r), kReadPrefix);
    fresh.파일명 = out.파일명;
    fresh.ScoreModified = out.ScoreModified;
    out = std::move(fresh);
    return {};
}

namespace {

// Closes a descriptor on every path out.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

ScoreFileResult WriteScoreFile(const Score &score, const std::string &path)
{
    // Memory that runs out fails the save like any other step: the
    // replacement, dropped on the way out, leaves the old file and nothing
    // beside it.
    try {
        std::vector<std::uint8_t> bytes;
        if (ScoreFileResult r = EncodeScoreFile(score, bytes); !r.Ok())
            return r;

        // A link is written through: its file gets the new content.
        FileReplacement file;
        if (file.Begin(path) && file.Write(bytes.data(), bytes.size()) && file.Commit())
            return {};
        const ReplaceStep step = file.FailedStep();
        const bool replacing = step == ReplaceStep::Refuse || step == ReplaceStep::Replace;
        return Fail(replacing ? ScoreFileError::CannotReplace : ScoreFileError::CannotWrite,
                    std::string(kWritePrefix) + "'" + path + "' " + ReplaceFailureText(file));
    } catch (const std::bad_alloc &) {
        return Fail(ScoreFileError::CannotWrite,
                    std::string(kWritePrefix) + "'" + path + "' " + SystemErrorText(ENOMEM));
    }
}

namespace {

// Reads as ReadScoreFile does; memory that runs out throws.
ScoreFileResult ReadScoreFileOrThrow(const std::string &path, Score &out)
{
    const std::string where = "'" + path + "' ";
    // Opened without waiting: a FIFO would hold the open until someone wrote.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        return Fail(ScoreFileError::CannotOpen,
                    std::string(kReadPrefix) + where + "파일을 열 수 없습니다" + SystemError(errno));
    struct stat st
    {
    };
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(ScoreFileError::CannotOpen,
                    std::string(kReadPrefix) + where + "은(는) 보통 파일이 아닙니다");
    (void)::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > MaxScoreFileSize())
        return Fail(ScoreFileError::TooLarge, std::string(kReadPrefix) + where +
                                                  "파일이 너무 커서 악보 파일일 수 없습니다 (" +
                                                  Num(std::int64_t(st.st_size)) + "바이트)");
    FileBytes bytes(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.Size()) {
        const ssize_t k = ::read(file.Get(), bytes.Data() + got, bytes.Size() - got);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            return Fail(ScoreFileError::CannotOpen, std::string(kReadPrefix) + where +
                                                        "파일을 읽는 중 오류가 났습니다" +
                                                        SystemError(errno));
        if (k == 0)
            break;
        got += std::size_t(k);
    }
    bytes.Shrink(got); // a file that shrank while read is judged by what was read

    Score fresh;
    if (ScoreFileResult r = DecodeScoreFile(bytes.Bytes(), fresh); !r.Ok())
        return r;
    fresh.파일명 = path;
    fresh.ScoreModified = 0;
    out = std::move(fresh);
    return {};
}

} // namespace

ScoreFileResult ReadScoreFile(const std::string &path, Score &out)
{
    // Memory that runs out refuses the file as any reason would; `out` is
    // left as it was.
    try {
        return ReadScoreFileOrThrow(path, out);
    } catch (const std::bad_alloc &) {
        return Fail(ScoreFileError::CannotOpen,
                    std::string(kReadPrefix) + "'" + path + "' " + SystemErrorText(ENOMEM));
    }
}

} // namespace tavrino::model
