/*
 * Reads and writes the project file, a run of string and number items laid out as a header, the
 * project's name and path, then tagged sections for the main window, the colours and each view
 * with its extent, centre and theme lines. read() walks the items through an Items cursor that
 * counts them and throws Stop, caught once, so the ReadResult keeps what was read, how far it got
 * (reached) and each view's stage. encode() writes the same order through an Encoder:
 * comma-separated lines ending in CR LF, numbers in the runtime's layout, and strings quoted in
 * CP932. A text that cannot be written throws UnwritableText naming its view and theme. ThemeLine
 * is the one table both directions walk for a theme's 27 items.
 */
#include "project/vpj.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <variant>

#include "platform/vb/cp932.h"
#include "platform/vb/itemfile.h"
#include "platform/vb/paths.h"
#include "platform/vb/text.h"

namespace project {
namespace {

// The header is matched by prefix only, case-insensitive; the tags below are compared whole, also
// case-insensitive, by Items::tag.
const QString HeaderStart = QStringLiteral("(DozodAzo");
const QString TagFormSize = QStringLiteral("(FORM-SIZE POSITION)");
const QString TagColor = QStringLiteral("(COLOR)");
const QString TagMapInfo = QStringLiteral("(MAPINFO)");
const QString TagExtent = QStringLiteral("(EXTENT)");
const QString TagCenter = QStringLiteral("(CENTER)");
const QString TagLayLst = QStringLiteral("(LAYLST)");

// The 27 items of a theme line in file order, each with its kind (the member's type: QString S,
// int16_t I, int32_t L, double D).
using Member = std::variant<QString ThemeRecord::*, int16_t ThemeRecord::*, int32_t ThemeRecord::*,
                            double ThemeRecord::*>;
// The name labels the item in read errors and is the field key Encoder::str, namesFile and
// fieldLabel use.
struct ThemeItem {
    const char* name;
    Member member;
};
// Both readThemeLine and themeLine follow this order, so reordering it changes the file format
// both ways.
const ThemeItem ThemeLine[] = {
    {"SymColor", &ThemeRecord::SymColor},     {"Shown", &ThemeRecord::Shown},
    {"ThemeName", &ThemeRecord::ThemeName},   {"WorkName", &ThemeRecord::WorkName},
    {"FilePath", &ThemeRecord::FilePath},     {"OrgPath", &ThemeRecord::OrgPath},
    {"ShapeKind", &ThemeRecord::ShapeKind},   {"OutColor", &ThemeRecord::OutColor},
    {"SelFlags", &ThemeRecord::SelFlags},     {"SelLayer", &ThemeRecord::SelLayer},
    {"SymSize", &ThemeRecord::SymSize},       {"SymStyle", &ThemeRecord::SymStyle},
    {"LabelBold", &ThemeRecord::LabelBold},   {"LabelColor", &ThemeRecord::LabelColor},
    {"LabelFont", &ThemeRecord::LabelFont},   {"LabelItalic", &ThemeRecord::LabelItalic},
    {"LabelField", &ThemeRecord::LabelField}, {"LabelSize", &ThemeRecord::LabelSize},
    {"GradOn", &ThemeRecord::GradOn},         {"GradField", &ThemeRecord::GradField},
    {"GradCount", &ThemeRecord::GradCount},   {"GradFile", &ThemeRecord::GradFile},
    {"TopColor", &ThemeRecord::TopColor},     {"BottomColor", &ThemeRecord::BottomColor},
    {"UniqueOn", &ThemeRecord::UniqueOn},     {"MinScale", &ThemeRecord::MinScale},
    {"MaxScale", &ThemeRecord::MaxScale},
};
static_assert(std::size(ThemeLine) == 27);

// Joins the lambdas so that std::visit picks the one matching the member pointer's type.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;  // spelled out for compilers without aggregate deduction (clang before 17)

// Only 0, 1, 2 and 4 are accepted; any other kind read from a file stops reading as out of range.
bool validShapeKind(int16_t kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 4; }

// ---- reading -------------------------------------------------------------------------------------

// What ends reading: thrown by the item readers, caught once in read().
struct Stop {
    // Refused for a wrong header or tag; Failed for a missing item, a non-number, or a value out
    // of range.
    Outcome outcome;
    QString reason;
};

// The items of the file one after the other, each converted to the kind it is read as. Every
// failure names the item by its number and its meaning.
class Items {
public:
    explicit Items(vb::ItemReader& in) : in_(in) {}

