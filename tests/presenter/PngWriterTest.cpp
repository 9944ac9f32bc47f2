// The pictures' PNG writer: the pixels read back are the pixels written,
// whatever the picture's format, and a file that cannot be written whole
// is reported and not left half-made.

#include "platform/toolkit/qt/PngWriter.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

using kestrel::qt::WritePngFile;

// The dialog-like picture draws text, which needs the application.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new presenter_test::PresenterEnvironment);

// Every pixel different from its neighbours (no run deflates away), with
// alpha when the format has it: the reader sees any byte out of place.
QImage noisePicture(int width, int height, QImage::Format format) {
    QImage picture(width, height, QImage::Format_ARGB32);
    unsigned state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            picture.setPixel(x, y, state);
        }
    if (format == QImage::Format_RGB32 || format == QImage::Format_Grayscale8)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    return picture.convertToFormat(format);
}

// A picture like a dialog's: flat areas, lines and text.
QImage dialogLikePicture() {
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(239, 239, 239));
    QPainter painter(&picture);
    painter.fillRect(10, 10, 200, 120, Qt::white);
    painter.setPen(QColor(48, 140, 198));
    painter.drawRect(10, 10, 200, 120);
    painter.drawLine(0, 199, 319, 0);
    painter.drawText(20, 40, QStringLiteral("P00000 : q00000 (lp -d q00000)"));
    return picture;
}

TEST(PngWriter, PixelsReadBackAsWritten) {
    const struct {
        const char* what;
        QImage picture;
    } cases[] = {
        {"a dialog's picture (opaque, 32 bits)", dialogLikePicture()},
        {"opaque noise", noisePicture(257, 33, QImage::Format_RGB32)},
        {"noise with alpha", noisePicture(64, 48, QImage::Format_ARGB32)},
        {"premultiplied alpha", noisePicture(31, 17, QImage::Format_ARGB32_Premultiplied)},
        {"grey", noisePicture(40, 9, QImage::Format_Grayscale8)},
        {"24 bits a pixel", noisePicture(13, 7, QImage::Format_RGB888)},
        {"one pixel", noisePicture(1, 1, QImage::Format_RGB32)},
        // Tall pictures are deflated in bands of rows on several threads.
        {"tall, opaque: rows in bands of unequal height", noisePicture(97, 517, QImage::Format_RGB32)},
        {"tall, with alpha", noisePicture(61, 300, QImage::Format_ARGB32)},
    };
    testfiles::TempDir dir;
    ASSERT_TRUE(dir.valid());
    for (const auto& c : cases) {
        const QString path = QString::fromStdString(dir.path() + "/picture.png");
        QString error;
        ASSERT_TRUE(WritePngFile(c.picture, path, error)) << c.what << ": " << error.toStdString();
        const QImage back(path);
        ASSERT_FALSE(back.isNull()) << c.what;
        EXPECT_EQ(back.hasAlphaChannel(), c.picture.hasAlphaChannel()) << c.what;
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), c.picture.convertToFormat(QImage::Format_ARGB32))
            << c.what;
    }
}

TEST(PngWriter, AFileThatCannotBeWrittenWholeIsReported) {
    testfiles::TempDir dir;
    ASSERT_TRUE(dir.valid());
    const QImage picture = noisePicture(300, 300, QImage::Format_RGB32);
    QString error;

    const std::string missing = dir.path() + "/no-such-directory/picture.png";
    EXPECT_FALSE(WritePngFile(picture, QString::fromStdString(missing), error));
    EXPECT_FALSE(error.isEmpty());

    // A full disk: the new file is removed again; a file that was there
    // stays (written over, as any writer leaves it).
    const std::string fresh = dir.path() + "/fresh.png";
    const std::string old = dir.path() + "/old.png";
    testfiles::writeFile(old, "an older picture");
    bool freshWritten = true, oldWritten = true;
    QString freshError, oldError;
    {
        testfiles::ScopedSignal ignored(SIGXFSZ, SIG_IGN);
        testfiles::ScopedLimit full(RLIMIT_FSIZE, 4096);
        ASSERT_TRUE(full.ok());
        freshWritten = WritePngFile(picture, QString::fromStdString(fresh), freshError);
        oldWritten = WritePngFile(picture, QString::fromStdString(old), oldError);
    }
    EXPECT_FALSE(freshWritten);
    EXPECT_FALSE(freshError.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "the half-written new file is removed";
    EXPECT_FALSE(oldWritten);
    EXPECT_FALSE(oldError.isEmpty());
    EXPECT_TRUE(std::filesystem::exists(old)) << "a file that was there is not removed";

    EXPECT_FALSE(WritePngFile(QImage(), QString::fromStdString(dir.path() + "/empty.png"), error));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/empty.png"));
}

}  // namespace
