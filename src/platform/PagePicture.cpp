#include "platform/PagePicture.h"

#include "model/FileBytes.h"

#include <limits>
#include <new>

namespace tavrino::platform {

QImage PagePicture(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || format == QImage::Format_Invalid || depth <= 0)
        return QImage();
    // Lines as QImage lays them out: whole 32-bit words.
    const qsizetype line = ((qsizetype(size.width()) * depth + 31) >> 5) << 2;
    if (line > std::numeric_limits<qsizetype>::max() / size.height())
        return QImage();
    // The same large-page memory the score reader takes for a file's bytes.
    model::FileBytes *memory = nullptr;
    try {
        memory = new model::FileBytes(std::size_t(line * size.height()));
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    QImage picture(
        memory->Data(), size.width(), size.height(), line, format,
        [](void *info) { delete static_cast<model::FileBytes *>(info); }, memory);
    if (picture.isNull())
        delete memory;
    return picture;
}

} // namespace tavrino::platform