    // The count goes up before the read, so a failure names the item being read; any vb::Error
    // from the reader is reported as the file ending.
    QString text(const QString& what) {
        ++count_;
        try {
            return in_.readString();
        } catch (const vb::Error&) {
            throw Stop{Outcome::Failed, where(what) + QStringLiteral("：ファイルが終わっています")};
        }
    }
    void tag(const QString& expected) {
        if (text(expected).compare(expected, Qt::CaseInsensitive) != 0)
            throw Stop{Outcome::Refused, where(expected) + QStringLiteral("：別の項目があります")};
    }
    // The message quotes at most 40 characters of the bad text.
    double number(const QString& what) {
        const QString t = text(what);
        try {
            return vb::CDbl(t);
        } catch (const vb::Error&) {
            throw Stop{Outcome::Failed, where(what) + QStringLiteral("：「%1」は数値ではありません").arg(t.left(40))};
        }
    }
    // The number is read as a double first and narrowed by CInt, so a value it cannot hold is
    // reported as the double that was read.
    int16_t i16(const QString& what) {
        const double v = number(what);
        try {
            return vb::CInt(v);
        } catch (const vb::Error&) {
            throw outOfRange(what, v);
        }
    }
    int32_t i32(const QString& what) {
        const double v = number(what);
        try {
            return vb::CLng(v);
        } catch (const vb::Error&) {
            throw outOfRange(what, v);
        }
    }
    // Returned rather than thrown, so that callers write `throw items.outOfRange(...)`, also for
    // checks made after conversion (ShapeKind, CoordSys, counts).
    Stop outOfRange(const QString& what, double v) const {
        return Stop{Outcome::Failed, where(what) + QStringLiteral("：%1 は範囲外です").arg(v)};
    }
    void setScope(const QString& scope) { scope_ = scope; }

private:
    // For example "項目 12（ビュー 1：ViewName）"; before the first setScope the scope is empty.
    QString where(const QString& what) const {
        return QStringLiteral("項目 %1（%2%3）").arg(count_).arg(scope_, what);
    }
    vb::ItemReader& in_;
    // Counts every item, tags and header included, so the header is item 1, as readAll's own
    // message says.
    qint64 count_ = 0;
    QString scope_;
};

void readThemeLine(Items& items, ThemeRecord& theme) {
    for (const ThemeItem& item : ThemeLine) {
        const QString name = QString::fromLatin1(item.name);
        std::visit(Overload{
                       [&](QString ThemeRecord::*m) { theme.*m = items.text(name); },
                       [&](int16_t ThemeRecord::*m) {
                           theme.*m = items.i16(name);
                           if (m == &ThemeRecord::ShapeKind && !validShapeKind(theme.ShapeKind))
                               throw items.outOfRange(name, theme.ShapeKind);
                       },
                       [&](int32_t ThemeRecord::*m) { theme.*m = items.i32(name); },
                       [&](double ThemeRecord::*m) { theme.*m = items.number(name); },
                   },
                   item.member);
    }
}

// The first item, the view's position number, is read and dropped: a view is known by its order k.
void readView(Items& items, View& view, int k) {
    items.i32(QStringLiteral("位置"));
    // A view's window is stored left, top, width, height, unlike the main window's top, left,
    // height, width; encode writes both in the same orders.
    Place w;
    w.left = items.i32(QStringLiteral("ウィンドウの左端"));
    w.top = items.i32(QStringLiteral("ウィンドウの上端"));
    w.width = items.i32(QStringLiteral("ウィンドウの幅"));
    w.height = items.i32(QStringLiteral("ウィンドウの高さ"));
    ViewRecord record;
    record.ViewName = items.text(QStringLiteral("ViewName"));
    record.BackColor = items.i32(QStringLiteral("BackColor"));
    record.CoordSys = items.i16(QStringLiteral("CoordSys"));
    // The coordinate system picks an entry of the view sheet's list and the scale's geodesy; -1 is
    // the list with no entry picked, which the sheet stores once a text is typed into it.
    if (record.CoordSys < -1 || record.CoordSys > 3)
        throw items.outOfRange(QStringLiteral("CoordSys"), record.CoordSys);
    // Nothing is stored until every described item has been read and CoordSys checked. A failure
    // before this leaves the view at stage Begun, holding no values from the file.
    view.window = w;
    view.record = record;
    view.stage = View::Stage::Described;

    items.tag(TagExtent);
    view.extent.top = items.number(QStringLiteral("表示範囲の上端"));
    view.extent.bottom = items.number(QStringLiteral("表示範囲の下端"));
    view.extent.left = items.number(QStringLiteral("表示範囲の左端"));
    view.extent.right = items.number(QStringLiteral("表示範囲の右端"));
    items.tag(TagCenter);
    view.centerX = items.number(QStringLiteral("中心のX"));
    view.centerY = items.number(QStringLiteral("中心のY"));
    items.tag(TagLayLst);
    // A negative count is refused. A count above MaxThemes fails only on reaching theme MaxThemes
    // + 1, and the themes read before any failure stay in view.themes while the stage stays
    // Described.
    const int32_t count = items.i32(QStringLiteral("テーマ数"));
    if (count < 0) throw items.outOfRange(QStringLiteral("テーマ数"), count);
    for (int32_t t = 0; t < count; ++t) {
        if (t >= MaxThemes)
            throw Stop{Outcome::Failed, QStringLiteral("ビュー %1：テーマが %2 より多くあります").arg(k).arg(MaxThemes)};
        items.setScope(QStringLiteral("ビュー %1 テーマ %2：").arg(k).arg(t + 1));
        ThemeRecord theme;
        readThemeLine(items, theme);
        view.themes.push_back(std::move(theme));
    }
    view.stage = View::Stage::Complete;
}

// r.reached advances only after a whole section is read, so after a Stop it names the last
// complete section.
void readAll(Items& items, ReadResult& r) {
    Project& p = r.project;
    // The header is read as an item of any kind: a number or a short text is refused like a tag.
    if (!items.text(QStringLiteral("ヘッダー")).startsWith(HeaderStart, Qt::CaseInsensitive))
        throw Stop{Outcome::Refused, QStringLiteral("項目 1（ヘッダー）：プロジェクトファイルではありません")};
    p.ProjName = items.text(QStringLiteral("ProjName"));
    p.ProjPath = items.text(QStringLiteral("ProjPath"));
    r.reached = Section::Names;

    items.tag(TagFormSize);
    p.mainWindow.top = items.i32(QStringLiteral("メインウィンドウの上端"));
    p.mainWindow.left = items.i32(QStringLiteral("メインウィンドウの左端"));
    p.mainWindow.height = items.i32(QStringLiteral("メインウィンドウの高さ"));
    p.mainWindow.width = items.i32(QStringLiteral("メインウィンドウの幅"));
    r.reached = Section::MainWindow;

    items.tag(TagColor);
    std::array<int32_t, 4> global{};
    // GlobalColors are numbered from 1 in messages, ToolbarColors from 0.
    for (size_t i = 0; i < global.size(); ++i) global[i] = items.i32(QStringLiteral("GlobalColors %1").arg(i + 1));
    std::array<int32_t, 13> toolbar{};
    for (size_t i = 0; i < toolbar.size(); ++i) toolbar[i] = items.i32(QStringLiteral("ToolbarColors %1").arg(i));
    p.GlobalColors = global;
    p.ToolbarColors = toolbar;
    r.reached = Section::Colors;

    items.tag(TagMapInfo);
    // MaxViews is checked at the top of each pass, so a file that gives more views fails only
    // after MaxViews views have been read.
    const int16_t views = items.i16(QStringLiteral("ビュー数"));
    if (views < 0) throw items.outOfRange(QStringLiteral("ビュー数"), views);
    r.reached = Section::ViewCount;
    for (int k = 1; k <= views; ++k) {
        if (k > MaxViews) throw Stop{Outcome::Failed, QStringLiteral("ビューが %1 より多くあります").arg(MaxViews)};
        items.setScope(QStringLiteral("ビュー %1：").arg(k));
        // The view is added before readView, so a failure inside it still leaves the partly read
        // view in the result.
        p.views.emplace_back().stage = View::Stage::Begun;
        readView(items, p.views.back(), k);
    }
}

// ---- writing -------------------------------------------------------------------------------------

// A double in the fewest digits that read back to the same value, laid out as the runtime prints
// numbers: a fraction only when there is one, the exponent form from 1E+15 up and below 1E-04.
QByteArray doubleText(double value) {
    // A NaN or an infinity raises Overflow; zero, negative zero included, is written "0".
    if (!std::isfinite(value)) vb::raise(vb::err::Overflow);
    if (value == 0) return QByteArrayLiteral("0");
    char buf[64];
    // Scientific to_chars with no precision gives the shortest digits that read back to the same
    // double.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string s(buf, res.ptr);  // [-]d[.ddd]e(+|-)xx
    const size_t e = s.find('e');
    const bool negative = s[0] == '-';
    std::string digits;
    // digits holds the mantissa without its sign or point, n its length, and sci the exponent. For
    // example, 1234.5 gives "1.2345e+03", so digits "12345", n 5, sci 3, and the last branch
    // writes "1234.5".
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    const int sci = std::atoi(s.c_str() + e + 1);
    const int n = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    // For example, 1e15 gives "1E+15" and 1e-5 gives "1E-05", while 0.00012 (sci -4) gives
    // "0.00012" and 120 (digits "12", sci 2) gives "120".
    if (sci < -4 || sci >= 15) {
        out += digits[0];
        if (n > 1) out += '.' + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", sci < 0 ? '-' : '+', std::abs(sci));
        out += ex;
    } else if (sci < 0) {
        out += "0." + std::string(static_cast<size_t>(-sci - 1), '0') + digits;
    } else if (sci + 1 >= n) {
        out += digits + std::string(static_cast<size_t>(sci + 1 - n), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(sci + 1)) + '.' + digits.substr(static_cast<size_t>(sci + 1));
    }
    return QByteArray::fromStdString(out);
}

// The fields whose text must come back from CP932 unchanged, since each names a file.
bool namesFile(const char* field) {
    for (const char* name : {"ProjPath", "WorkName", "FilePath", "OrgPath", "SelLayer", "GradFile"})
        if (std::strcmp(field, name) == 0) return true;
    return false;
}

class Encoder {
public:
    QByteArray bytes;

