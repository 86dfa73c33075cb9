// The attribute window's save as: during a table edit the theme's own shapefile and index go out
// with the working table, during a shape edit the working copy's three files; an existing target is
// asked about, and a failure leaves it as it was.
#include <QFile>

#include "attr_fixture.h"

using namespace attrtest;

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(AttrTest, SaveAsOfTheTableEditWritesTheShapesWithTheWorkingTable) {
    SUBF3& w = openWindow();
    w.Tbl_Menu(0);
    ASSERT_EQ(theme->EditState, 2);
    // The working table differs from the theme's own.
    QByteArray work = tc.readFile("SPTEMP/ctry.dbf");
    work[work.size() - 2] = 'Z';
    tc.writeFile("SPTEMP/ctry.dbf", work);

    const QString chosen = tc.root() + "/copy.DBF";
    dialogs().answerFile(chosen);
    w.Tbl_Menu(3);
    const ui::ScriptedDialogs::Shown& dialog = dialogs().shown().back();
    EXPECT_EQ(dialog.state.Filter, "All files(*.*)|*.*|DBF files (*.DBF)|*.DBF");
    EXPECT_EQ(bytes(tc.root() + "/copy.shp"), bytes(shp));
    EXPECT_EQ(bytes(tc.root() + "/copy.shx"), bytes(data_.filePath("ctry.shx")));
    EXPECT_EQ(bytes(tc.root() + "/copy.dbf"), work);
    EXPECT_EQ(theme->FilePath, shp);  // the record is not touched

    // The files are there now: No keeps them.
    tc.writeFile("SPTEMP/ctry.dbf", "changed");
    dialogs().answerFile(chosen);
    dialogs().answerMsgBox(ui::vbNo);
    dialogs().answerMsgBox(ui::vbOK);
    w.Tbl_Menu(3);
    EXPECT_EQ(dialogs().messages().last(), "SHPファイルの保存は中止されました");
    EXPECT_EQ(bytes(tc.root() + "/copy.dbf"), work);
    // Yes with a working table that is gone: a message, and the files stay whole.
    ASSERT_TRUE(QFile::remove(tc.file("SPTEMP/ctry.dbf")));
    dialogs().answerFile(chosen);
    dialogs().answerMsgBox(ui::vbYes);
    dialogs().answerMsgBox(ui::vbOK);
    w.Tbl_Menu(3);
    EXPECT_EQ(dialogs().messages().last(), "ファイルの書き込みに失敗しました\nファイルまたはフォルダが見つかりません");
    EXPECT_EQ(bytes(tc.root() + "/copy.shp"), bytes(shp));
    EXPECT_EQ(bytes(tc.root() + "/copy.dbf"), work);
}

}  // namespace
