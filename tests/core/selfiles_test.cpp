// The names the program keeps for itself: a selection layer's files go as one set, only as the
// program made them and never as a theme's own file, a new selection-layer name is taken by nothing
// already there, a scratch name moves off every file the program did not make, and a theme name is
// numbered off the program's layer names.
#include <gtest/gtest.h>

#include "core/madefiles.h"
#include "core/selfiles.h"
#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"

namespace {

const QString Folder = QStringLiteral("/prog");

class SelFiles : public ::testing::Test {
protected:
    SelFiles() { memory.addFolder(Folder); }
    // Files put there by another program (or the user).
    void put(const QStringList& names) {
        for (const QString& name : names) memory.put(Folder + u'/' + name, "x");
    }
    // Files the program wrote, through its own Io.
    void write(const QStringList& names) {
        for (const QString& name : names) {
            auto f = made.open(Folder + u'/' + name, "wb");
            ASSERT_TRUE(f && f->write("x", 1) == 1 && f->close()) << name.toStdString();
        }
    }
    QStringList left() {
        QStringList names;
        for (const QString& path : memory.paths()) names << path.mid(Folder.size() + 1);
        return names;
    }
    ThemeRecord& theme(int slot, const QString& name) {
        ThemeRecord& t = m1.ThemeTable(slot, 1);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = QStringLiteral("/data/") + name + QStringLiteral(".shp");
        return t;
    }

