// The add-theme dialog on the offscreen platform: where it opens, the list of a folder with its
// columns and sorting, moving between folders and drives, the display styles, queuing the selected
// files in the order shown, and the drive and folder it remembers however it closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include "core/settings.h"
#include "core/ui/velmf.h"
#include "platform/ui/filelists.h"
#include "platform/ui/listview.h"
#include "support/context.h"
#include "support/themefiles_fixture.h"
#include "themes/themefiles.h"
#include "themes/ui/subf1.h"

namespace {

class AddThemeDialog : public vtest::ContextTest {
protected:
    ~AddThemeDialog() override {
        if (dlg) delete dlg.data();
    }
    SUBF1& open() {
        dlg = new SUBF1(ctx());
        dlg->show();
        return *dlg;
    }
    // Opens on the folder of theme files, as a later run would after the folder was chosen.
    SUBF1& openOnThemes() {
        ctx().m1.IniFolder = files().path();
        ctx().m1.IniDrive = ui::DriveListBox::driveOf(files().path());
        return open();
    }
    bool closed() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dlg.isNull();
    }
    QStringList names() const {
        QStringList out;
        auto items = dlg->LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i) out << items(i).Text();
        return out;
    }
    QStringList column(int k) const {
        QStringList out;
        auto items = dlg->LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i) out << items(i).SubItems(k);
        return out;
    }
    ui::ListItem item(const QString& name) const {
        auto items = dlg->LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i)
            if (items(i).Text() == name) return items(i);
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }
    QStringList queued() {
        QStringList out;
        const auto& q = ctx().m1.ThemeAddQueue;
        for (int i = 0; i < q.Count; ++i) out << q.Paths(i);
        return out;
    }
    // A click on column heading `heading` (from 1) of the list in report style.
    void clickHeading(int heading) {
        QHeaderView* h = dlg->LView->reportView()->header();
        const QPointF at(h->sectionViewportPosition(heading - 1) + h->sectionSize(heading - 1) / 2.0, h->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
    }
    void doubleClickList() {
        QWidget* vp = dlg->LView->currentView()->viewport();
        const QPointF at(vp->width() - 5, vp->height() - 5);  // below the items
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(vp, &dbl);
    }

    static const themetest::ThemeFolder& files() { return themetest::ThemeFolder::shared(); }
    QPointer<SUBF1> dlg;
};

// Name order without regard to case.
const QStringList SortedNames = {"a.b", "broken", "IMG", "lns",   "mpts", "only2", "photo",
                                 "pols", "pts", "ptz", "ROADS", "scan", "twin", "道路"};

TEST_F(AddThemeDialog, FirstUseOpensInTheProgramFolder) {
    ctx().m1.ThemeAddQueue.Count = 4;
    SUBF1& d = open();
    EXPECT_EQ(d.windowTitle(), "Velms Lt Ver1.00 ");
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Count, 0);
    EXPECT_EQ(d.Dir1->Path(), QDir::cleanPath(tc.path()));
    EXPECT_EQ(d.Drive1->Drive(), ui::DriveListBox::driveOf(tc.path()));
    EXPECT_EQ(d.Label2->text(), d.Dir1->Path());
    EXPECT_EQ(d.Label2->toolTip(), d.Dir1->Path());
    EXPECT_EQ(d.Label1->text(), "　テーマ");
    EXPECT_EQ(d.Command1->text(), "OK");
    EXPECT_EQ(d.Command2->text(), "閉じる");
    // The program folder holds the four template shapefiles.
    EXPECT_EQ(names(), (QStringList{"TEMPLIN", "TEMPPNT", "TEMPPOL", "TEMPPOL2"}));
    EXPECT_EQ(column(1), (QStringList{"線(ﾗｲﾝ)", "点(ﾎﾟｲﾝﾄ)", "多角形(ﾎﾟﾘｺﾞﾝ)", "多角形(ﾎﾟﾘｺﾞﾝ)"}));
}

