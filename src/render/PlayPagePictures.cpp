#include "render/PlayPagePictures.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrino::render {

namespace {

// The packed form, row by row; no run goes past the end of its row. Each run
// starts with one byte: its kind in the top two bits, then a flag for more
// length bytes and the low five bits of its length; further length bytes
// carry seven bits each, low first, the top bit saying another follows.
//   Up:      the pixels of the row above (none on the first row)
//   Fill:    one colour, `length` times
//   Literal: `length` colours
// A colour is its palette index, or kRawColour and the four bytes of the
// pixel once the palette is full.
enum RunKind : std::uint8_t {
    kUp = 0,
    kFill = 1,
    kLiteral = 2,
};

constexpr std::uint8_t kRawColour = 255;
constexpr std::size_t kPaletteSize = kRawColour;

bool PackableFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

// Colour to palette index while packing: open addressing over four times the
// palette's slots, so a probe seldom goes past the first.
class PaletteIndex
{
public:
    explicit PaletteIndex(std::vector<std::uint32_t> &palette) : palette_(palette) { used_.fill(false); }

    // The colour's index, added while there is room; kRawColour when full.
    std::uint8_t Find(std::uint32_t colour)
    {
        if (colour == lastColour_ && lastIndex_ != kRawColour)
            return lastIndex_;
        std::size_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
        while (used_[slot]) {
            if (keys_[slot] == colour)
                return Remember(colour, values_[slot]);
            slot = (slot + 1) & (kSlots - 1);
        }
        if (palette_.size() >= kPaletteSize)
            return kRawColour;
        used_[slot] = true;
        keys_[slot] = colour;
        values_[slot] = std::uint8_t(palette_.size());
        palette_.push_back(colour);
        return Remember(colour, values_[slot]);
    }

private:
    std::uint8_t Remember(std::uint32_t colour, std::uint8_t index)
    {
        lastColour_ = colour;
        lastIndex_ = index;
        return index;
    }

    static constexpr int kSlotBits = 10;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    std::vector<std::uint32_t> &palette_;
    std::array<bool, kSlots> used_;
    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint8_t, kSlots> values_{};
    std::uint32_t lastColour_ = 0;
    std::uint8_t lastIndex_ = kRawColour;
};

class RunWriter
{
public:
    RunWriter(std::vector<std::uint8_t> &out, PaletteIndex &palette) : out_(out), palette_(palette) {}

    void Run(RunKind kind, int length)
    {
        auto n = std::uint32_t(length);
        const bool more = n >= 32;
        out_.push_back(std::uint8_t(kind << 6 | (more ? 0x20 : 0) | (n & 0x1F)));
        for (n >>= 5; n != 0; n >>= 7)
            out_.push_back(std::uint8_t((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
    }

    void Colour(std::uint32_t colour)
    {
        const std::uint8_t index = palette_.Find(colour);
        out_.push_back(index);
        if (index != kRawColour)
            return;
        std::uint8_t bytes[4];
        std::memcpy(bytes, &colour, 4);
        out_.insert(out_.end(), bytes, bytes + 4);
    }

private:
    std::vector<std::uint8_t> &out_;
    PaletteIndex &palette_;
};

// The runs of one row against the row above (`above` null on the first).
void PackRow(const std::uint32_t *row, const std::uint32_t *above, int width, RunWriter &out)
{
    int x = 0;
    while (x < width) {
        if (above && row[x] == above[x]) {
            int end = x + 1;
            while (end < width && row[end] == above[end])
                ++end;
            out.Run(kUp, end - x);
            x = end;
            continue;
        }
        const std::uint32_t colour = row[x];
        int end = x + 1;
        while (end < width && row[end] == colour)
            ++end;
        if (end - x >= 2) {
            out.Run(kFill, end - x);
            out.Colour(colour);
            x = end;
            continue;
        }
        // Single pixels up to the next that repeats the row above or its
        // right-hand neighbour.
        const int start = x++;
        while (x < width && !(above && row[x] == above[x]) && !(x + 1 < width && row[x + 1] == row[x]))
            ++x;
        out.Run(kLiteral, x - start);
        for (int i = start; i < x; ++i)
            out.Colour(row[i]);
    }
}

} // namespace

bool PlayPagePictures::Pack(const QImage &picture, Packed &packed)
{
    if (picture.isNull() || !PackableFormat(picture.format()))
        return false;
    const int width = picture.width();
    const int height = picture.height();
    // Packed no smaller than the pixels themselves: keep the pixels.
    const std::size_t limit = std::size_t(width) * std::size_t(height) * 4;
    packed.Palette.reserve(kPaletteSize);
    packed.Runs.reserve(limit / 32);
    PaletteIndex palette(packed.Palette);
    RunWriter out(packed.Runs, palette);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y));
        const auto *above =
            y > 0 ? reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y - 1)) : nullptr;
        PackRow(row, above, width, out);
        if (packed.Runs.size() >= limit)
            return false;
    }
    packed.Width = width;
    packed.Height = height;
    packed.Format = picture.format();
    packed.DevicePixelRatio = picture.devicePixelRatio();
    packed.DotsPerMeterX = picture.dotsPerMeterX();
    packed.DotsPerMeterY = picture.dotsPerMeterY();
    packed.Palette.shrink_to_fit();
    packed.Runs.shrink_to_fit();
    return true;
}