    vb::MemoryIo memory;
    VELMM1 m1;
    core::MadeIo made{m1, Folder, memory};
    vb::CountingIo io{made};
};

// Every file of the set that the program made goes, found in any case, with one reading of the
// folder and no lookup of a name; the generate text, files of other names and a set the program did
// not make stay.
TEST_F(SelFiles, TheSetGoesWholeWithOneReadingOfTheFolder) {
    core::NoteSelLayer(m1, io, Folder, QStringLiteral("TMPS3"));
    write({"TMPS3.shp", "TMPS3.SHX", "tmps3.dbf", "TMPS3.cpg", "TMPS3.dbt", "TMPS3.gen"});
    put({"TMPS3.prj", "TMPS31.dbf", "TMPS3x.cpg", "TMPS4.shp", "TMPS4.dbf"});
    EXPECT_EQ(core::SelLayerFiles(QStringLiteral("TMPS3")),
              (QStringList{"TMPS3.shp", "TMPS3.shx", "TMPS3.dbf", "TMPS3.dbt", "TMPS3.cpg"}));
    io.lists = io.resolves = 0;
    core::DeleteSelLayerFiles(m1, io, Folder, QStringLiteral("TMPS3"));
    core::DeleteSelLayerFiles(m1, io, Folder, QStringLiteral("TMPS4"));
    EXPECT_EQ(left(), (QStringList{"SPTEMP/MADE.LST", "TMPS3.gen", "TMPS3.prj", "TMPS31.dbf", "TMPS3x.cpg", "TMPS4.dbf",
                                   "TMPS4.shp"}));
    EXPECT_EQ(io.lists, 2);
    EXPECT_EQ(io.resolves, 0);
}

// Nothing of a theme's own file goes, whatever selection layer names it, nor anything for a name that
// is not a plain file name.
TEST_F(SelFiles, NoFileOfAThemeGoes) {
    core::NoteSelLayer(m1, io, Folder, QStringLiteral("TMPS1"));
    write({"TMPS1.shp", "TMPS1.shx", "TMPS1.dbf", "TMPS1.cpg"});
    ThemeRecord& own = theme(0, QStringLiteral("pts"));
    own.FilePath = Folder + QStringLiteral("/tmps1.SHP");
    core::DeleteSelLayerFiles(m1, io, Folder, QStringLiteral("TMPS1"));
    EXPECT_EQ(left().size(), 5);
    // Under edit, its own file is OrgPath.
    own.OrgPath = own.FilePath;
    own.FilePath = Folder + QStringLiteral("/SPTEMP/pts.shp");
    own.EditState = 1;
    core::DeleteSelLayerFiles(m1, io, Folder, QStringLiteral("TMPS1"));
    EXPECT_EQ(left().size(), 5);
    for (const char* name : {"", ".", "..", "../prog/TMPS1", "sub/TMPS1"})
        core::DeleteSelLayerFiles(m1, io, Folder, QString::fromLatin1(name));
    EXPECT_EQ(left().size(), 5);
    EXPECT_EQ(core::ThemeFilesIn(m1, io, Folder), QStringList{"tmps1"});
    EXPECT_EQ(core::ThemeFilesIn(m1, io, Folder + u'/'), QStringList{"tmps1"});
}

// A new name passes over every number that a theme holds as its selection layer, bears as its name or
// working name, or has its own file under, and every number under which a file lies in the program
// folder, the program's own included; the folder is read once. A name kept from before clashes with
// a file there only when the program did not make it.
TEST_F(SelFiles, ANewSelectionLayerNameIsTakenByNothing) {
    m1.TmpsNo = 0;
    theme(0, QStringLiteral("a")).SelLayer = QStringLiteral("tmps1");
    theme(1, QStringLiteral("TMPS2"));
    theme(2, QStringLiteral("b")).WorkName = QStringLiteral("Tmps3");
    theme(3, QStringLiteral("c")).FilePath = Folder + QStringLiteral("/TMPS4.shp");  // not there yet
    core::NoteMade(m1, io, Folder, {QStringLiteral("TMPS5.dbf")});
    write({"TMPS5.dbf"});
    put({"tmps6.DBF"});
    io.lists = 0;
    EXPECT_EQ(core::NewSelLayer(m1, io, Folder), "TMPS7");
    EXPECT_EQ(m1.TmpsNo, 7);
    EXPECT_EQ(io.lists, 1);
    EXPECT_EQ(core::NewSelLayer(m1, io, Folder), "TMPS8");

    for (const char* name : {"tmps2", "TMPS3", "tmps4", "TMPS6"})
        EXPECT_TRUE(core::SelLayerClash(m1, io, Folder, QString::fromLatin1(name))) << name;
    EXPECT_FALSE(core::SelLayerClash(m1, io, Folder, QStringLiteral("TMPS5")));

    m1.TmpsNo = INT32_MAX - 1;
    put({QStringLiteral("TMPS%1.shp").arg(INT32_MAX)});
    try {
        core::NewSelLayer(m1, io, Folder);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
    }
}

// A theme listed gets a working copy of its own name, or numbered off every name the program writes
// into SPTEMP, off every other listed theme's working copy, off every file a theme reads there and
// off every file there that the program did not make; a theme under edit keeps its name. Its own
// files are the run's from then on, also once it is gone.
TEST_F(SelFiles, AListedThemesWorkingCopyIsNoOtherFile) {
    const QString work = Folder + QStringLiteral("/SPTEMP/");
    auto listed = [&](int v, int slot, const QString& workName, const QString& file) {
        ThemeRecord& t = m1.ThemeTable(slot, v);
        t.ThemeName = workName + QStringLiteral("_theme");
        t.WorkName = workName;
        t.FilePath = file;
        core::ThemeListed(m1, io, Folder, static_cast<int16_t>(v), slot);
        return core::WorkCopyName(t);
    };
    EXPECT_EQ(listed(1, 0, QStringLiteral("roads"), QStringLiteral("/a/roads.shp")), "roads");
    EXPECT_EQ(listed(2, 0, QStringLiteral("ROADS"), QStringLiteral("/b/ROADS.shp")), "ROADS_2");
    EXPECT_EQ(listed(2, 1, QStringLiteral("roads"), QStringLiteral("/c/roads.shp")), "roads_3");
    for (const char* name : {"PPTEMP", "ltemp", "DRAWLIN", "MEJIRUSI", "0MARK", "THREED"})
        EXPECT_EQ(listed(3, 0, QString::fromLatin1(name), QStringLiteral("/d/x.shp")), QString::fromLatin1(name) + "_2");
    // The relief shown as a theme reads SPTEMP/THREED_2 (made up): a working copy never goes there.
    EXPECT_EQ(listed(4, 0, QStringLiteral("relief"), work + QStringLiteral("THREED_2.shp")), "relief");
    EXPECT_EQ(listed(4, 1, QStringLiteral("THREED_2"), QStringLiteral("/e/THREED_2.shp")), "THREED_2_2");

    // Under edit the name holds, whatever is listed after it.
    ThemeRecord& edited = m1.ThemeTable(2, 1);
    edited.ThemeName = QStringLiteral("lakes");
    edited.WorkName = QStringLiteral("lakes");
    edited.WorkCopy = QStringLiteral("lakes_9");
    edited.FilePath = work + QStringLiteral("lakes_9.shp");
    edited.OrgPath = Folder + QStringLiteral("/lakes.shp");
    edited.EditState = 1;
    core::ThemeListed(m1, io, Folder, 1, 2);
    EXPECT_EQ(core::WorkCopyName(edited), "lakes_9");
    EXPECT_EQ(listed(5, 0, QStringLiteral("lakes_9"), QStringLiteral("/f/lakes_9.shp")), "lakes_9_2");

    // A file in SPTEMP that the program did not make (SPTEMP a link to a folder of the user's) is passed
    // over; one it made there is its own to write over.
    put({"SPTEMP/rivers.shp"});
    write({"SPTEMP/canals.dbf"});
    EXPECT_EQ(listed(6, 0, QStringLiteral("rivers"), QStringLiteral("/g/rivers.shp")), "rivers_2");
    EXPECT_EQ(listed(6, 1, QStringLiteral("canals"), QStringLiteral("/g/canals.shp")), "canals");

    // The theme's own file beside the program stays the run's once the theme is gone.
    m1.ThemeTable(2, 1) = ThemeRecord{};
    EXPECT_TRUE(core::ThemeFilesIn(m1, io, Folder).contains(QStringLiteral("lakes")));
    EXPECT_FALSE(core::ThemeFilesIn(m1, io, Folder).contains(QStringLiteral("lakes_9")));
}

// The program folder's scratch names move off the themes' files, those of the run included, off every
// file there that the program did not make and off what the caller takes, but not off the program's
// own; so do the names in its folder "temp". A file in SPTEMP (at any depth, in any case) is refused
// as a theme's.
TEST_F(SelFiles, ScratchNamesAndTheWorkingFolder) {
    theme(0, QStringLiteral("t")).FilePath = Folder + QStringLiteral("/dbtemp.shp");
    EXPECT_EQ(core::ScratchName(m1, io, Folder, QStringLiteral("DBTEMP")), "DBTEMP_2");
    EXPECT_EQ(core::ScratchName(m1, io, Folder, QStringLiteral("DBTEMP"),
                                [](const QString& name) { return name == QStringLiteral("DBTEMP_2"); }),
              "DBTEMP_3");
    EXPECT_EQ(core::ScratchName(m1, io, Folder, QStringLiteral("DRWALL")), "DRWALL");
    EXPECT_EQ(core::ScratchName(m1, io, QStringLiteral("/other"), QStringLiteral("DBTEMP")), "DBTEMP");
    core::NoteMade(m1, io, Folder, {QStringLiteral("DBTEMP2.dbf"), QStringLiteral("temp/COL2.bmp")});
    write({"DBTEMP2.dbf", "temp/COL2.bmp"});
    put({"DRWALL.shp", "tmps2.TXT", "temp/COL1.BMP", "temp/COL3.bmp.tmp"});
    EXPECT_EQ(core::ScratchName(m1, io, Folder, QStringLiteral("DRWALL")), "DRWALL_2");
    EXPECT_EQ(core::ScratchName(m1, io, Folder, QStringLiteral("DBTEMP2")), "DBTEMP2");
    EXPECT_EQ(core::ScratchName(m1, io, Folder, QStringLiteral("TMPS2")), "TMPS2_2");
    const core::ScratchNames chips(m1, io, Folder, QStringLiteral("temp"));
    for (const auto& [name, free] : {std::pair{"COL1", "COL1_2"}, {"COL2", "COL2"}, {"COL3", "COL3_2"}, {"COL4", "COL4"}})
        EXPECT_EQ(chips(QString::fromLatin1(name)), QString::fromLatin1(free)) << name;

    for (const char* path : {"/prog/SPTEMP/a.shp", "/prog/sptemp/sub/a.shp", "/prog//SPTEMP/./a.shp", "/prog/x/../SPTEMP/a.shp"})
        EXPECT_FALSE(core::WorkFolderRefusal(io, Folder, QString::fromLatin1(path)).isEmpty()) << path;
    for (const char* path : {"/prog/SPTEMP2/a.shp", "/prog/SPTEMP/../a.shp", "/data/SPTEMP/a.shp", "/prog/a.shp", ""})
        EXPECT_TRUE(core::WorkFolderRefusal(io, Folder, QString::fromLatin1(path)).isEmpty()) << path;
    EXPECT_EQ(core::WorkFolderRefusal(io, Folder, QStringLiteral("/prog/SPTEMP/a.shp"), core::WorkFolderUse::Save),
              "/prog/SPTEMP/a.shp には保存できません。\nSPTEMP フォルダはプログラムの作業用フォルダで、"
              "中のファイルはプログラムの終了時にすべて削除されます。別のフォルダを指定してください。");
}

// The program's layer names, in any case, and a theme name numbered off them.
TEST(ProgramNames, TemporaryAndSelectionLayersAndTheirNumbering) {
    for (const char* name : {"LTEMP", "pptemp", "DrawLin", "DRWALL", "MEJIRUSI", "0mark", "PNTTEMP", "LINTEMP",
                             "POLTEMP", "TMPS1", "tmps0042"})
        EXPECT_TRUE(core::ProgramLayerName(QString::fromLatin1(name))) << name;
    for (const char* name : {"TMPS", "TMPS1a", "LTEMP2", "roads", "TMPS1_2", ""})
        EXPECT_FALSE(core::ProgramLayerName(QString::fromLatin1(name))) << name;

    VELMM1 m1;
    m1.ThemeTable(3, 7).ThemeName = QStringLiteral("x");
    m1.ThemeTable(3, 7).SelLayer = QStringLiteral("sel");
    EXPECT_TRUE(core::ProgramLayerName(m1, QStringLiteral("SEL")));
    EXPECT_FALSE(core::ProgramLayerName(m1, QStringLiteral("x")));
    EXPECT_EQ(core::ReservedThemeName(m1, QStringLiteral("Sel")), "その名前はプログラムが使用するため、テーマ名にできません。");
    EXPECT_TRUE(core::ReservedThemeName(m1, QStringLiteral("x")).isEmpty());

    EXPECT_EQ(core::NumberedThemeName(QStringLiteral("roads"), 2), "roads2");
    EXPECT_EQ(core::NumberedThemeName(QStringLiteral("LTEMP"), 2), "LTEMP2");
    EXPECT_EQ(core::NumberedThemeName(QStringLiteral("TMPS1"), 2), "TMPS1_2");
    EXPECT_EQ(core::NumberedThemeName(QStringLiteral("tmps"), 3), "tmps_3");
}

}  // namespace
