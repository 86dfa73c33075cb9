#include "relief/dxf.h"

#include <QStringDecoder>
#include <cerrno>
#include <charconv>
#include <functional>
#include <cmath>
#include <string_view>

#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"
#include "relief/sem.h"
#include "shpwrite/shptable.h"

namespace relief {
namespace {

[[noreturn]] void bad(int64_t line, const QString& what) {
    throw vb::Error(vb::err::TypeMismatch, QStringLiteral("DXFファイルの %1 行目：%2").arg(line).arg(what));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameWord(std::string_view a, const char* word) {
    const std::string_view b(word);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// The drawing's code page ($DWGCODEPAGE): ANSI_1252 and the like are read as Latin-1, ANSI_932 as
// CP932; without one, text that is valid UTF-8 is UTF-8 and other text CP932.
enum class CodePage { Unknown, Latin1, Cp932 };

QString decodeText(std::string_view raw, CodePage page = CodePage::Unknown) {
    const QByteArray bytes(raw.data(), static_cast<qsizetype>(raw.size()));
    if (page == CodePage::Latin1) return QString::fromLatin1(bytes);
    if (page == CodePage::Cp932) return vb::fromCp932(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return vb::fromCp932(bytes);
}

// A label's text: \U+XXXX stands for that character.
QString labelValue(std::string_view raw, CodePage page) {
    QString t = decodeText(raw, page);
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\\' && i + 6 < t.size() && t.mid(i + 1, 2).compare(QStringLiteral("U+"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const uint code = t.mid(i + 3, 4).toUInt(&ok, 16);
            if (ok && t.mid(i + 3, 4).size() == 4) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                i += 6;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

// One group: its code and value, with the number of the code's line (from 1).
struct Group {
    int code = 0;
    std::string_view value;
    int64_t line = 0;
};

// The pairs of the file, the line ends (LF, CR LF) taken off.
std::vector<Group> readGroups(const QByteArray& bytes) {
    std::vector<std::string_view> lines;
    const std::string_view all(bytes.constData(), static_cast<size_t>(bytes.size()));
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = last ? all.size() : end + 1;
    }
    // A last line without its line end is a line all the same; a trailing empty line after EOF is not.
    if (!lines.empty() && lines.back().empty() && !all.empty() && all.back() == '\n') lines.pop_back();
    std::vector<Group> groups;
    groups.reserve(lines.size() / 2);
    for (size_t i = 0; i < lines.size(); i += 2) {
        const int64_t lineNo = static_cast<int64_t>(i) + 1;
        const std::string_view codeText = trimmed(lines[i]);
        int code = 0;
        const auto [ptr, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (codeText.empty() || ec != std::errc() || ptr != codeText.data() + codeText.size())
            bad(lineNo, QStringLiteral("グループコードがあるべき所に「%1」があります").arg(decodeText(codeText)));
        if (i + 1 >= lines.size()) bad(lineNo, QStringLiteral("グループコード %1 の値がないままファイルが終わっています").arg(code));
        groups.push_back({code, lines[i + 1], lineNo});
    }
    return groups;
}

double coordinate(const Group& g) {
    const std::string_view t = trimmed(g.value);
    bool ok = false;
    const double v = QByteArray(t.data(), static_cast<qsizetype>(t.size())).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        bad(g.line + 1, QStringLiteral("グループ %1 の値「%2」が数値ではありません").arg(g.code).arg(decodeText(t)));
    return v;
}

int flags(const Group& g) {
    const std::string_view t = trimmed(g.value);
    int v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
        bad(g.line + 1, QStringLiteral("グループ %1 の値「%2」が整数ではありません").arg(g.code).arg(decodeText(t)));
    return v;
}

void closeRing(DxfLine& line) {
    if (line.xy.size() >= 4) {
        line.xy.push_back(line.xy[0]);
        line.xy.push_back(line.xy[1]);
    }
}

// Keeps a line of two or more vertices; one with fewer is no line and is counted as skipped.
void keepLine(DxfDrawing& d, DxfLine line, std::string_view name) {
    if (line.xy.size() >= 4) {
        d.lines.push_back(std::move(line));
        return;
    }
    ++d.skipped[decodeText(name).toUpper() + QStringLiteral("（頂点が2つ未満）")];
}

}  // namespace

int16_t dxfLayerCode(const QString& layer) {
    const double v = vb::Val(layer);
    try {
        return vb::CInt(v);
    } catch (const vb::Error&) {
        throw vb::Error(vb::err::Overflow,
                        QStringLiteral("画層名「%1」から得た画層コードが -32768～32767 の範囲を超えています。").arg(layer));
    }
}

DxfDrawing parseDxf(const QByteArray& bytes) {
    const std::vector<Group> groups = readGroups(bytes);
    DxfDrawing d;
    const size_t n = groups.size();
    CodePage page = CodePage::Unknown;
    for (size_t g = 0; g + 1 < n; ++g) {
        if (groups[g].code == 9 && sameWord(trimmed(groups[g].value), "$DWGCODEPAGE")) {
            const std::string_view v = trimmed(groups[g + 1].value);
            if (sameWord(v, "ANSI_932") || sameWord(v, "DOS932")) page = CodePage::Cp932;
            else if (sameWord(v, "ANSI_1252") || sameWord(v, "ISO8859-1")) page = CodePage::Latin1;
            break;
        }
        if (groups[g].code == 2 && sameWord(trimmed(groups[g].value), "ENTITIES")) break;
    }
    // The ENTITIES section: a (0, SECTION) followed by (2, ENTITIES).
    size_t k = 0;
    for (; k + 1 < n; ++k) {
        if (groups[k].code == 0 && sameWord(trimmed(groups[k].value), "SECTION") && groups[k + 1].code == 2 &&
            sameWord(trimmed(groups[k + 1].value), "ENTITIES"))
            break;
    }
    if (k + 1 >= n) return d;
    k += 2;
    // Each entity: its (0, name) group and the groups up to the next code 0.
    auto entityEnd = [&](size_t from) {
        size_t e = from + 1;
        while (e < n && groups[e].code != 0) ++e;
        return e;
    };
    auto layerOf = [&](size_t from, size_t to) {
        for (size_t g = from + 1; g < to; ++g)
            if (groups[g].code == 8) return dxfLayerCode(decodeText(trimmed(groups[g].value)));
        return int16_t(0);
    };
    bool closedSection = false;
    while (k < n) {
        if (groups[k].code != 0) bad(groups[k].line, QStringLiteral("図形要素があるべき所に別のものがあります"));
        const std::string_view name = trimmed(groups[k].value);
        const size_t end = entityEnd(k);
        if (sameWord(name, "ENDSEC")) {
            closedSection = true;
            break;
        }
        if (sameWord(name, "LINE")) {
            DxfLine line;
            line.layerCode = layerOf(k, end);
            double p[4] = {0, 0, 0, 0};  // X1, Y1, X2, Y2: absent groups are 0, as the format says
            for (size_t g = k + 1; g < end; ++g) {
                switch (groups[g].code) {
                case 10: p[0] = coordinate(groups[g]); break;
                case 20: p[1] = coordinate(groups[g]); break;
                case 11: p[2] = coordinate(groups[g]); break;
                case 21: p[3] = coordinate(groups[g]); break;
                default: break;
                }
            }
            line.xy.assign(p, p + 4);
            d.lines.push_back(std::move(line));
            k = end;
        } else if (sameWord(name, "POLYLINE")) {
            DxfLine line;
            line.layerCode = layerOf(k, end);
            bool closed = false;
            for (size_t g = k + 1; g < end; ++g)
                if (groups[g].code == 70) closed = (flags(groups[g]) & 1) != 0;
            // Its vertices follow as VERTEX entities up to SEQEND. In a polyface mesh the face records
            // (flag 128 without 64) come after the mesh's vertices: they name vertices by number and
            // are no vertices themselves.
            k = end;
            bool ended = false;
            while (k < n && !ended) {
                const std::string_view sub = trimmed(groups[k].value);
                const size_t subEnd = entityEnd(k);
                if (sameWord(sub, "VERTEX")) {
                    double x = 0, y = 0;
                    int vertexFlags = 0;
                    for (size_t g = k + 1; g < subEnd; ++g) {
                        if (groups[g].code == 10) x = coordinate(groups[g]);
                        if (groups[g].code == 20) y = coordinate(groups[g]);
                        if (groups[g].code == 70) vertexFlags = flags(groups[g]);
                    }
                    if ((vertexFlags & 128) == 0 || (vertexFlags & 64) != 0) {
                        line.xy.push_back(x);
                        line.xy.push_back(y);
                    }
                    k = subEnd;
                } else if (sameWord(sub, "SEQEND")) {
                    ended = true;
                    k = subEnd;
                } else {
                    bad(groups[k].line, QStringLiteral("POLYLINE が SEQEND なしで終わっています"));
                }
            }
            if (!ended) bad(groups[n - 1].line, QStringLiteral("POLYLINE の途中でファイルが終わっています"));
            if (closed) closeRing(line);
            keepLine(d, std::move(line), name);
        } else if (sameWord(name, "TEXT")) {
            DxfText t;
            for (size_t g = k + 1; g < end; ++g) {
                switch (groups[g].code) {
                case 1: t.text = labelValue(groups[g].value, page); break;
                case 10: t.x = coordinate(groups[g]); break;
                case 20: t.y = coordinate(groups[g]); break;
                default: break;
                }
            }
            d.texts.push_back(std::move(t));
            k = end;
        } else {
            ++d.skipped[decodeText(name).toUpper()];
            k = end;
        }
    }
    if (!closedSection) bad(groups[n - 1].line + 1, QStringLiteral("ENTITIES セクションの途中でファイルが終わっています"));
    return d;
}

DxfDrawing readDxf(vb::Io& io, const QString& path) { return parseDxf(readWholeFile(io, path)); }

QString dxfSkippedText(const DxfDrawing& drawing) {
    QStringList parts;
    for (const auto& [name, count] : drawing.skipped) parts << QStringLiteral("%1 %2件").arg(name).arg(count);
    return parts.join(QStringLiteral("、"));
}

namespace {

// A new table at dbfPath (an existing file there replaced) with the columns ID (16-bit) and the
// value column. With utf8 its text is UTF-8, named so in its .cpg; otherwise a .cpg left beside from
// before goes.
void createTable(vb::Io& io, const QString& dbfPath, const QString& valueColumn, int valueType, int valueSize,
                 bool utf8) {
    const QString folder = dbf::folderOf(dbfPath);
    const QString file = dbf::fileNameOf(dbfPath);
    vb::removeFileIfExists(dbfPath, io);
    {
        auto db = dbf::DBEngine::OpenDatabase(io, folder);
        dbf::TableDef tdf = db->CreateTableDef();
        tdf.Name = file;
        tdf.Fields.append(tdf.CreateField(QStringLiteral("ID"), dbf::dbInteger));
        tdf.Fields.append(tdf.CreateField(valueColumn, valueType, valueSize));
        try {
            db->TableDefs().Append(tdf);
        } catch (...) {
            db->Close();
            throw;
        }
        db->Close();
    }
    const qsizetype dot = dbfPath.lastIndexOf(u'.');
    const QString cpg = (dot > dbfPath.lastIndexOf(u'/') ? dbfPath.left(dot) : dbfPath) + QStringLiteral(".cpg");
    vb::removeFileIfExists(cpg, io);
    if (!utf8) return;
    // The value column's name was written in CP932; a UTF-8 table spells it in UTF-8 (its
    // descriptor is the second, at byte 64, with 11 bytes for the name).
    QByteArray fieldName = valueColumn.toUtf8();
    if (fieldName.size() > 10) throw vb::Error(vb::err::DbInvalidName, valueColumn);
    fieldName.append(11 - fieldName.size(), '\0');
    auto t = io.open(io.resolve(dbfPath), "rb+");
    auto f = io.open(io.resolve(cpg), "wb");
    if (!t || !t->seek(64, SEEK_SET) || t->write(fieldName.constData(), 11) != 11 || !t->close() || !f ||
        f->write("UTF-8", 5) != 5 || !f->close())
        throw vb::Error(vb::err::PathFileAccess,
                        QStringLiteral("%1 に書き込めません：%2").arg(vb::displayPath(dbfPath), vb::osCauseText(errno)));
}

// Rows 1 .. rows of a table of createTable: ID, then the value.
void addRows(vb::Io& io, const QString& dbfPath, const std::function<QVariant(int64_t)>& value, int64_t rows) {
    shpwrite::OpenTable t(io, dbfPath);
    for (int64_t r = 1; r <= rows; ++r) {
        t.rs().AddNew();
        t.rs().Fields(0).setValue(static_cast<qlonglong>(r));
        t.rs().Fields(1).setValue(value(r - 1));
        t.rs().Update();
    }
    t.close();
}

// Whether the labels need a UTF-8 table: some text the code page of the system's tables cannot hold.
bool labelsNeedUtf8(const DxfDrawing& d) {
    for (const DxfText& t : d.texts)
        if (vb::fromCp932(vb::toCp932(t.text)) != t.text) return true;
    return false;
}

// A label as the 40-byte text column holds it: cut at a whole character, counted in the bytes of
// the table's code page (CP932, or UTF-8 for text that CP932 cannot hold).
QString labelText(const QString& text) {
    QString t = text;
    const bool cp932 = vb::fromCp932(vb::toCp932(t)) == t;
    auto bytes = [&] { return cp932 ? vb::cp932Length(t) : t.toUtf8().size(); };
    while (bytes() > 40) t.chop(1);
    return t;
}

}  // namespace

void DXFCreateTabl(vb::Io& io, const QString& dbfPath) {
    createTable(io, dbfPath, QStringLiteral("種別"), dbf::dbInteger, 0, false);
}

void DXFAddData(vb::Io& io, const QString& dbfPath, const DxfDrawing& drawing) {
    addRows(io, dbfPath,
            [&](int64_t i) { return QVariant(static_cast<int>(drawing.lines[static_cast<size_t>(i)].layerCode)); },
            static_cast<int64_t>(drawing.lines.size()));
}

void DXFCreateTabl2(vb::Io& io, const QString& dbfPath, const DxfDrawing& drawing) {
    createTable(io, dbfPath, QStringLiteral("ラベル"), dbf::dbText, 40, labelsNeedUtf8(drawing));
}

void DXFAddData2(vb::Io& io, const QString& dbfPath, const DxfDrawing& drawing) {
    addRows(io, dbfPath, [&](int64_t i) { return QVariant(labelText(drawing.texts[static_cast<size_t>(i)].text)); },
            static_cast<int64_t>(drawing.texts.size()));
}

void checkDxfLimits(const DxfDrawing& drawing) {
    const auto lineCount = static_cast<int64_t>(drawing.lines.size());
    const auto labelCount = static_cast<int64_t>(drawing.texts.size());
    if (lineCount > kDxfMaxLines)
        throw vb::Error(vb::err::SubscriptOutOfRange,
                        QStringLiteral("図面の線は %1 本あります。変換できるのは %2 本までです。").arg(lineCount).arg(kDxfMaxLines));
    if (labelCount > kDxfMaxLabels)
        throw vb::Error(vb::err::SubscriptOutOfRange,
                        QStringLiteral("図面の文字は %1 個あります。変換できるのは %2 個までです。").arg(labelCount).arg(kDxfMaxLabels));
}

bool needsCrLfCopy(const QByteArray& bytes) { return bytes.size() >= 4 && bytes[3] == '\n'; }

QByteArray withCrLf(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

}  // namespace relief