void PlayPagePictures::Unpack(const Packed &packed, QImage &into)
{
    if (packed.Format == QImage::Format_Invalid) {
        into = packed.Whole;
        return;
    }
    if (into.width() != packed.Width || into.height() != packed.Height || into.format() != packed.Format)
        into = QImage(packed.Width, packed.Height, packed.Format);
    if (into.isNull())
        return; // no memory for the pixels
    into.setDevicePixelRatio(packed.DevicePixelRatio);
    into.setDotsPerMeterX(packed.DotsPerMeterX);
    into.setDotsPerMeterY(packed.DotsPerMeterY);
    uchar *bits = into.bits();
    const auto stride = std::size_t(into.bytesPerLine());
    const std::uint8_t *in = packed.Runs.data();
    const std::uint32_t *palette = packed.Palette.data();
    const auto colour = [&in, palette] {
        const std::uint8_t index = *in++;
        if (index != kRawColour)
            return palette[index];
        std::uint32_t raw;
        std::memcpy(&raw, in, 4);
        in += 4;
        return raw;
    };
    for (int y = 0; y < packed.Height; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(bits + std::size_t(y) * stride);
        // Rows after the first alone hold Up runs.
        const std::uint32_t *above = y > 0 ? row - stride / 4 : row;
        int x = 0;
        while (x < packed.Width) {
            const std::uint8_t head = *in++;
            std::uint32_t length = head & 0x1F;
            if (head & 0x20) {
                int shift = 5;
                std::uint8_t more;
                do {
                    more = *in++;
                    length |= std::uint32_t(more & 0x7F) << shift;
                    shift += 7;
                } while (more & 0x80);
            }
            const int n = std::min(int(length), packed.Width - x);
            switch (head >> 6) {
            case kUp:
                std::memcpy(row + x, above + x, std::size_t(n) * 4);
                break;
            case kFill:
                std::fill_n(row + x, n, colour());
                break;
            default:
                for (int i = 0; i < n; ++i)
                    row[x + i] = colour();
                break;
            }
            x += n;
        }
    }
}

void PlayPagePictures::Put(int16_t page, const QImage &picture)
{
    Packed packed;
    if (!Pack(picture, packed)) {
        packed = Packed{};
        packed.Whole = picture;
    }
    pages_[page] = std::move(packed);
}

bool PlayPagePictures::Show(int16_t page, QImage &into) const
{
    const auto it = pages_.find(page);
    if (it == pages_.end())
        return false;
    Unpack(it->second, into);
    return true;
}

void PlayPagePictures::Clear()
{
    pages_.clear();
}

std::size_t PlayPagePictures::Bytes() const
{
    std::size_t bytes = 0;
    for (const auto &[page, packed] : pages_)
        bytes += sizeof(page) + sizeof(packed) + packed.Palette.capacity() * sizeof(std::uint32_t) +
                 packed.Runs.capacity() + std::size_t(packed.Whole.sizeInBytes());
    return bytes;
}

} // namespace tavrino::render
