// The drive list ("/" and the home folder) and the folder list: what they hold, moving them from
// code and by choosing an entry, the Change events, and the errors for what does not exist.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ui/filelists.h"
#include "support/app.h"
#include "support/errors.h"

namespace {

using testsupport::errorOf;
using ui::DirListBox;
using ui::DriveListBox;

TEST(DriveList, HoldsTheRootAndTheHomeFolder) {
    vtest::ensureApp();
    const QString home = QDir::cleanPath(QDir::homePath());
    DriveListBox drives;
    if (home == "/") {
        EXPECT_EQ(DriveListBox::drives(), QStringList{"/"});
    } else {
        EXPECT_EQ(DriveListBox::drives(), (QStringList{"/", home}));
        EXPECT_EQ(drives.count(), 2);
        EXPECT_EQ(DriveListBox::driveOf(home), home);
        EXPECT_EQ(DriveListBox::driveOf(home + "/maps/x"), home);
        EXPECT_EQ(DriveListBox::driveOf(home + "/"), home);
        EXPECT_EQ(DriveListBox::driveOf(home + "extra/maps"), "/");  // a sibling that starts alike
    }
    EXPECT_EQ(DriveListBox::driveOf("/"), "/");
    EXPECT_EQ(DriveListBox::driveOf("/usr/share"), "/");
}

TEST(DriveList, ChoosingADriveRaisesChangeOnceAndAnUnknownOneFails) {
    vtest::ensureApp();
    DriveListBox drives;
    QSignalSpy changes(&drives, &DriveListBox::Change);
    const QString other = drives.Drive() == "/" ? DriveListBox::drives().value(1) : QStringLiteral("/");
    if (!other.isEmpty()) {
        drives.setDrive(other);
        EXPECT_EQ(drives.Drive(), other);
        EXPECT_EQ(changes.count(), 1);
    }
    drives.setDrive(drives.Drive());  // the same drive: no change
    EXPECT_EQ(changes.count(), other.isEmpty() ? 0 : 1);
    const QString before = drives.Drive();
    EXPECT_EQ(errorOf([&] { drives.setDrive("C:"); }), ui::err::DeviceUnavailable);
    EXPECT_EQ(drives.Drive(), before);
}

class FolderList : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::ensureApp();
        ASSERT_TRUE(tmp.isValid());
        root = QDir::cleanPath(tmp.path());
        QDir d(root);
        for (const char* f : {"maps", "maps/zeta", "maps/Alpha", "maps/beta", "maps/.hidden", "other"}) d.mkpath(f);
        QFile file(root + "/maps/notes.txt");
        file.open(QIODevice::WriteOnly);
    }
    QTemporaryDir tmp;
    QString root;
};

TEST_F(FolderList, ShowsTheWayDownFromTheRootAndTheSubFolders) {
    DirListBox dir;
    dir.setPath(root + "/maps");
    EXPECT_EQ(dir.Path(), root + "/maps");
    EXPECT_EQ(dir.List(-1), root + "/maps");
    EXPECT_EQ(dir.List(-2), root);
    // Up to "/", one step at a time.
    const auto depth = static_cast<int>(root.count(u'/') + 1);
    EXPECT_EQ(dir.List(-1 - depth), "/");
    EXPECT_EQ(errorOf([&] { dir.List(-2 - depth); }), 381);
    // Sub-folders without regard to case, hidden ones and files left out.
    ASSERT_EQ(dir.ListCount(), 3);
    EXPECT_EQ(dir.List(0), root + "/maps/Alpha");
    EXPECT_EQ(dir.List(1), root + "/maps/beta");
    EXPECT_EQ(dir.List(2), root + "/maps/zeta");
    EXPECT_EQ(errorOf([&] { dir.List(3); }), 381);
    EXPECT_EQ(dir.count(), depth + 1 + 3);  // the entries the list shows
}

TEST_F(FolderList, PathsAreTidiedAndFoundWithoutRegardToCase) {
    DirListBox dir;
    QSignalSpy changes(&dir, &DirListBox::Change);
    dir.setPath(root + "/MAPS/");
    EXPECT_EQ(dir.Path(), root + "/maps");
    EXPECT_EQ(changes.count(), 1);
    dir.setPath(root + "/maps/zeta/..");
    EXPECT_EQ(changes.count(), 1);  // the same folder: no change
    dir.setPath("beta");            // relative to the list's folder
    EXPECT_EQ(dir.Path(), root + "/maps/beta");
    EXPECT_EQ(changes.count(), 2);
    for (const QString& bad : {root + "/none", root + "/maps/notes.txt", QString()}) {
        EXPECT_EQ(errorOf([&] { dir.setPath(bad); }), vb::err::PathNotFound) << bad.toStdString();
        EXPECT_EQ(dir.Path(), root + "/maps/beta");
    }
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(FolderList, ChoosingAnEntryMovesTheList) {
    DirListBox dir;
    dir.setPath(root + "/maps");
    dir.resize(300, 600);
    dir.show();
    QSignalSpy changes(&dir, &DirListBox::Change);
    auto choose = [&](const QString& path) {
        for (int i = 0; i < dir.count(); ++i) {
            QListWidgetItem* item = dir.item(i);
            if (item->toolTip() != path) continue;
            // A double click comes as a click and then a second press that is the double click.
            const QPoint at = dir.visualItemRect(item).center();
            QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, at);
            return;
        }
        ADD_FAILURE() << "no entry " << path.toStdString();
    };
    choose(root + "/maps/beta");
    EXPECT_EQ(dir.Path(), root + "/maps/beta");
    choose(root);  // up two steps at once
    EXPECT_EQ(dir.Path(), root);
    EXPECT_EQ(changes.count(), 2);
    // An entry whose folder went away since: the list stays and shows what is there now.
    dir.setPath(root + "/maps");
    QDir(root + "/maps/zeta").removeRecursively();
    choose(root + "/maps/zeta");
    EXPECT_EQ(dir.Path(), root + "/maps");
    EXPECT_EQ(dir.ListCount(), 2);
}

}  // namespace
