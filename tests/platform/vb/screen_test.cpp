#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/vb/screen.h"

namespace {

TEST(Screen, TwipsFollowTheLogicalDpi) {
    // Without an application: 96 DPI, 15 twips a pixel; the yield does nothing.
    EXPECT_EQ(vb::twipsPerPixelX(), 15.0);
    EXPECT_EQ(vb::pixelsToTwipsY(10), 150.0);
    vb::doEvents();

    int argc = 1;
    char name[] = "screen_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    EXPECT_DOUBLE_EQ(vb::twipsPerPixelX(), 1440.0 / dpi);
    EXPECT_DOUBLE_EQ(vb::twipsToPixelsX(vb::pixelsToTwipsX(37)), 37.0);

    bool ran = false;
    QTimer::singleShot(0, &app, [&] { ran = true; });
    vb::doEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
