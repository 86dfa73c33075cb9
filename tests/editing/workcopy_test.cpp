// The working copy: started by file copy (the theme switched only once all three files are there,
// never onto a name another edit holds), the load check that keeps a partial load from becoming a
// working copy (against what the selection's buffer fill really leaves), the closing mark, and the
// edit toolbar's command table.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "core/names.h"
#include "editing/edittool.h"
#include "editing/workcopy.h"
#include "platform/dbf/dao.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "selection/sellayer.h"
#include "support/context.h"
#include "support/tablerows.h"

namespace {

const QString kCountries = QStringLiteral(VELMS_SOURCE_DIR "/tests/data/natural-earth/countries");

class WorkCopyTest : public ::testing::Test {
protected:
    vtest::TestContext tc;
    VELMM1& m1() { return tc.m1(); }

    // The countries as theme `slot` of view 1 under the name `name`, in a folder "a.b" (a dot in a
    // folder name must not cut the path).
    ThemeRecord& countries(int slot = 0, const QString& name = "countries") {
        for (const char* ext : {".shp", ".shx", ".dbf"})
            tc.writeFile("../a.b/" + name + ext, vb::readFile(kCountries + ext, 1 << 24).value());
        ThemeRecord& t = m1().ThemeTable(slot, 1);
        t.ThemeName = name;
        t.WorkName = name;
        t.FilePath = tc.file("../a.b/" + name + ".shp");
        t.ShapeKind = 2;
        t.SelLayer = QStringLiteral("TMPS%1").arg(slot + 1);
        m1().ThemeCount(1) = static_cast<int16_t>(std::max<int>(m1().ThemeCount(1), slot + 1));
        m1().CurTheme(1) = static_cast<int16_t>(slot + 1);
        return t;
    }
};

TEST_F(WorkCopyTest, StartByCopyCopiesTheThreeFilesAndSwitchesOnce) {
    ThemeRecord& t = countries();
    const QString own = t.FilePath;
    editing::startByCopy(tc.context(), 1, 0);
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_EQ(tc.readFile(QStringLiteral("SPTEMP/countries") + ext), vb::readFile(kCountries + ext, 1 << 24).value());
    EXPECT_EQ(t.OrgPath, own);
    EXPECT_EQ(t.FilePath, tc.file("SPTEMP/countries.shp"));
    EXPECT_EQ(t.EditState, 1);
    // In edit already: nothing is copied again.
    tc.writeFile("SPTEMP/countries.dbf", "edited");
    editing::startByCopy(tc.context(), 1, 0);
    EXPECT_EQ(tc.readFile("SPTEMP/countries.dbf"), "edited");
}

// The working copy's table reads its memo texts: the theme table's memo file comes along, named for
// the working copy.
TEST_F(WorkCopyTest, StartByCopyTakesTheMemoFileAlong) {
    ThemeRecord& t = countries();
    t.WorkName = QStringLiteral("work2");
    ASSERT_TRUE(QFile::remove(tc.file("../a.b/countries.dbf")));
    {
        auto db = dbf::DBEngine::OpenDatabase(tc.file("../a.b"));
        db->TableDefs().Append(dbf::TableDef{"countries.dbf", {{"ID", dbf::dbLong, 0}, {"NOTE", dbf::dbMemo, 0}}});
        auto rs = db->OpenRecordset("countries");
        rs->AddNew();
        rs->Fields(0).setValue(1);
        rs->Fields(1).setValue(QStringLiteral("フィジーの覚え書き"));
        rs->Update();
        db->Close();
    }
    editing::startByCopy(tc.context(), 1, 0);
    EXPECT_EQ(tc.readFile("SPTEMP/work2.dbt").mid(8, 8), "work2   ");
    EXPECT_EQ(vtest::tableColumn(tc.file("SPTEMP/work2.dbf"), "NOTE"),
              QVariantList{QStringLiteral("フィジーの覚え書き")});
}

TEST_F(WorkCopyTest, StartByCopyFromATableEditKeepsThePaths) {
    ThemeRecord& t = countries();
    t.EditState = 2;
    const QString own = t.FilePath;
    editing::startByCopy(tc.context(), 1, 0);
    EXPECT_EQ(t.FilePath, own);
    EXPECT_TRUE(t.OrgPath.isEmpty());
    EXPECT_EQ(t.EditState, 1);
}

TEST_F(WorkCopyTest, AFailedStartLeavesTheThemeOnItsOwnFiles) {
    ThemeRecord& t = countries();
    QFile::remove(tc.file("../a.b/countries.dbf"));
    const QString own = t.FilePath;
    EXPECT_THROW(editing::startByCopy(tc.context(), 1, 0), vb::Error);
    EXPECT_EQ(t.FilePath, own);
    EXPECT_TRUE(t.OrgPath.isEmpty());
    EXPECT_EQ(t.EditState, 0);
}

TEST_F(WorkCopyTest, NoTwoEditsShareOneWorkingCopy) {
    // The same base name in another view (another file) is under edit: this one may not start.
    ThemeRecord& other = m1().ThemeTable(3, 2);
    other.ThemeName = other.WorkName = "COUNTRIES";
    other.EditState = 1;
    tc.writeFile("SPTEMP/COUNTRIES.shp", "the other edit");
    countries();
    EXPECT_TRUE(editing::workCopyTaken(m1(), 1, 0));
    EXPECT_THROW(editing::startByCopy(tc.context(), 1, 0), vb::Error);
    EXPECT_EQ(tc.readFile("SPTEMP/COUNTRIES.shp"), "the other edit");
    // Out of edit, the name is free again.
    other.EditState = 0;
    EXPECT_FALSE(editing::workCopyTaken(m1(), 1, 0));
}

// The entries loadedEntries predicts are the entries the selection's buffer fill leaves for every
// record; a buffer too small to hold them all (or a table of another row count) is told apart.
TEST_F(WorkCopyTest, LoadedEntriesMatchTheBufferFillOfEveryRecord) {
    ThemeRecord& t = countries();
    const int32_t rows = selection::TableRecordCount(tc.context().io, t.FilePath);
    ASSERT_EQ(rows, 177);
    t.SelFlags = QString(rows, u'1');
    m1().VertexCapacity = 400000;
    ASSERT_TRUE(selection::Sel_Buf(m1(), 1, tc.path(), tc.context().io));
    const auto expected = editing::loadedEntries(tc.context().io, t.FilePath, 2, rows);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*expected, m1().VertexCount);
    EXPECT_EQ(editing::bufferFeatures(m1(), false), 177);
    // A table that does not pair with the shapes, and a shapefile cut short, are no loads.
    EXPECT_FALSE(editing::loadedEntries(tc.context().io, t.FilePath, 2, rows - 1));
    QByteArray shp = tc.readFile("../a.b/countries.shp");
    tc.writeFile("../a.b/countries.shp", shp.left(shp.size() - 10));
    EXPECT_FALSE(editing::loadedEntries(tc.context().io, t.FilePath, 2, rows));
}