TEST_F(AddThemeDialog, ListsTheFolderSortedByNameWithItsColumns) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    SUBF1& d = openOnThemes();
    auto headers = d.LView->ColumnHeaders();
    ASSERT_EQ(headers.Count(), 4);
    EXPECT_EQ(headers.Text(1), "名　前");
    EXPECT_EQ(headers.Text(2), "種　類");
    EXPECT_EQ(headers.Text(3), "サイズ");
    EXPECT_EQ(headers.Text(4), "TYPE");
    EXPECT_DOUBLE_EQ(headers.Width(1) / headers.Width(4), 23.0 / 5.0);
    EXPECT_EQ(names(), SortedNames);
    const ui::ListItem lns = item("lns");
    EXPECT_EQ(lns.SubItems(1), "線(ﾗｲﾝ)");
    EXPECT_EQ(lns.SubItems(2), themes::sizeText(QFileInfo(files().file("lns.shp")).size()));
    EXPECT_EQ(lns.SubItems(3), "shp");
    EXPECT_EQ(lns.Icon(), "LI");
    EXPECT_EQ(lns.SmallIcon(), "LI");
    EXPECT_EQ(item("only2").SubItems(3), "tiff");
    EXPECT_EQ(item("IMG").SubItems(3), "tif");
    EXPECT_EQ(item("scan").Icon(), "IM");
    EXPECT_TRUE(d.LView->Sorted());
    EXPECT_EQ(d.LView->SortKey(), 0);
}

TEST_F(AddThemeDialog, HeadingClicksSortByTheColumnsText) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    SUBF1& d = openOnThemes();
    d.AddTheme_ViewStyle(4);
    // The name heading first flips the order at once.
    clickHeading(1);
    QStringList reversed(SortedNames.rbegin(), SortedNames.rend());
    EXPECT_EQ(names(), reversed);
    EXPECT_EQ(d.LastSortKey, 0);
    // The size column sorts as text: "12KB" before "5KB".
    clickHeading(3);
    EXPECT_EQ(d.LastSortKey, 2);
    EXPECT_EQ(d.LView->SortOrder(), ui::lvwDescending);  // another column keeps the order
    QStringList sizes = column(2);
    for (int i = 1; i < sizes.size(); ++i) EXPECT_GE(sizes[i - 1].compare(sizes[i], Qt::CaseInsensitive), 0) << i;
    clickHeading(3);
    EXPECT_EQ(d.LView->SortOrder(), ui::lvwAscending);
    sizes = column(2);
    for (int i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i - 1].compare(sizes[i], Qt::CaseInsensitive), 0) << i;
    // The kind column ascending puts the lines without a kind first.
    clickHeading(2);
    EXPECT_EQ(column(1).first(), "");
}

TEST_F(AddThemeDialog, FolderListAndDriveListMoveTheList) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    SUBF1& d = openOnThemes();
    // Into a sub-folder: the list, the heading label and its tooltip follow.
    ASSERT_EQ(d.Dir1->ListCount(), 2);  // dir.shp and sub
    EXPECT_EQ(d.Dir1->List(1), files().file("sub"));
    d.Dir1->setPath(d.Dir1->List(1));
    EXPECT_EQ(names(), QStringList{"wells"});
    EXPECT_EQ(d.Label2->text(), files().file("sub"));
    EXPECT_EQ(d.Label2->toolTip(), files().file("sub"));
    // Up again.
    d.Dir1->setPath(d.Dir1->List(-2));
    EXPECT_EQ(names(), SortedNames);
    // The drives: "/" and the home folder; choosing one moves the folder list there.
    const QString home = QDir::cleanPath(QDir::homePath());
    ASSERT_EQ(ui::DriveListBox::drives(), home == "/" ? QStringList{"/"} : (QStringList{"/", home}));
    if (home != "/") {
        d.Drive1->setDrive(home);
        EXPECT_EQ(d.Dir1->Path(), home);
        d.Drive1->setDrive("/");
        EXPECT_EQ(d.Dir1->Path(), "/");
        EXPECT_EQ(d.Label2->text(), "/");
    }
    d.AddTheme_Close();
    EXPECT_EQ(ctx().m1.IniDrive, d.Drive1->Drive());
    EXPECT_EQ(ctx().m1.IniFolder, d.Dir1->Path());
}

TEST_F(AddThemeDialog, ToolbarButtonsSetTheDisplayStyle) {
    SUBF1& d = open();
    for (int button : {1, 2, 3, 4}) {
        d.Toolbar1Buttons.value(button)->trigger();
        EXPECT_EQ(d.LView->View(), button - 1);
    }
    d.AddTheme_ViewStyle(5);  // no such button
    EXPECT_EQ(d.LView->View(), ui::lvwReport);
    d.AddTheme_ViewStyle(2);
    EXPECT_EQ(names().size(), 4);  // the items stay
    EXPECT_EQ(d.LView->currentView(), static_cast<QAbstractItemView*>(d.LView->iconView()));
}

