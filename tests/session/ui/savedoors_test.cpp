// Every file the user names to be written, in a save dialog or as the printer dialog's PDF file, is
// refused in SPTEMP, which the program empties at exit, however the name reaches it: named there,
// through a symbolic link to the folder or to a file in it, through "..", in other letter case. Each
// door says why, as the project save does, and writes nothing. The question before a save writes
// over a file names that file as the disk spells it.
#include <QDir>
#include <QLineEdit>

#include "mapview/ui/mapview_fixture.h"
#include "shpwrite/fixture.h"
#include "shpwrite/ogrcheck.h"
#include "support/app.h"

namespace {

using mapviewtest::MapViewTest;

// A drawing of one LINE (layer "R"), and one of one TEXT label; lines end in CR LF, so the drawing is
// read as it is.
const QByteArray kLine = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
                         "  0\r\nLINE\r\n  8\r\nR\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 11\r\n3.0\r\n 21\r\n4.0\r\n"
                         "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
const QByteArray kLabel = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
                          "  0\r\nTEXT\r\n  8\r\n0\r\n 10\r\n1.5\r\n 20\r\n7.0\r\n 40\r\n1.0\r\n  1\r\nA\r\n"
                          "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

class SaveDoors : public MapViewTest {
protected:
    void SetUp() override {
        if (!shpwtest::haveOgr()) GTEST_SKIP() << "ogrinfo/ogr2ogr not installed";
        w = &addView();
        const QString pts = shapefile(QStringLiteral("pts"), {"POINT (10 10)", "POINT (20 20)"});
        showTheme(w->ViewNo, 0, QStringLiteral("pts"), pts, 0);
    }
    // A file in the program folder, written; its path.
    QString write(const QString& name, const QByteArray& bytes) {
        tc.writeFile(name, bytes);
        return tc.file(name);
    }
    // SPTEMP's entries (hidden ones too) with their bytes.
    QMap<QString, QByteArray> workFolder() const {
        QMap<QString, QByteArray> out;
        const QDir dir(tc.file(QStringLiteral("SPTEMP")));
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            out.insert(name, mapviewtest::bytes(dir.filePath(name)));
        return out;
    }
    static QString refusal(const QString& path) {
        return QStringLiteral("%1 には保存できません。\nSPTEMP フォルダはプログラムの作業用フォルダで、"
                              "中のファイルはプログラムの終了時にすべて削除されます。別のフォルダを指定してください。")
            .arg(path);
    }

