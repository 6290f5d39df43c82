#pragma once

// Measuring on a scanned page: the user drags across two marks (two note
// stems, two staff lines) and the distance between them is read from the
// image's pixels, so the staff-line spacing and the unit width follow the
// scan's own resolution.

#include <QImage>
#include <optional>

namespace tavrino::scan {

enum class ScanAxis {
    Horizontal, // along the row of the press, for the unit width
    Vertical,   // down the column of the press, for the staff-line spacing
};

// A pixel is dark when red, green and blue are all below 64; a pixel outside
// the image counts as light.
bool IsDarkPixel(const QImage &image, int x, int y);

struct GapScan
{
    // The scanned path: the fixed coordinate and the range the other one ran
    // over, both ends included. Every pixel of it was read.
    int Fixed = 0;
    int From = 0;
    int To = 0;
    // The distance from the first dark pixel to the first one far enough away
    // to belong to another mark; none when the path has no such pair or the
    // distance is 500 or more.
    std::optional<int> Gap;
};

// Scans from the press point (pressX, pressY) to the release point (x, y)
// along the given axis, in ascending order whichever way the drag went.
// Horizontally a mark may be up to 9 pixels wide, vertically up to 5; a
// dark pixel at coordinate 0 never starts a mark (the image's edge).
GapScan ScanGap(const QImage &image, ScanAxis axis, float pressX, float pressY, float x, float y);

} // namespace tavrino::scan
