#include "platform/JpegFile.h"

#include "common/LinkedFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tavrino;

namespace {

// A page-sized picture whose JPEG is far larger than any write buffer.
QImage BusyPicture()
{
    QImage image(900, 1300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    return image;
}

} // namespace

// /dev/full refuses every write with "no space left", as a full disk does:
// the user is told the disk is full, not that some unknown error happened.
TEST(JpegFile, AFullDiskIsNamedAsSuch)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    QString why;
    EXPECT_FALSE(platform::WriteJpeg(BusyPicture(), full, 100, &why));
    EXPECT_EQ(why, QString::fromUtf8(model::kDiskFullText));
}

// A buffer used again for a smaller page holds that page's JPEG alone, with
// nothing of the larger one after it.
TEST(JpegFile, ABufferUsedAgainHoldsOnlyTheNewJpeg)
{
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray alone;
    ASSERT_TRUE(platform::EncodeJpeg(small, 100, &alone));

    QByteArray buffer;
    ASSERT_TRUE(platform::EncodeJpeg(BusyPicture(), 100, &buffer));
    ASSERT_GT(buffer.size(), alone.size());
    ASSERT_TRUE(platform::EncodeJpeg(small, 100, &buffer));
    EXPECT_TRUE(buffer == alone);
}

// A staged file takes its place only when committed: until then a file of
// that name stays as it was, files staged one after another go in place in
// any order, and one dropped uncommitted leaves nothing behind.
TEST(JpegFile, AStagedFileTakesItsPlaceOnlyWhenCommitted)
{
    const QString folder = QStringLiteral(TAVRINO_TEST_OUTPUT "/staged");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    auto contents = [&](const char *name) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    {
        QFile old(folder + QStringLiteral("/a.jpg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    platform::StagedFile a, b;
    ASSERT_TRUE(a.Write("new a", folder + QStringLiteral("/a.jpg")));
    ASSERT_TRUE(b.Write("new b", folder + QStringLiteral("/b.jpg")));
    {
        platform::StagedFile dropped;
        ASSERT_TRUE(dropped.Write("c", folder + QStringLiteral("/c.jpg")));
    }
    EXPECT_EQ(contents("a.jpg"), QByteArray("old"));
    EXPECT_EQ(contents("b.jpg"), QByteArray("<none>"));
    EXPECT_TRUE(b.Commit());
    EXPECT_EQ(contents("a.jpg"), QByteArray("old"));
    EXPECT_TRUE(a.Commit());
    EXPECT_EQ(contents("a.jpg"), QByteArray("new a"));
    EXPECT_EQ(contents("b.jpg"), QByteArray("new b"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"a.jpg", "b.jpg"}));

    // A file that cannot be written says why and stages nothing.
    platform::StagedFile nowhere;
    QString why;
    EXPECT_FALSE(nowhere.Write("x", folder + QStringLiteral("/no-such-folder/x.jpg"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(nowhere.Commit());
}

// The files written whole from memory (the MIDI file, member.cfg,
// history.txt) never go through a link swapped for their temporary file,
// nor over a file nobody may write: either fails, says why and leaves the
// file as it was.
TEST(JpegFile, SavedBytesNeverGoThroughASwappedLinkNorOverAReadOnlyFile)
{
    namespace fs = std::filesystem;
    const fs::path dir = TAVRINO_TEST_OUTPUT "/saved-bytes";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "elsewhere") << "elsewhere";
    std::ofstream(dir / "read-only.mid") << "old";
    fs::permissions(dir / "read-only.mid", fs::perms(0444));
    QString why;
    EXPECT_FALSE(
        platform::SaveBytesAsFile("new", QString::fromStdString((dir / "read-only.mid").string()), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("쓰기가 허용되지 않은"))) << why.toStdString();
    EXPECT_EQ(test::ContentOf(dir / "read-only.mid"), "old");

    std::ofstream(dir / "history.txt") << "old";
    test::SwapLinkForTemporaryFiles(dir / "elsewhere");
    EXPECT_FALSE(
        platform::SaveBytesAsFile("new", QString::fromStdString((dir / "history.txt").string()), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("임시 파일이 다른 파일로"))) << why.toStdString();
    EXPECT_EQ(test::ContentOf(dir / "elsewhere"), "elsewhere");
    EXPECT_EQ(test::ContentOf(dir / "history.txt"), "old");
}
