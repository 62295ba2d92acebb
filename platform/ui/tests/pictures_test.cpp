/*
 * Checks the drawn pictures by reading their pixels back from a QImage, with no stored reference
 * images. Lamps are compared at chosen points, logos by the number of opaque pixels that
 * OpaquePixels counts, and tool icons by comparing whole images with each other.
 */
#include "platform/ui/pictures.h"

#include <gtest/gtest.h>

#include <QImage>

namespace tiltrix::ui {
namespace {

TEST(LampPictureTest, LampsHaveTheirFaceAndBorderColours) {
    struct Case {
        const char* name;
        QPixmap lamp;
        QColor face;
        QColor border;
    };
    for (const Case& c :
         {Case{"lit", LitLampPicture(), QColor(0, 220, 0), QColor(0, 100, 0)},
          Case{"unlit", UnlitLampPicture(), QColor(210, 210, 210), QColor(128, 128, 128)}}) {
        const QImage image = c.lamp.toImage();
        ASSERT_EQ(image.size(), QSize(12, 12)) << c.name;
        // The points (1, 1) and (10, 10) have the face colour and the edge points at 0 and 11 the
        // border colour, so at those corners the border is one pixel wide.
        for (const QPoint centre : {QPoint(5, 5), QPoint(6, 6), QPoint(1, 1), QPoint(10, 10)}) {
            EXPECT_EQ(image.pixelColor(centre), c.face) << c.name;
        }
        for (const QPoint edge : {QPoint(0, 0), QPoint(11, 11), QPoint(0, 6), QPoint(6, 0),
                                  QPoint(11, 6), QPoint(6, 11)}) {
            EXPECT_EQ(image.pixelColor(edge), c.border) << c.name;
        }
    }
}

int OpaquePixels(const QImage& image) {
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Counts a pixel only above alpha 128, so faint edges left by smooth drawing are ignored.
        for (int x = 0; x < image.width(); ++x) opaque += image.pixelColor(x, y).alpha() > 128;
    }
    return opaque;
}

TEST(LogoPictureTest, DrawsAtAnySize) {
    for (const QSize size : {QSize(160, 40), QSize(32, 32), QSize(20, 60)}) {
        const QImage logo = LogoPicture(size.width(), size.height()).toImage();
        EXPECT_EQ(logo.size(), size);
        // One twentieth is 320 of the 6400 pixels at 160 by 40, and 51 of 1024 at 32 by 32, where
        // the division rounds down.
        EXPECT_GT(OpaquePixels(logo), size.width() * size.height() / 20) << "something drawn";
        EXPECT_LT(OpaquePixels(logo), size.width() * size.height()) << "not a filled block";
    }
    // The wide logo carries the word beside the mark: more is drawn than the mark alone.
    EXPECT_GT(OpaquePixels(LogoPicture(160, 40).toImage()),
              OpaquePixels(LogoPicture(40, 40).toImage()));
}

TEST(ToolIconTest, HasThreeSizesAndShowsTheToolsInitial) {
    const QIcon regwright = ToolIcon("Regwright");
    const QIcon flashline = ToolIcon("Flashline");
    for (const int size : {16, 32, 48}) {
        EXPECT_TRUE(regwright.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(regwright.pixmap(size).size(), QSize(size, size));
        EXPECT_NE(regwright.pixmap(size).toImage(), flashline.pixmap(size).toImage()) << size;
    }
    EXPECT_EQ(ToolIcon("regwright").pixmap(32).toImage(), regwright.pixmap(32).toImage())
        << "the initial is a capital";
}

}  // namespace
}  // namespace tiltrix::ui
