/*
 * Measures the distance between two dark marks directly from a scanned image's pixels. ScanGap
 * walks one row or column between the press and release points and tests each pixel with
 * IsDarkPixel. It records the gap from the first dark pixel to the first later dark pixel that
 * lies at least minGap away.
 */
#include "scan/PixelScan.h"

#include "model/Rounding.h"

#include <algorithm>

namespace tavrino::scan {

namespace {

int Whole(float v)
{
    return model::RoundTo<int>(v);
}

} // namespace

bool IsDarkPixel(const QImage &image, int x, int y)
{
    if (!image.valid(x, y))
        return false;
    const QRgb p = image.pixel(x, y);
    return qRed(p) < 64 && qGreen(p) < 64 && qBlue(p) < 64;
}

GapScan ScanGap(const QImage &image, ScanAxis axis, float pressX, float pressY, float x, float y)
{
    const bool horizontal = axis == ScanAxis::Horizontal;
    // The second mark must lie this far from the start of the first.
    const int minGap = horizontal ? 10 : 6;
    GapScan scan;
    scan.Fixed = horizontal ? Whole(pressY) : Whole(pressX);
    const int a = horizontal ? Whole(pressX) : Whole(pressY);
    const int b = horizontal ? Whole(x) : Whole(y);
    scan.From = std::min(a, b);
    scan.To = std::max(a, b);

    std::optional<int> start;
    for (int v = scan.From; v <= scan.To; ++v) {
        const bool dark = horizontal ? IsDarkPixel(image, v, scan.Fixed) : IsDarkPixel(image, scan.Fixed, v);
        if (!dark)
            continue;
        if (!start) {
            if (v != 0)
                start = v;
            continue;
        }
        const int d = v - *start;
        // Dark pixels nearer than minGap belong to the first mark. Horizontally, a mark starting
        // at 40 and another at 70 give a gap of 30.
        if (d >= minGap) {
            if (d < 500)
                scan.Gap = d;
            break;
        }
    }
    return scan;
}

} // namespace tavrino::scan