// The shape input's check of the working copy takes the record count that its writer noted, without
// reading the .shp again, while the file is as written; a .shp changed since (by another program)
// is walked again, and one that no longer holds the features does not pass.
TEST_F(WorkCopyTest, TheCheckTakesTheWrittenCountUntilTheFileChanges) {
    for (const char* ext : {".shp", ".shx", ".dbf"})
        tc.writeFile(QStringLiteral("SPTEMP/countries") + ext, vb::readFile(kCountries + ext, 1 << 24).value());
    const QString base = tc.file("SPTEMP/countries");
    // The .shp's opens, through the disk.
    struct Opens : vb::ForwardingIo {
        using ForwardingIo::ForwardingIo;
        int shp = 0;
        std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
            shp += path.endsWith(".shp");
            return inner_.open(path, mode);
        }
    } io(tc.context().io);
    KnownShapefile& known = m1().WorkCopyKnown;
    editing::noteWritten(io, base + ".shp", 177, known);
    EXPECT_TRUE(editing::workCopyHolds(io, base, 177, known));
    EXPECT_FALSE(editing::workCopyHolds(io, base, 176, known));
    EXPECT_EQ(io.shp, 0) << "the written .shp is not read back";

    // Another program cuts the .shp short: it is walked, and holds no longer.
    const QByteArray shp = tc.readFile("SPTEMP/countries.shp");
    tc.writeFile("SPTEMP/countries.shp", shp.left(shp.size() - 10));
    EXPECT_FALSE(editing::workCopyHolds(io, base, 177, known));
    EXPECT_EQ(io.shp, 1);
    // Put back whole (a new file in its place), it is walked once more and then known as it is.
    tc.writeFile("SPTEMP/whole.shp", shp);
    ASSERT_TRUE(io.rename(tc.file("SPTEMP/whole.shp"), base + ".shp"));
    EXPECT_TRUE(editing::workCopyHolds(io, base, 177, known));
    EXPECT_TRUE(editing::workCopyHolds(io, base, 177, known));
    EXPECT_EQ(io.shp, 2);
}

