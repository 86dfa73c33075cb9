/*
 * Runs a condition search and writes its hits into the held theme's selection. KENSAKU checks that
 * the theme still exists and parses the condition before walking the records, so a refusal throws
 * before the walk. It stores the flags and the hit list only when the hits fit the selection list.
 * searchTargetOf yields the hold that KENSAKU later takes.
 */
#include "attributes/search.h"

#include "core/selflags.h"
#include "core/velmm1.h"
#include "platform/dbf/dao.h"

namespace attributes {

SearchResult searchTable(dbf::Recordset& rs, const SearchCondition& condition, int mode, const QString& oldFlags) {
    SearchResult result;
    const int rows = rs.RecordCount();
    result.SelFlags.reserve(rows);
    // Records are 1-based, so record r reads flag r - 1; the size check leaves records past the
    // flags unselected.
    auto wasSelected = [&](int32_t r) { return r <= oldFlags.size() && oldFlags[r - 1] == u'1'; };
    int32_t r = 1;
    if (rows > 0) rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext(), ++r) {
        bool match = false;
        switch (mode) {
        case NewSelection: match = condition.evaluate(rs); break;
        // The || and && short-circuit: adding skips evaluation for records already selected, and
        // narrowing skips it for unselected ones.
        case AddToSelection: match = wasSelected(r) || condition.evaluate(rs); break;
        case WithinSelection: match = wasSelected(r) && condition.evaluate(rs); break;
        default: break;
        }
        result.SelFlags.append(match ? u'1' : u'0');
        if (match) result.hits.push_back(r);
    }
    // r ends one past the last record walked, so 3 records leave r at 4 and records at 3.
    result.records = r - 1;
    return result;
}

std::optional<SearchTarget> searchTargetOf(VELMM1& m1, int16_t view) {
    if (view < m1.CurTheme.LBound() || view > m1.CurTheme.UBound()) return std::nullopt;
    const SearchTarget target(m1, view, m1.CurTheme(view) - 1);
    if (target.empty()) return std::nullopt;
    return target;
}

SearchResult KENSAKU(VELMM1& m1, const SearchTarget& target, dbf::Recordset& rs, const QString& conditionText,
                     int mode, const gis::ShapefileVersion& searched) {
    ThemeRecord* held = target.record(m1);
    if (!held) throw Refused(Refused::Reason::ThemeGone);
    const SearchCondition condition = SearchCondition::parse(conditionText, tableFields(rs));
    ThemeRecord& theme = *held;
    SearchResult result = searchTable(rs, condition, mode, theme.SelFlags);
    // The hits become the selection list: more than it holds leave the old selection whole.
    result.stored = int64_t(result.hits.size()) <= m1.SelList.size();
    if (!result.stored) return result;

    // Sized before anything is stored, so a failure leaves the old selection whole.
    VbArray<int32_t> list;
    // Indices 0 to records leave room for every hit, because a record is hit at most once.
    list.ReDim(0, result.records);
    for (size_t i = 0; i < result.hits.size(); ++i) list(static_cast<int64_t>(i)) = result.hits[i];
    core::setSelFlags(theme, result.SelFlags, mode == NewSelection ? searched : core::keptWith(theme, searched));
    m1.JyoList = std::move(list);
    m1.JyoCount = static_cast<int32_t>(result.hits.size());
    m1.JyoMode = 1;
    return result;
}

QString resultLine(const SearchResult& result) {
    return QStringLiteral("%1レコード中 %2件を検出しました").arg(result.records).arg(static_cast<qsizetype>(result.hits.size()));
}

QString recordNumberText(int32_t record) { return QStringLiteral("%1").arg(record, 6, 10, QLatin1Char('0')); }

}  // namespace attributes
