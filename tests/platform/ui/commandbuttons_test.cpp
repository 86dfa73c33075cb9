/*
 * Tests the command button control array built on a window, with element 0 as the placed design
 * element. Load copies element 0's position, size and back colour into a new hidden, raised
 * element, and Load and Unload report bad indexes through specific error numbers. Value sets the
 * look: 0 is drawn pressed (checked) and 1 raised. Clicks only raise the array's Click signal with
 * the index and never change Value. The tests also check that a click handler may unload its own
 * element and that the array outlives its container.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "platform/ui/commandbuttons.h"
#include "platform/vb/error.h"
#include "support/app.h"
#include "support/errors.h"

namespace {

using testsupport::errorOf;

using ui::CommandButton;
using ui::CommandButtonArray;

// Each test gets a fresh 800×100 window and an array parented to it, so element indexes and counts
// start from element 0 alone.
class CommandButtonArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::ensureApp();
        window = std::make_unique<QWidget>();
        window->resize(800, 100);
        // Move takes left, top, width and height, so element 0 sits at left 0 and top 400 with a
        // 396 square size. Value 0 leaves it pressed, which the Value test relies on.
        row = std::make_unique<CommandButtonArray>(window.get());
        // The design element, as the window lays it out.
        (*row)(0).Move(0, 400, 396, 396);
        (*row)(0).setBackColor(QColor(0xC0, 0xFF, 0xFF));
        (*row)(0).setTag(QStringLiteral("1"));
        (*row)(0).setValue(0);
    }
    std::unique_ptr<QWidget> window;
    std::unique_ptr<CommandButtonArray> row;
};

TEST_F(CommandButtonArrayTest, LoadTakesTheLookOfTheFirstElementAndStartsHidden) {
    CommandButton& b = row->Load(1);
    EXPECT_EQ(b.Index(), 1);
    EXPECT_EQ(b.Top(), 400);
    EXPECT_EQ(b.Width(), 396);
    EXPECT_EQ(b.Height(), 396);
    EXPECT_EQ(b.BackColor(), QColor(0xC0, 0xFF, 0xFF));
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.Value(), 1);       // raised, whatever element 0 shows
    EXPECT_EQ(b.Tag(), QString());  // the tag and tooltip are the element's own
    EXPECT_EQ(row->Count(), 2);
    EXPECT_EQ(row->UBound(), 1);

    b.setLeft(400);
    b.setPicture(QPixmap(16, 16));
    b.setToolTipText(QStringLiteral("テーマを削除"));
    b.setVisible(true);
    EXPECT_EQ(b.Left(), 400);
    EXPECT_FALSE(b.Picture().isNull());
    EXPECT_EQ(b.toolTip(), QStringLiteral("テーマを削除"));
    EXPECT_TRUE(b.Visible());
    // Twips become pixels on the screen's DPI; the widget sits where Left/Top say.
    window->show();
    EXPECT_TRUE(b.isVisible());
    // Element 1's Left of 400 against element 0's 0 must land further right once converted, and
    // the equal Top of 400 must give the same y.
    EXPECT_GT(b.geometry().x(), (*row)(0).geometry().x());
    EXPECT_EQ(b.geometry().y(), (*row)(0).geometry().y());
}

TEST_F(CommandButtonArrayTest, LoadAndUnloadErrors) {
    // Index 0 counts as loaded from the start, so loading it fails just as reloading 1 does.
    EXPECT_EQ(errorOf([&] { row->Load(0); }), vb::err::ObjectAlreadyLoaded);
    row->Load(1);
    EXPECT_EQ(errorOf([&] { row->Load(1); }), vb::err::ObjectAlreadyLoaded);
    EXPECT_EQ(errorOf([&] { row->Unload(2); }), vb::err::ControlArrayElementMissing);
    EXPECT_EQ(errorOf([&] { (*row)(2).setValue(0); }), vb::err::ControlArrayElementMissing);
    EXPECT_EQ(errorOf([&] { row->Unload(0); }), vb::err::CannotUnloadDesignControl);
    EXPECT_EQ(errorOf([&] { row->Load(-1); }), vb::err::SubscriptOutOfRange);
    row->Unload(1);
    EXPECT_FALSE(row->exists(1));
    EXPECT_EQ(row->element(1), nullptr);
    EXPECT_EQ(errorOf([&] { row->Unload(1); }), vb::err::ControlArrayElementMissing);
    // Removing the created elements the way the toolbar does: until the first missing one.
    for (int i = 1; i <= 5; ++i) row->Load(i);
    int removed = 0;
    // Unloading stops at the first error: with 1 to 5 loaded, Unload(6) fails, so removed is 5 and
    // Count falls back to 1.
    for (int i = 1; i <= 100; ++i) {
        if (errorOf([&] { row->Unload(i); }) != 0) break;
        ++removed;
    }
    EXPECT_EQ(removed, 5);
    EXPECT_EQ(row->Count(), 1);
    EXPECT_EQ(errorOf([&] { row->Load(3); }), 0);  // an index can be loaded again
}

TEST_F(CommandButtonArrayTest, ValueIsTheLatchedLookAndAClickLeavesIt) {
    row->Load(1).setVisible(true);
    row->Load(2).setVisible(true);
    window->show();
    QSignalSpy clicks(row.get(), &CommandButtonArray::Click);

    EXPECT_EQ((*row)(0).Value(), 0);
    EXPECT_TRUE((*row)(0).isChecked());  // drawn pressed
    EXPECT_FALSE((*row)(2).isChecked());

    QTest::mouseClick(&(*row)(2), Qt::LeftButton);
    QTest::mouseClick(&(*row)(0), Qt::LeftButton);
    // The spy keeps clicks in order with the index as the first argument: 2 first, then 0.
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 2);
    EXPECT_EQ(clicks[1][0].toInt(), 0);
    // The handler decides the look; a click by itself changes nothing.
    EXPECT_EQ((*row)(2).Value(), 1);
    EXPECT_FALSE((*row)(2).isChecked());
    EXPECT_EQ((*row)(0).Value(), 0);
    EXPECT_TRUE((*row)(0).isChecked());

    (*row)(2).setValue(0);
    (*row)(0).setValue(1);
    EXPECT_TRUE((*row)(2).isChecked());
    EXPECT_FALSE((*row)(0).isChecked());
    EXPECT_EQ(clicks.size(), 2);  // setting the look raises no click
}

TEST_F(CommandButtonArrayTest, AHandlerMayUnloadTheClickedElement) {
    row->Load(1).setVisible(true);
    window->show();
    // The handler unloads element 1 while its own click is still being delivered.
    QObject::connect(row.get(), &CommandButtonArray::Click, [this](int index) {
        if (index == 1) row->Unload(1);
    });
    QTest::mouseClick(&(*row)(1), Qt::LeftButton);
    EXPECT_FALSE(row->exists(1));
    // Delivers any pending deferred deletions now, while the array and window still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No fixture here: the array lives on the stack and outlives the window it was built on.
TEST(CommandButtonArrayLifetime, SurvivesItsContainerGoingFirst) {
    vtest::ensureApp();
    auto window = std::make_unique<QWidget>();
    CommandButtonArray row(window.get());
    row.Load(1);
    window.reset();  // the buttons go with their container
    // Once the container is gone, element 1 no longer counts as loaded.
    EXPECT_FALSE(row.exists(1));
}

}  // namespace