// A .shp laid out by hand: the 100-byte header with the type, then a record of each of the types,
// its content the type and 16 bytes (a record without shape only the type). Only the types and the
// lengths count for the check of a shape edit's start.
QByteArray shpBytes(int32_t type, const std::vector<int32_t>& records) {
    QByteArray b(100, '\0');
    qToBigEndian<int32_t>(9994, b.data());
    qToLittleEndian<int32_t>(1000, b.data() + 28);
    qToLittleEndian<int32_t>(type, b.data() + 32);
    for (size_t i = 0; i < records.size(); ++i) {
        QByteArray r(8 + (records[i] == 0 ? 4 : 20), '\0');
        qToBigEndian<int32_t>(static_cast<int32_t>(i + 1), r.data());
        qToBigEndian<int32_t>(static_cast<int32_t>((r.size() - 8) / 2), r.data() + 4);
        qToLittleEndian<int32_t>(records[i], r.data() + 8);
        b += r;
    }
    qToBigEndian<int32_t>(static_cast<int32_t>(b.size() / 2), b.data() + 24);
    return b;
}

// The edit knows whether its working copy still holds the theme's own records one for one from its
// writes, never from the files: a write that begins the edit and keeps the records in place, or the
// start by copy, marks the theme with the records it holds; a later write keeps the mark only when
// it keeps the records in place and writes as many. A write that changes the records, one that writes
// another count, and one that never completes take it off for the rest of the edit. The mark rides
// on the theme through a move of the list while the write runs.
TEST_F(WorkCopyTest, TheEditKnowsWhileItsWorkingCopyHoldsTheOwnRecordsOneForOne) {
    using editing::Records;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        tc.writeFile(QStringLiteral("SPTEMP/countries") + ext, vb::readFile(kCountries + ext, 1 << 24).value());
    const QString shp = tc.file("SPTEMP/countries.shp");
    // One write of the view's current theme; `records` < 0 for one that fails before its files are in place.
    auto write = [&](Records what, int64_t records) {
        editing::WorkCopyWrite w(m1(), 1);
        if (records >= 0) w.written(tc.context().io, shp, records, what);
    };
    struct Step {
        Records what;
        int64_t records;
        int64_t mark;  // OwnRecordsKept afterwards
    };
    const struct {
        const char* what;
        bool byCopy;  // started by copy; otherwise by its first step, a write from the own file
        std::vector<Step> steps;
    } cases[] = {
        {"begun by a rewrite, points moved", false, {{Records::InPlace, 177, 177}, {Records::InPlace, 177, 177}}},
        {"begun by a copy, a vertex moved", true, {{Records::InPlace, 177, 177}}},
        {"begun by a delete", false, {{Records::Changed, 176, -1}, {Records::InPlace, 176, -1}}},
        {"a shape added", false, {{Records::InPlace, 177, 177}, {Records::Changed, 178, -1}, {Records::InPlace, 178, -1}}},
        {"another count written in place", true, {{Records::InPlace, 178, -1}, {Records::InPlace, 178, -1}}},
        {"a write that failed", false, {{Records::InPlace, 177, 177}, {Records::InPlace, -1, -1}, {Records::InPlace, 177, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m1().ThemeTable.Erase();
        ThemeRecord* t = &countries();
        if (c.byCopy) {
            editing::startByCopy(tc.context(), 1, 0);
            EXPECT_EQ(t->OwnRecordsKept, 177);
        }
        for (const Step& step : c.steps) {
            write(step.what, step.records);
            t->EditState = 1;
            EXPECT_EQ(t->OwnRecordsKept, step.mark);
        }
    }

    // The list moves while a write runs: the theme that began it takes the mark.
    m1().ThemeTable.Erase();
    countries(1, "second");
    ThemeRecord& first = countries(0, "first");  // current
    first.EditState = 1;
    first.OwnRecordsKept = 177;
    editing::WorkCopyWrite running(m1(), 1);
    EXPECT_EQ(first.OwnRecordsKept, -1);
    std::swap(m1().ThemeTable(0, 1), m1().ThemeTable(1, 1));
    running.written(tc.context().io, shp, 177, Records::InPlace);
    EXPECT_EQ(m1().ThemeTable(1, 1).ThemeName, "first");
    EXPECT_EQ(m1().ThemeTable(1, 1).OwnRecordsKept, 177);
    EXPECT_EQ(m1().ThemeTable(0, 1).OwnRecordsKept, -1);
}

// Every shape edit begins with the one check of the theme's file: it goes on only when a rewrite
// writes the file back as it is, a point, line or polygon header of the theme's kind over records of
// that type or without shape; else the edit is refused with the reason, and what was listed or
// queued for it goes.
TEST_F(WorkCopyTest, AShapeEditBeginsOnlyOnAFileThatIsWrittenBackAsItIs) {
    const QString valuesLost = QStringLiteral("Z値またはM値を持つシェープファイルは、値が失われるため編集できません。");
    const QString notWritable = QStringLiteral("この種類のシェープファイルは編集できません。");
    const QString otherKind = QStringLiteral("シェープファイルの図形の種類がテーマの種類と違うため、編集できません。");
    const struct {
        const char* what;
        int32_t type;
        std::vector<int32_t> records;
        int16_t kind;
        QString refusal;
    } cases[] = {
        {"points", 1, {1, 1}, 0, {}},
        {"lines with records without shape", 3, {0, 3, 0, 3}, 1, {}},
        {"polygons without records", 5, {}, 2, {}},
        {"PointZ", 11, {11, 11}, 0, valuesLost},
        {"PolyLineM without records", 23, {}, 1, {}},
        {"PolygonZ", 15, {15}, 2, valuesLost},
        {"MultiPointZ", 18, {18}, 0, valuesLost},
        {"MultiPointM", 28, {28}, 0, valuesLost},
        {"MultiPoint", 8, {8, 8, 8}, 0, notWritable},
        {"MultiPoint without records", 8, {}, 0, {}},
        {"a polygon file without records for a line theme", 5, {}, 1, {}},
        {"MultiPatch", 31, {31}, 2, notWritable},
        {"a type of no shapefile", 99, {99}, 0, notWritable},
        {"a polygon file for a line theme", 5, {5}, 1, otherKind},
        {"a polygon header over polylines", 5, {3, 3, 3}, 2, otherKind},
        {"a point header over a point and a multipoint", 1, {1, 8}, 0, otherKind},
        {"a line header over a line with M values", 3, {3, 0, 23}, 1, valuesLost},
    };
    ThemeRecord& t = countries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = shpBytes(c.type, c.records);
        tc.writeFile("../a.b/countries.shp", bytes);
        t.ShapeKind = c.kind;
        m1().DelCount = 1;
        m1().PasteCount = 1;
        const qsizetype told = tc.dialogs().messages().size();
        if (!c.refusal.isEmpty()) tc.dialogs().answerMsgBox(ui::vbOK);
        EXPECT_EQ(editing::refusesShapeEdit(tc.context(), t), !c.refusal.isEmpty());
        EXPECT_EQ(tc.dialogs().messages().mid(told), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        EXPECT_EQ(m1().DelCount, c.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(m1().PasteCount, c.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(tc.readFile("../a.b/countries.shp"), bytes);
    }
    // Under edit the working copy is judged, not the theme's own file.
    tc.writeFile("../a.b/countries.shp", shpBytes(5, {5}));
    tc.writeFile("SPTEMP/countries.shp", shpBytes(15, {15}));
    t.ShapeKind = 2;
    t.EditState = 1;
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::refusesShapeEdit(tc.context(), t));
    EXPECT_EQ(tc.dialogs().messages().last(), valuesLost);
    // One that the program's writer has just put in place is taken as written; changed since (by
    // another program), it is judged again.
    tc.writeFile("SPTEMP/countries.shp", shpBytes(5, {5}));
    editing::noteWritten(tc.context().io, tc.file("SPTEMP/countries.shp"), 1, m1().WorkCopyKnown);
    EXPECT_FALSE(editing::refusesShapeEdit(tc.context(), t));
    tc.writeFile("SPTEMP/countries.shp", shpBytes(5, {5, 3}));
    tc.dialogs().answerMsgBox(ui::vbOK);
    EXPECT_TRUE(editing::refusesShapeEdit(tc.context(), t));
    EXPECT_EQ(tc.dialogs().messages().last(), otherKind);
    // A file that is not there is not judged here: the edit meets its own error reading it.
    t.EditState = 0;
    t.FilePath = tc.file("../a.b/none.shp");
    EXPECT_FALSE(editing::refusesShapeEdit(tc.context(), t));
}

TEST(EditToolTable, ClosingMarkOnlyAfterAVertex) {
    const struct {
        double x, y;
        bool mark;
    } cases[] = {
        {5, 7, true},  {5, 0, true},  // a vertex on Y = 0 is still a vertex
        {FeatureMarkX, 0, false}, {PartMarkX, 0, false}, {FeatureMarkX, 3, true},
    };
    VELMM1 m1;
    m1.VertexX.ReDim(0, 10);
    m1.VertexY.ReDim(0, 10);
    m1.VertexCount = 0;
    EXPECT_FALSE(editing::needsClosingMark(m1));
    for (const auto& c : cases) {
        m1.VertexX(0) = 1, m1.VertexY(0) = 1;
        m1.VertexX(1) = c.x, m1.VertexY(1) = c.y;
        m1.VertexCount = 2;
        EXPECT_EQ(editing::needsClosingMark(m1), c.mark) << c.x << "," << c.y;
    }
    // A PartMark alone is a last record without shape, not a ring break: the next shape drawn is a
    // feature of its own.
    m1.VertexX(0) = FeatureMarkX, m1.VertexY(0) = 0;
    m1.VertexX(1) = PartMarkX, m1.VertexY(1) = 0;
    EXPECT_TRUE(editing::needsClosingMark(m1));
    m1.VertexX(0) = PartMarkX;
    m1.VertexCount = 1;
    EXPECT_TRUE(editing::needsClosingMark(m1));
}

// The features of a line or polygon buffer: a PartMark alone after the last FeatureMark is a last
// record without shape when the theme is loaded, and a Ctrl + right press of polygon input, which
// opens nothing yet, while shapes are digitised.
TEST(EditToolTable, FeaturesOfTheBuffer) {
    const double FM = FeatureMarkX, PM = PartMarkX;
    const struct {
        std::vector<double> x;  // Y is 0 for the marks, 1 for the vertices
        int64_t loaded, input;
    } cases[] = {
        {{}, 0, 0},
        {{1, 2, 3}, 1, 1},
        {{1, 2, FM, 3, 4, FM}, 2, 2},
        {{1, 2, FM, PM}, 2, 1},
        {{1, 2, FM, PM, PM}, 2, 1},
        {{1, 2, FM, PM, FM, 3}, 3, 3},
        {{1, 2, PM, 3}, 1, 1},  // a further ring of the feature
        {{PM}, 1, 1},
    };
    VELMM1 m1;
    m1.VertexX.ReDim(0, 10);
    m1.VertexY.ReDim(0, 10);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        for (size_t i = 0; i < c.x.size(); ++i) {
            m1.VertexX(int64_t(i)) = c.x[i];
            m1.VertexY(int64_t(i)) = c.x[i] == FM || c.x[i] == PM ? 0 : 1;
        }
        m1.VertexCount = static_cast<int32_t>(c.x.size());
        EXPECT_EQ(editing::bufferFeatures(m1, false), c.loaded) << "case " << k;
        EXPECT_EQ(editing::inputFeatures(m1, false), c.input) << "case " << k;
    }
}

TEST(EditToolTable, CommandsFollowTheToolbarKindAndTheIndex) {
    using editing::EditCommand;
    const struct {
        const char* tag;
        int16_t index;
        EditCommand command;
        int16_t mode;
    } cases[] = {
        {"1", 0, EditCommand::AddPoints, 1},     {"1", 1, EditCommand::MovePoint, 0},
        {"1", 2, EditCommand::DeleteFeatures, 0}, {"1", 3, EditCommand::None, 0},
        {"2", 0, EditCommand::AddLines, 2},       {"2", 1, EditCommand::None, 0},
        {"2", 10, EditCommand::None, 0},          {"3", 0, EditCommand::AddPolygons, 3},
        {"3", 1, EditCommand::AddRectangles, 4},  {"3", 2, EditCommand::AddCircles, 5},
        {"3", 12, EditCommand::None, 0},          {"4", 0, EditCommand::None, 0},
        {"", 0, EditCommand::None, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editing::editCommand(c.tag, c.index), c.command) << c.tag << " " << c.index;
        EXPECT_EQ(editing::editModeOf(c.command), c.mode);
    }
}

}  // namespace