    // Items on one line are joined by commas. Only a theme's 27 items and an extent's four share a
    // line; every other item has its own.
    void line(const std::vector<QByteArray>& items) {
        bool first = true;
        for (const QByteArray& item : items) {
            if (!first) bytes += ',';
            bytes += item;
            first = false;
        }
        bytes += "\r\n";
    }
    // int16_t and int32_t values are widened to int64_t by the callers before they come here.
    static QByteArray num(int64_t v) { return QByteArray::number(v); }
    static QByteArray num(double v) { return doubleText(v); }

    // A string item. A double quote or a line break would end it early and shift every item after
    // it. A file name must also come back as the same name: a character without a CP932 form would
    // come back as another one and name no file. Names taken from file names may hold bytes kept as
    // they were (paths.h); their CP932 reading is what the file can hold, and it resolves back to
    // the same file.
    QByteArray str(const char* field, const QString& text) {
        // The checks run on the display form that is written, while the error carries the text as
        // it was given.
        const QString shown = vb::displayPath(text);
        const QByteArray encoded = vb::toCp932(shown);
        const bool breaks = shown.contains(u'"') || shown.contains(u'\r') || shown.contains(u'\n');
        if (breaks || (namesFile(field) && vb::fromCp932(encoded) != shown)) {
            Unwritable u{QString::fromLatin1(field), text, view_, slot_, viewName_, themeName_};
            throw UnwritableText(std::move(u));
        }
        return '"' + encoded + '"';
    }
    // slot_ goes back to -1, so a failure in the view's own name names the view and no theme.
    void enterView(int k, const QString& name) {
        view_ = k;
        viewName_ = name;
        slot_ = -1;
        themeName_.clear();
    }
    void enterTheme(int slot, const QString& name) {
        slot_ = slot;
        themeName_ = name;
    }

private:
    // view_ stays 0 for the project-level fields, and message() then names no owner.
    int view_ = 0;
    int slot_ = -1;
    QString viewName_, themeName_;
};

std::vector<QByteArray> themeLine(Encoder& out, const ThemeRecord& theme) {
    std::vector<QByteArray> line;
    for (const ThemeItem& item : ThemeLine) {
        line.push_back(std::visit(Overload{
                               [&](QString ThemeRecord::*m) { return out.str(item.name, theme.*m); },
                               [&](int16_t ThemeRecord::*m) { return Encoder::num(int64_t{theme.*m}); },
                               [&](int32_t ThemeRecord::*m) { return Encoder::num(int64_t{theme.*m}); },
                               [&](double ThemeRecord::*m) { return Encoder::num(theme.*m); },
                           },
                           item.member));
    }
    return line;
}

// A field without a label shows as its own name, such as "Header" or "Tag".
QString fieldLabel(const QString& field) {
    static const std::pair<const char*, const char16_t*> labels[] = {
        {"ProjName", u"プロジェクト名"},       {"ProjPath", u"プロジェクトファイル"},
        {"ViewName", u"ビュー名"},             {"ThemeName", u"テーマ名"},
        {"WorkName", u"作業ファイル名"},       {"FilePath", u"ファイル"},
        {"OrgPath", u"編集前のファイル"},      {"SelFlags", u"選択状態"},
        {"SelLayer", u"選択レイヤ名"},         {"LabelFont", u"ラベルのフォント"},
        {"LabelField", u"ラベルのフィールド"}, {"GradField", u"グラデーションのフィールド"},
        {"GradFile", u"グラデーション設定ファイル"},
    };
    for (const auto& [name, label] : labels)
        if (field == QLatin1String(name)) return QString::fromUtf16(label);
    return field;
}

}  // namespace

// Always returns a result. Outcome is Complete only when readAll ends without throwing; failing to
// open the file also ends as Failed.
ReadResult read(vb::Io& io, const QString& path) {
    ReadResult r;
    try {
        vb::ItemReader in(path, io);
        Items items(in);
        readAll(items, r);
        r.outcome = Outcome::Complete;
    } catch (const Stop& stop) {
        r.outcome = stop.outcome;
        r.reason = stop.reason;
    } catch (const vb::Error& e) {  // the file cannot be opened or read
        r.outcome = Outcome::Failed;
        r.reason = e.Description();
    } catch (const std::bad_alloc&) {
        r.outcome = Outcome::Failed;
        r.reason = vb::standardText(vb::err::OutOfMemory);
    }
    return r;
}

// For example, view 2 "A", theme slot 0 "B" and field FilePath give "…：ビュー「A」テーマ「B」のファイル「text」".
QString Unwritable::message() const {
    QString owner;
    if (view > 0) owner += QStringLiteral("ビュー「%1」").arg(viewName);
    if (slot >= 0) owner += QStringLiteral("テーマ「%1」").arg(themeName);
    if (!owner.isEmpty()) owner += u'の';
    return QStringLiteral("VPJファイルに書けない文字があります：%1%2「%3」")
        .arg(owner, fieldLabel(field), text);
}

// Being a vb::Error with InvalidProcedureCall, it also stops any code that catches vb::Error;
// saveProject catches this type first to show its own message.
UnwritableText::UnwritableText(Unwritable item)
    : vb::Error(vb::err::InvalidProcedureCall, item.message()), item_(std::move(item)) {}

// Views are numbered from 1 here, and that number is the position item readView reads and drops.
QByteArray encode(const Project& p) {
    Encoder out;
    out.line({out.str("Header", QString::fromUtf16(Header))});
    out.line({out.str("ProjName", p.ProjName)});
    out.line({out.str("ProjPath", p.ProjPath)});
    out.line({out.str("Tag", TagFormSize)});
    const Place& m = p.mainWindow;
    for (int32_t v : {m.top, m.left, m.height, m.width}) out.line({Encoder::num(int64_t{v})});
    out.line({out.str("Tag", TagColor)});
    for (int32_t c : p.GlobalColors) out.line({Encoder::num(int64_t{c})});
    for (int32_t c : p.ToolbarColors) out.line({Encoder::num(int64_t{c})});
    out.line({out.str("Tag", TagMapInfo)});
    // The view count is written as it stands; the reader takes it as an int16_t and fails past
    // MaxViews.
    out.line({Encoder::num(static_cast<int64_t>(p.views.size()))});
    int k = 0;
    for (const View& view : p.views) {
        out.enterView(++k, view.record.ViewName);
        out.line({Encoder::num(int64_t{k})});
        const Place& w = view.window;
        for (int32_t v : {w.left, w.top, w.width, w.height}) out.line({Encoder::num(int64_t{v})});
        out.line({out.str("ViewName", view.record.ViewName)});
        out.line({Encoder::num(int64_t{view.record.BackColor})});
        out.line({Encoder::num(int64_t{view.record.CoordSys})});
        out.line({out.str("Tag", TagExtent)});
        const Extent& e = view.extent;
        out.line({Encoder::num(e.top), Encoder::num(e.bottom), Encoder::num(e.left), Encoder::num(e.right)});
        out.line({out.str("Tag", TagCenter)});
        out.line({Encoder::num(view.centerX)});
        out.line({Encoder::num(view.centerY)});
        out.line({out.str("Tag", TagLayLst)});
        out.line({Encoder::num(static_cast<int64_t>(view.themes.size()))});
        int slot = 0;
        for (const ThemeRecord& theme : view.themes) {
            out.enterTheme(slot++, theme.ThemeName);
            out.line(themeLine(out, theme));
        }
    }
    return out.bytes;
}

// The whole file is encoded first, so an UnwritableText is thrown before anything is written.
void write(vb::Io& io, const QString& path, const Project& p) { vb::writeFileAtomic(path, encode(p), io); }

}  // namespace project
