#pragma once
// Helpers of the theme tests: a view's list written and read as a string of one-letter names, each
// theme carrying companion values derived from its name in every field that must travel with it,
// and shapefiles copied from the program's templates.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "core/velmm1.h"
#include "support/context.h"

namespace themetest {

// A theme whose every field tells which theme it is.
inline ThemeRecord companion(const QString& name, int code) {
    ThemeRecord r;
    r.ThemeName = name;
    r.WorkName = name.toLower();
    r.FilePath = QStringLiteral("/data/") + name + QStringLiteral(".shp");
    r.OrgPath = QStringLiteral("/org/") + name + QStringLiteral(".shp");
    r.ShapeKind = static_cast<int16_t>(code % 3);
    r.SymStyle = static_cast<int16_t>(code);
    r.SymColor = 1000 + code;
    r.SelLayer = QStringLiteral("TMPS") + QString::number(code);
    r.SelFlags = QStringLiteral("0101");
    r.LabelField = QStringLiteral("F") + name;
    r.LabelSize = static_cast<int16_t>(code);
    r.EditState = static_cast<int16_t>(code % 2);
    r.GradOn = 1;
    r.GradField = QStringLiteral("G") + name;
    r.GradCount = static_cast<int16_t>(code);
    r.GradFile = QStringLiteral("/gin/") + name + QStringLiteral(".GIN");
    r.TopColor = 2000 + code;
    r.BottomColor = 3000 + code;
    r.UniqueOn = 1;
    r.MinScale = code;
    r.MaxScale = 10.0 * code;
    return r;
}

// A theme's code: a one-letter name its place in the alphabet (1 for "A"), a name "T" + number
// 100 + the number.
inline int codeOf(const QString& name) {
    if (name.size() == 1) return name.at(0).unicode() - u'A' + 1;
    return 100 + name.mid(1).toInt();
}
inline QStringList numberedNames(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QStringLiteral("T") + QString::number(i);
    return names;
}

// Fills view v with one theme per name (slot 0 first) and their classes (break value = code).
inline void setThemes(VELMM1& m1, int16_t v, const QStringList& names) {
    for (int s = 0; s < names.size(); ++s) {
        m1.ThemeTable(s, v) = companion(names[s], codeOf(names[s]));
        m1.ClassBreakTable(s, v, 0).BreakValue = codeOf(names[s]);
        m1.ClassBreakTable(s, v, 7).BreakColor = codeOf(names[s]);
    }
    m1.ThemeCount(v) = static_cast<int16_t>(names.size());
}
inline void setThemes(VELMM1& m1, int16_t v, const QString& letters) {
    QStringList names;
    for (QChar c : letters) names << QString(c);
    setThemes(m1, v, names);
}

inline QString letters(const VELMM1& m1, int16_t v) {
    QString out;
    for (int s = 0; s < m1.ThemeCount(v); ++s) out += m1.ThemeTable(s, v).ThemeName;
    return out;
}

// Every theme of the view still carries its own companion values and classes.
inline void expectCompanions(VELMM1& m1, int16_t v) {
    for (int s = 0; s < m1.ThemeCount(v); ++s) {
        const ThemeRecord& r = m1.ThemeTable(s, v);
        SCOPED_TRACE("slot " + std::to_string(s) + " " + r.ThemeName.toStdString());
        const ThemeRecord want = companion(r.ThemeName, codeOf(r.ThemeName));
        EXPECT_EQ(r.WorkName, want.WorkName);
        EXPECT_EQ(r.FilePath, want.FilePath);
        EXPECT_EQ(r.OrgPath, want.OrgPath);
        EXPECT_EQ(r.SymColor, want.SymColor);
        EXPECT_EQ(r.SelLayer, want.SelLayer);
        EXPECT_EQ(r.LabelField, want.LabelField);
        EXPECT_EQ(r.EditState, want.EditState);
        EXPECT_EQ(r.GradOn, want.GradOn);
        EXPECT_EQ(r.GradField, want.GradField);
        EXPECT_EQ(r.GradCount, want.GradCount);
        EXPECT_EQ(r.GradFile, want.GradFile);
        EXPECT_EQ(r.TopColor, want.TopColor);
        EXPECT_EQ(r.BottomColor, want.BottomColor);
        EXPECT_EQ(r.UniqueOn, want.UniqueOn);
        EXPECT_EQ(r.MaxScale, want.MaxScale);
        EXPECT_EQ(m1.ClassBreakTable(s, v, 0).BreakValue, codeOf(r.ThemeName));
        EXPECT_EQ(m1.ClassBreakTable(s, v, 7).BreakColor, codeOf(r.ThemeName));
    }
}

// The slot is free: every field its zero and its classes zero.
inline void expectFree(VELMM1& m1, int16_t v, int slot) {
    const ThemeRecord& r = m1.ThemeTable(slot, v);
    EXPECT_TRUE(r.ThemeName.isEmpty()) << "slot " << slot;
    EXPECT_TRUE(r.OrgPath.isEmpty()) << "slot " << slot;
    EXPECT_EQ(r.GradOn, 0) << "slot " << slot;
    EXPECT_TRUE(r.GradField.isEmpty()) << "slot " << slot;
    EXPECT_EQ(r.TopColor, 0) << "slot " << slot;
    EXPECT_EQ(m1.ClassBreakTable(slot, v, 0).BreakValue, 0) << "slot " << slot;
    EXPECT_EQ(m1.ClassBreakTable(slot, v, 7).BreakColor, 0) << "slot " << slot;
}

// A copy of a template shapefile (TEMPPNT, TEMPLIN, TEMPPOL) under another base name in the folder;
// returns the .shp path.
inline QString copyTemplate(const QString& folder, const QString& base, const char* templ) {
    const QString source = vtest::TempProgramFolder::templateSource() + u'/' + QLatin1String(templ);
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        const QString to = folder + u'/' + base + QLatin1String(ext);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(source + QLatin1String(ext), to)) << to.toStdString();
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return folder + u'/' + base + QStringLiteral(".shp");
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

}  // namespace themetest