TEST_F(AddThemeDialog, OkQueuesTheSelectedFilesInTheOrderShown) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    SUBF1& d = openOnThemes();
    ctx().m1.IniFolder.clear();
    for (const char* name : {"scan", "道路", "a.b", "pts", "only2"}) item(QString::fromUtf8(name)).setSelected(true);
    d.Command1->click();
    EXPECT_EQ(queued(), (QStringList{files().file("a.b.tif"), files().file("only2.tiff"), files().file("pts.shp"),
                                     files().file("scan.bmp"), files().file("道路.shp")}));
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Mode, 1);
    EXPECT_EQ(ctx().m1.IniFolder, files().path());
    EXPECT_TRUE(closed());
}

TEST_F(AddThemeDialog, ADoubleClickQueuesAsOkDoesInTheOrderShown) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    SUBF1& d = openOnThemes();
    d.AddTheme_ViewStyle(4);
    clickHeading(1);  // descending
    for (const char* name : {"IMG", "ROADS", "lns"}) item(QString::fromUtf8(name)).setSelected(true);
    doubleClickList();
    EXPECT_EQ(queued(), (QStringList{files().file("ROADS.SHP"), files().file("lns.shp"), files().file("IMG.TIF")}));
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Mode, 1);
    EXPECT_TRUE(closed());
}

TEST_F(AddThemeDialog, OkWithNothingSelectedQueuesNothing) {
    SUBF1& d = open();
    ctx().m1.ThemeAddQueue.Mode = 0;
    d.AddTheme_OK();
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Count, 0);
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Mode, 1);
    EXPECT_TRUE(closed());
}

TEST_F(AddThemeDialog, CloseQueuesNothingAndTheNextOpeningStartsInTheFolder) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    SUBF1& d = open();
    d.Dir1->setPath(files().path());
    item("pts").setSelected(true);
    ctx().m1.ThemeAddQueue.Mode = 0;
    d.Command2->click();
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Count, 0);
    EXPECT_EQ(ctx().m1.ThemeAddQueue.Mode, 0);
    EXPECT_EQ(ctx().m1.IniFolder, files().path());
    EXPECT_TRUE(closed());

    // The close box records the drive and the folder too.
    SUBF1& again = open();
    EXPECT_EQ(again.Dir1->Path(), files().path());
    EXPECT_EQ(names(), SortedNames);
    again.Dir1->setPath(files().file("dir.shp"));
    ctx().m1.IniDrive.clear();
    again.close();
    EXPECT_EQ(ctx().m1.IniDrive, ui::DriveListBox::driveOf(tc.path()));
    EXPECT_EQ(ctx().m1.IniFolder, files().file("dir.shp"));
}

TEST_F(AddThemeDialog, AFolderThatIsGoneOpensQuietlyWithAnEmptyList) {
    ctx().m1.IniDrive = "/";
    ctx().m1.IniFolder = tc.file("gone");
    SUBF1& d = open();  // an unscripted message would fail the test
    EXPECT_EQ(d.LView->ListItems().Count(), 0);
    EXPECT_NE(d.Dir1->Path(), ctx().m1.IniFolder);
}

// The program's end writes the settings first and unloads a dialog still open afterwards: the
// settings keep the folder its last close recorded, not the one it was moved to since.
TEST_F(AddThemeDialog, TheMainWindowOpensOneAndUnloadsItAfterTheSettings) {
    if (!themetest::haveGdal()) GTEST_SKIP() << "ogr2ogr/gdal_translate not installed";
    VELMF main(ctx());
    QPointer<SUBF1> first = SUBF1::Open(main);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(SUBF1::Open(main), first.data());  // one at a time
    first->Dir1->setPath(files().path());
    first->Command2->click();  // "閉じる" records the folder
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ctx().m1.IniFolder, files().path());

    QPointer<SUBF1> second = SUBF1::Open(main);
    EXPECT_EQ(second->Dir1->Path(), files().path());
    second->Dir1->setPath(tc.path());
    main.Main_Unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(ctx().m1.IniFolder, QDir::cleanPath(tc.path()));  // the unload still records it
    ctx().m1.IniFolder.clear();
    core::Read_Settings(ctx());
    EXPECT_EQ(ctx().m1.IniFolder, files().path());
}

}  // namespace
