// Files that are not whole, added through the add-theme dialog as the user adds them: each fault is
// told in Japanese the moment the theme is added, and the theme is added all the same, with what
// could be read.
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cmath>

#include "mapview/ui/mapview_fixture.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "platform/map/widget/mapcontrol.h"
#include "platform/ui/filelists.h"
#include "platform/ui/listview.h"
#include "themes/ui/subf1.h"

namespace {

using mapviewtest::MapViewTest;

class BadInputAtAdd : public MapViewTest {
protected:
    void SetUp() override {
        if (!haveOgr()) GTEST_SKIP() << "ogr2ogr is not installed";
    }
    QStringList points(int n) {
        QStringList wkts;
        for (int i = 1; i <= n; ++i) wkts << QStringLiteral("POINT (%1 %1)").arg(i);
        return wkts;
    }
    // The bytes written over the file's from `at` on.
    static void patch(const QString& file, qint64 at, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The add-theme dialog on the folder, the named entries selected, OK.
    void addThroughTheDialog(const QString& folder, const QStringList& names) {
        m1().IniFolder = folder;
        m1().IniDrive = ui::DriveListBox::driveOf(folder);
        QPointer<SUBF1> d = SUBF1::Open(*main);
        ASSERT_TRUE(d);
        auto items = d->LView->ListItems();
        for (int i = 1; i <= items.Count(); ++i)
            if (names.contains(items(i).Text())) items(i).setSelected(true);
        d->Command1->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A message with its file names taken out holds no word of Latin letters.
::testing::AssertionResult noEnglish(const QString& message) {
    QString rest = message;
    rest.remove(QRegularExpression(QStringLiteral("[^\\s（）、]*\\.(shp|dbf)")));
    const QRegularExpressionMatch word = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(rest);
    if (!word.hasMatch()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << word.captured().toStdString() << "\" in " << message.toStdString();
}

TEST_F(BadInputAtAdd, EachFaultIsToldInJapaneseAndTheThemeIsAdded) {
    addView();
    const QString folder = data_.filePath(QStringLiteral("bad"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // A shapefile without its table.
    const QString nodbf = shapefile(QStringLiteral("nodbf"), points(3), folder);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/nodbf.dbf")));
    // Ten points, the main file cut inside the sixth record (100 bytes of header, 28 a record).
    const QString cut = shapefile(QStringLiteral("cut"), points(10), folder);
    ASSERT_TRUE(QFile::resize(cut, 100 + 5 * 28 + 10));
    // Four points, and the table of a file of two.
    const QString rows = shapefile(QStringLiteral("rows"), points(4), folder);
    const QString two = shapefile(QStringLiteral("two"), points(2));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/rows.dbf")));
    ASSERT_TRUE(QFile::copy(QString(two).replace(".shp", ".dbf"), folder + QStringLiteral("/rows.dbf")));

    for (int i = 0; i < 3; ++i) dialogs().answerMsgBox(ui::vbOK);
    addThroughTheDialog(folder, {QStringLiteral("nodbf"), QStringLiteral("cut"), QStringLiteral("rows")});

    const QStringList messages = dialogs().messages();
    ASSERT_EQ(messages.size(), 3) << messages.join("\n---\n").toStdString();
    const struct {
        const QString& path;
        const char* says;
    } expected[] = {
        // The list shows the files sorted by name, and they are added in that order.
        {cut, "シェープファイル（cut.shp）の図形 10 個のうち 5 個が壊れていて読めません"},
        {nodbf, "属性テーブル（nodbf.dbf）が見つかりません。図形だけを表示します。"},
        {rows, "属性テーブル（rows.dbf）の行は 2 行で、図形の 4 個より少なくなっています。3 番目から後の図形には属性がありません。"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].says);
        EXPECT_TRUE(messages[i].startsWith(expected[i].path + QStringLiteral(" をテーマに追加しましたが、次の問題があります。")))
            << messages[i].toStdString();
        EXPECT_TRUE(messages[i].contains(QString::fromUtf8(expected[i].says))) << messages[i].toStdString();
        EXPECT_TRUE(noEnglish(messages[i]));
    }
    // The records that do not read, by reason and number.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("読めずに飛ばしたレコード 5件：索引がファイルの外を指すもの 4件（#7、#8、#9、#10）"
                                                    "／途中で切れているもの 1件（#6）")))
        << messages[0].toStdString();

    // The themes are there, last added on top, and each is drawn with what it has.
    EXPECT_EQ(nodeTexts(), (QStringList{QStringLiteral("rows"), QStringLiteral("nodbf"), QStringLiteral("cut")}));
    main->ALL_Theme();
    MAPF& w = window(1);
    ASSERT_EQ(w.Map1->Layers().Count(), 3);
    w.Map1->Refresh();
    QApplication::processEvents();
    auto layer = std::dynamic_pointer_cast<gis::MapLayer>(w.Map1->Layers().Item(2));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Name(), QStringLiteral("cut"));
    EXPECT_EQ(layer->featureCount(), 10);
    EXPECT_EQ(layer->data()->skipped().total(), 5);
}

// Faults told as what they are. A table that the engine cannot read at all (a FoxPro integer field,
// a dBASE 7 header) shows no row anywhere: the message says that only the shapes are shown, never
// that the rows read are. Records of another type than the header's are whole: the message says so,
// not that they are broken or cut short.
TEST_F(BadInputAtAdd, UnreadableTablesAndRecordsOfAnotherTypeAreToldAsTheyAre) {
    addView();
    const QString folder = data_.filePath(QStringLiteral("told"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto patchByte = [](const QString& file, qint64 at, char byte) { patch(file, at, QByteArray(1, byte)); };
    const QString integer = shapefile(QStringLiteral("integer"), points(3), folder);
    patchByte(folder + QStringLiteral("/integer.dbf"), 32 + 11, 'I');  // the first field's type
    const QString dbase7 = shapefile(QStringLiteral("dbase7"), points(3), folder);
    patchByte(folder + QStringLiteral("/dbase7.dbf"), 0, 0x04);  // the version byte
    const QString lines = shapefile(QStringLiteral("lines"), points(3), folder);
    patchByte(lines, 32, 3);  // the header says PolyLine; the records are points

    for (int i = 0; i < 3; ++i) dialogs().answerMsgBox(ui::vbOK);
    addThroughTheDialog(folder, {QStringLiteral("integer"), QStringLiteral("dbase7"), QStringLiteral("lines")});
    const QStringList messages = dialogs().messages();
    ASSERT_EQ(messages.size(), 3) << messages.join("\n---\n").toStdString();
    const struct {
        const QString& path;
        const char* says;
    } expected[] = {
        {dbase7, "属性テーブル（dbase7.dbf）を読めません。図形だけを表示します。属性の表示・検索・集計とラベル表示はできません。\n"
                 "テーブル「dbase7.dbf」の形式を認識できません：dBASE 7 のテーブルは読めません"},
        {integer, "属性テーブル（integer.dbf）を読めません。図形だけを表示します。属性の表示・検索・集計とラベル表示はできません。\n"
                  "テーブル「integer.dbf」の形式を認識できません：フィールド 1"},
        {lines, "シェープファイル（lines.shp）の図形 3 個のうち 3 個は、ファイルの見出しにある種類とは違う種類の図形のため"
                "表示できません。読めた図形だけを表示します。\n読めずに飛ばしたレコード 3件：図形の種類が違うもの 3件（#1、#2、#3）"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].says);
        EXPECT_TRUE(messages[i].startsWith(expected[i].path + QStringLiteral(" をテーマに追加しましたが、次の問題があります。")))
            << messages[i].toStdString();
        EXPECT_TRUE(messages[i].contains(QString::fromUtf8(expected[i].says))) << messages[i].toStdString();
        EXPECT_FALSE(messages[i].contains(QStringLiteral("読めた行だけ"))) << messages[i].toStdString();
        EXPECT_FALSE(messages[i].contains(QStringLiteral("壊れて"))) << messages[i].toStdString();
    }
}

// Records whose coordinates are no number or out of the map's range are whole: they are told as what
// they are, not as broken or cut short, and the theme is added with the others. A file with nothing
// in it is not added, and the message says why.
TEST_F(BadInputAtAdd, CoordinatesOutOfRangeAndEmptyFilesAreToldAsTheyAre) {
    addView();
    const QString folder = data_.filePath(QStringLiteral("coords"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A double as the file holds it: little-endian, as x86 and ARM hold it too.
    auto patchDouble = [](const QString& file, qint64 at, double value) {
        patch(file, at, QByteArray(reinterpret_cast<const char*>(&value), 8));
    };
    // The X of point record k (from 0): the file header, then 28 bytes a record, its X after 12.
    auto xOf = [](int k) { return qint64(100 + 28 * k + 12); };
    const QString far = shapefile(QStringLiteral("far"), points(4), folder);
    patchDouble(far, xOf(1), std::nan(""));
    patchDouble(far, xOf(3) + 8, -1e39);
    const QString empty = folder + QStringLiteral("/empty.shp");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    for (int i = 0; i < 2; ++i) dialogs().answerMsgBox(ui::vbOK);
    addThroughTheDialog(folder, {QStringLiteral("far"), QStringLiteral("empty")});
    const QStringList messages = dialogs().messages();
    ASSERT_EQ(messages.size(), 2) << messages.join("\n---\n").toStdString();
    EXPECT_EQ(messages[0], empty + QStringLiteral(" をテーマに追加できません\nシェープファイル ") + empty +
                               QStringLiteral(" を読めません：ファイルが空です"));
    EXPECT_EQ(messages[1],
              far + QStringLiteral(" をテーマに追加しましたが、次の問題があります。\n\nシェープファイル（far.shp）の図形 4 個の"
                                   "うち 2 個は、座標が数でないか範囲を超えているため表示できません。読めた図形だけを表示"
                                   "します。\n読めずに飛ばしたレコード 2件：座標が数でないか範囲を超えるもの 2件（#2、#4）"));
    EXPECT_EQ(nodeTexts(), QStringList{QStringLiteral("far")});
}

// A sound file adds without a word.
TEST_F(BadInputAtAdd, ASoundFileAddsSilently) {
    addView();
    const QString folder = data_.filePath(QStringLiteral("good"));
    ASSERT_TRUE(QDir().mkpath(folder));
    shapefile(QStringLiteral("good"), points(3), folder);
    addThroughTheDialog(folder, {QStringLiteral("good")});
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(nodeTexts(), QStringList{QStringLiteral("good")});
}

}  // namespace
