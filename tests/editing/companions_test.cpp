// A save's companions go where its data goes. Where the chosen names of the .shp, .shx and .dbf are
// symbolic links to files in another folder, the .cpg and .prj that the save carries are written
// beside the files the links lead to, and none is made beside the links; a stale companion goes in
// both places, a link to it and the file it leads to; a companion under the chosen name, a link
// itself, is written where it leads and stays a link.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "editing/companions.h"
#include "editing/endedit.h"
#include "editing/save/agreed.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "support/ogrshape.h"
#include "support/tablerows.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Companions, GoWhereTheDataGoes) {
    // The working table: work.* with the code page 932; the shapes' own coordinate system own.prj.
    // The chosen names chosen/x.shp, .shx, .dbf lead to data/y.*.
    const struct {
        const char* what;
        bool withPrj;                            // the shapes have a coordinate system to carry
        std::vector<std::pair<const char*, const char*>> before;  // file, or "->" link target: bytes
        std::vector<std::pair<const char*, const char*>> after;   // file: bytes ("(none)": not there)
    } cases[] = {
        {"a .cpg and a .prj carried",
         true,
         {},
         {{"data/y.cpg", "932"}, {"data/y.prj", "PRJ"}, {"chosen/x.cpg", "(none)"}, {"chosen/x.prj", "(none)"}}},
        {"the data's own companions replaced",
         true,
         {{"data/y.cpg", "UTF-8"}, {"data/y.prj", "OLD"}},
         {{"data/y.cpg", "932"}, {"data/y.prj", "PRJ"}, {"chosen/x.cpg", "(none)"}, {"chosen/x.prj", "(none)"}}},
        {"a stale .prj through a link",
         false,
         {{"data/y.prj", "OLD"}, {"chosen/x.prj", "->data/y.prj"}},
         {{"data/y.prj", "(none)"}, {"chosen/x.prj", "(none)"}, {"data/y.cpg", "932"}}},
        {"a stale .prj beside the data",
         false,
         {{"data/y.prj", "OLD"}},
         {{"data/y.prj", "(none)"}, {"chosen/x.prj", "(none)"}}},
        {"a .cpg link under the chosen name",
         true,
         {{"shared/z.cpg", "UTF-8"}, {"chosen/x.cpg", "->shared/z.cpg"}},
         {{"shared/z.cpg", "932"}, {"chosen/x.cpg", "932"}, {"data/y.cpg", "(none)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        auto at = [&](const QString& name) { return dir.filePath(name); };
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            put(at("work") + ext, QByteArray("new") + ext);
            put(at("data/y") + ext, QByteArray("old") + ext);
            QDir().mkpath(at("chosen"));
            ASSERT_TRUE(QFile::link(at("data/y") + ext, at("chosen/x") + ext));
        }
        put(at("work.cpg"), "932");
        put(at("own.prj"), "PRJ");
        for (const auto& [file, content] : c.before) {
            const QByteArray text(content);
            if (text.startsWith("->")) ASSERT_TRUE(QFile::link(at(QString::fromUtf8(text.mid(2))), at(file)));
            else put(at(file), text);
        }
        const QString chosen = at("chosen/x");
        const editing::Companions companions =
            editing::companionsFor(vb::Io::disk(), at("work"), c.withPrj ? at("own") : QString(), chosen);
        editing::replaceFiles(vb::Io::disk(), at("ENDEDIT.JNL"),
                              editing::withCompanions(editing::shapefileTriple(at("work"), chosen), companions), {},
                              editing::Agreed{});
        editing::afterReplace(vb::Io::disk(), companions);

        for (const auto& [file, content] : c.after) EXPECT_EQ(bytesOf(at(file)), QByteArray(content)) << file;
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            EXPECT_TRUE(QFileInfo(chosen + ext).isSymLink()) << ext;
            EXPECT_EQ(bytesOf(at("data/y") + ext), QByteArray("new") + ext);
        }
        for (const auto& [file, content] : c.before)
            if (QByteArray(content).startsWith("->") && QFileInfo::exists(at(file)))
                EXPECT_TRUE(QFileInfo(at(file)).isSymLink()) << file;
    }
}

// A table edit's table saved back over the theme's table goes only with the shapes it was read with:
// where another run saved the theme with another number of shapes since (the user answered はい to
// write over it), the save is refused, naming the counts, and the theme's files stay as that run
// left them. A theme whose table never fitted its shapes is saved as before.
TEST(TableSave, ATableThatNoLongerFitsTheShapesIsRefused) {
    const QByteArray three = "WKT,NAME\nPOINT (1 1),a\nPOINT (2 2),b\nPOINT (3 3),c\n";
    const QByteArray four = three + "POINT (4 4),d\n";
    const struct {
        const char* what;
        QByteArray shapes;  // the theme's shapes at the save
        QByteArray table;   // the theme's table at the save
        bool saved;
    } cases[] = {
        {"shapes as the edit began", three, three, true},
        {"another run saved four shapes", four, four, false},
        {"a table that never fitted", four, three, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString theme = dir.filePath("data/pts"), work = dir.filePath("work/pts");
        for (const char* folder : {"data", "work", "other"}) ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        // The working table: the three rows of the edit, the first changed.
        ASSERT_TRUE(vtest::ogrShapefile(work + ".shp", "WKT,NAME\nPOINT (1 1),x\nPOINT (2 2),b\nPOINT (3 3),c\n"));
        ASSERT_TRUE(vtest::ogrShapefile(theme + ".shp", c.shapes));
        if (c.table != c.shapes) {
            ASSERT_TRUE(vtest::ogrShapefile(dir.filePath("other/pts.shp"), c.table));
            QFile::remove(theme + ".dbf");
            ASSERT_TRUE(QFile::copy(dir.filePath("other/pts.dbf"), theme + ".dbf"));
        }
        const QByteArray before = bytesOf(theme + ".dbf");
        const QByteArray shapesBefore = bytesOf(theme + ".shp");
        const QStringList filesBefore = QDir(dir.filePath("data")).entryList(QDir::Files);
        const QString journal = dir.filePath("ENDEDIT.JNL");
        if (c.saved) {
            editing::replaceTable(vb::Io::disk(), journal, work + ".dbf", theme, editing::Agreed{});
            EXPECT_EQ(vtest::tableColumn(theme + ".dbf", "NAME"), (QVariantList{"x", "b", "c"}));
        } else {
            try {
                editing::replaceTable(vb::Io::disk(), journal, work + ".dbf", theme, editing::Agreed{});
                ADD_FAILURE() << "saved";
            } catch (const vb::Error& e) {
                EXPECT_TRUE(e.Description().contains(u"行数 3 がシェープファイルの図形数 4 と一致しない")) << e.Description().toStdString();
                EXPECT_TRUE(e.Description().contains(u"pts.shp")) << e.Description().toStdString();
            }
            EXPECT_EQ(bytesOf(theme + ".dbf"), before);
            EXPECT_FALSE(QFile::exists(journal));
        }
        EXPECT_EQ(bytesOf(theme + ".shp"), shapesBefore);
        EXPECT_EQ(QDir(dir.filePath("data")).entryList(QDir::Files), filesBefore) << "nothing beside the set";
    }
}

}  // namespace
