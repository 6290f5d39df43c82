#pragma once

// The page pictures of a playback, made before its first note and shown when
// the play box reaches each page. A drawn page is mostly white with the same
// few greys and colours over and over, so each picture is held packed
// (a small palette and runs against the row above) at a few per cent of its
// pixels, and unpacked, pixel for pixel as it was put, in a few milliseconds.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tavrino::render {

class PlayPagePictures
{
public:
    // Keeps the page's picture (replacing one kept before).
    void Put(int16_t page, const QImage &picture);
    bool Contains(int16_t page) const { return pages_.contains(page); }
    // The page's picture, as it was put, written into `into` (whose pixels
    // are reused when it has the picture's size and format). False, leaving
    // `into` alone, when no picture of the page is kept.
    bool Show(int16_t page, QImage &into) const;
    void Clear();
    bool Empty() const { return pages_.empty(); }
    std::size_t Count() const { return pages_.size(); }
    // Memory the kept pictures hold, in bytes.
    std::size_t Bytes() const;

private:
    struct Packed
    {
        int Width = 0;
        int Height = 0;
        QImage::Format Format = QImage::Format_Invalid; // invalid: kept Whole
        qreal DevicePixelRatio = 1;
        int DotsPerMeterX = 0;
        int DotsPerMeterY = 0;
        std::vector<std::uint32_t> Palette;
        std::vector<std::uint8_t> Runs;
        // A picture that does not pack (not 32 bits a pixel, or no smaller
        // packed) is kept as it is.
        QImage Whole;
    };

    static bool Pack(const QImage &picture, Packed &packed);
    static void Unpack(const Packed &packed, QImage &into);

    std::map<int16_t, Packed> pages_;
};

} // namespace tavrino::render
