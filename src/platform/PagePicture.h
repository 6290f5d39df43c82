#pragma once

#include <QImage>
#include <QSize>

namespace tavrino::platform {

// A picture of `size` in `format`, every byte 0, whose pixels lie on large
// memory pages where the system offers them: fresh memory costs a page fault
// per 4 KB on first touch, and on some machines the faults of a page picture
// cost more than drawing it. Drawing on it and copying it work as with any
// QImage. Null when no memory could be had.
QImage PagePicture(QSize size, QImage::Format format);

} // namespace tavrino::platform
