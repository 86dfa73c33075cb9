/*
 * Checks that twip conversions follow the primary screen's logical DPI and that doEvents runs
 * queued events.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/vb/screen.h"
#include "support/app.h"

namespace {

TEST(Screen, TwipsFollowTheLogicalDpi) {
    // The test program's application (there is only ever one).
    auto* app = qobject_cast<QGuiApplication*>(&vtest::ensureApp());
    ASSERT_NE(app, nullptr);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // A twip is 1/1440 inch, so at 96 logical dpi each pixel is 15 twips.
    EXPECT_DOUBLE_EQ(vb::twipsPerPixelX(), 1440.0 / dpi);
    EXPECT_DOUBLE_EQ(vb::twipsToPixelsX(vb::pixelsToTwipsX(37)), 37.0);

    bool ran = false;
    QTimer::singleShot(0, app, [&] { ran = true; });
    vb::doEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