    MAPF* w = nullptr;
};

TEST_F(SaveDoors, EveryFileChosenInTheWorkingFolderIsRefusedAndNothingIsWritten) {
    const QString linkedFolder = tc.root() + QStringLiteral("/work"), linkedSub = tc.root() + QStringLiteral("/deep");
    ASSERT_TRUE(QFile::link(tc.file(QStringLiteral("SPTEMP")), linkedFolder));
    // A link to a folder in SPTEMP: ".." after it leads into SPTEMP, as the system takes it.
    ASSERT_TRUE(QDir().mkpath(tc.file(QStringLiteral("SPTEMP/sub"))));
    ASSERT_TRUE(QFile::link(tc.file(QStringLiteral("SPTEMP/sub")), linkedSub));
    const QString lines = write(QStringLiteral("lines.dxf"), kLine), labels = write(QStringLiteral("labels.dxf"), kLabel);

    struct Door {
        const char* name;
        const char* ext;  // of the file the door writes
        std::function<void(const QString&)> open;  // the door opened and its dialog answered so
        std::function<void()> check;               // what the refusal leaves of the door's own state
    };
    const std::vector<Door> doors{
        {"selection save-as", ".shp",
         [&](const QString& p) {
             dialogs().answerFile(p);
             w->CRT_SHP();
         },
         [] {}},
        {"break file", ".GIN",
         [&](const QString& p) {
             dialogs().answerFile(p);
             main->Gin_Write();
         },
         [&] { EXPECT_EQ(main->GRDPATH->text(), ""); }},
        {"project", ".VPJ",
         [&](const QString& p) {
             dialogs().answerFile(p);
             main->WRT_Proj();
         },
         [&] {
             EXPECT_EQ(m1().ReadErr, 1);
             EXPECT_TRUE(m1().ProjPath.isEmpty());
         }},
        {"sketch save-as", ".shp",
         [&](const QString& p) {
             shpwtest::setBuffer(m1(), {{1, 2}, {3, 4}});
             m1().SaveFailed = 0;
             dialogs().answerFile(p);
             w->SHP_WRT_Point();
         },
         [&] {
             EXPECT_EQ(m1().SaveFailed, 1);
             EXPECT_EQ(m1().ThemeCount(1), 1);
         }},
        {"drawing's lines", ".shp",
         [&](const QString& p) {
             dialogs().answerFile(lines);
             dialogs().answerFile(p);
             main->DXFSHAPE();
         },
         [] {}},
        {"drawing's labels", ".shp",
         [&](const QString& p) {
             dialogs().answerFile(labels);
             dialogs().answerFile(p);
             main->DXFSHAPE();
         },
         [] {}},
        {"print to a PDF file", ".pdf",
         [&](const QString& p) {
             ui::ScriptedDialogs::CommonAnswer printer;
             printer.FileName = p;
             dialogs().answerCommon(printer);
             main->Mnu_File(6);
         },
         [&] { EXPECT_TRUE(main->CmDlog1.PrintFile.isEmpty()); }},
    };
    for (const Door& door : doors) {
        const QString ext = QLatin1String(door.ext);
        // A file in SPTEMP and a link to it from outside.
        const QString kept = tc.file(QStringLiteral("SPTEMP/kept") + ext), linkedFile = tc.root() + QStringLiteral("/kept") + ext;
        tc.writeFile(QStringLiteral("SPTEMP/kept") + ext, "kept");
        ASSERT_TRUE(QFileInfo(linkedFile).isSymLink() || QFile::link(kept, linkedFile));
        for (const QString& path : {tc.file(QStringLiteral("SPTEMP/saved") + ext), linkedFolder + QStringLiteral("/saved") + ext,
                                    tc.file(QStringLiteral("temp/../SPTEMP/saved") + ext), linkedSub + QStringLiteral("/../saved") + ext,
                                    tc.file(QStringLiteral("sptemp/saved") + ext), linkedFile}) {
            SCOPED_TRACE(std::string(door.name) + " " + path.toStdString());
            const QMap<QString, QByteArray> before = workFolder();
            dialogs().clear();
            dialogs().answerMsgBox(ui::vbOK);
            door.open(path);
            vtest::procedureOver();
            EXPECT_EQ(dialogs().messages(), QStringList{refusal(path)});
            EXPECT_TRUE(dialogs().allAnswered()) << dialogs().pending().toStdString();
            EXPECT_EQ(workFolder(), before);
            door.check();
        }
    }
}

// 名前を付けて保存 to "Roads.shp" where "ROADS.shp" is there writes over ROADS.*: the question names
// ROADS.shp. So do the break file's and the project's questions, each of its own file; No writes
// nothing.
TEST_F(SaveDoors, TheOverwriteQuestionNamesTheFileAsTheDiskSpellsIt) {
    const QString folder = tc.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    shapefile(QStringLiteral("ROADS"), {"POINT (1 1)"}, folder);
    write(QStringLiteral("out/BREAKS.GIN"), "\"1\"\r\n");
    write(QStringLiteral("out/PLAN.VPJ"), "plan");
    struct Door {
        const char* name;
        QString chosen, onDisk, question, stopped;
        std::function<void()> open;
    };
    const std::vector<Door> doors{
        {"selection save-as", folder + QStringLiteral("/Roads.shp"), folder + QStringLiteral("/ROADS.shp"),
         QStringLiteral("指定のSHPファイルが既に存在します、上書きしますか？"), QStringLiteral("SHPファイルの保存は中止されました"),
         [&] { w->CRT_SHP(); }},
        {"break file", folder + QStringLiteral("/Breaks.gin"), folder + QStringLiteral("/BREAKS.GIN"),
         QStringLiteral("指定の設定ファイルが既に存在します、上書きしますか？"),
         QStringLiteral("グラデーション設定ファイルの保存は中止されました"), [&] { main->Gin_Write(); }},
        {"project", folder + QStringLiteral("/plan.vpj"), folder + QStringLiteral("/PLAN.VPJ"),
         QStringLiteral("指定のVPJファイルが既に存在します、上書きしますか？"), QStringLiteral("VPJファイルの保存は中止されました"),
         [&] { main->WRT_Proj(); }},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        const QByteArray before = mapviewtest::bytes(door.onDisk);
        dialogs().clear();
        dialogs().answerFile(door.chosen);
        dialogs().answerMsgBox(ui::vbNo);
        dialogs().answerMsgBox(ui::vbOK);
        door.open();
        vtest::procedureOver();
        EXPECT_EQ(dialogs().messages(), (QStringList{door.question + u'\n' + door.onDisk, door.stopped}));
        EXPECT_EQ(mapviewtest::bytes(door.onDisk), before);
        EXPECT_FALSE(QDir(folder).entryList(QDir::Files).contains(QFileInfo(door.chosen).fileName()));
    }
}

}  // namespace
