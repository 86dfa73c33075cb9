#pragma once
// The condition search without its dialog: the walk over the dialog's table copy that rebuilds a
// theme's selection, and the theme the dialog searches for.
//
// The dialog holds at load the theme whose table it copied (searchTargetOf) and hands that hold to
// every search, so a search always writes to that theme wherever it stands now, also when the user
// has meanwhile switched the active view or theme, or moved the theme in its list. A condition that
// is refused, or a theme that is gone, throws Refused before anything changes: the dialog then shows
// the message and neither redraws the map nor sends "JYO", so the selection stays as it was.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "attributes/condition.h"
#include "core/themehold.h"
#include "platform/map/shapeversion.h"

struct VELMM1;

namespace dbf {
class Recordset;
}

namespace attributes {

// The search modes, by the index of the button pressed.
enum SearchMode : int16_t {
    NewSelection = 0,     // "新規の選択フューチャとする": the condition holds
    AddToSelection = 1,   // "既存選択フューチャに追加": the condition holds or the record was selected
    WithinSelection = 2,  // "既存選択フューチャから選択": the record was selected and the condition
                          // holds (evaluated for selected records only)
};

struct SearchResult {
    QString SelFlags;           // one "1" or "0" per record walked, in record order
    std::vector<int32_t> hits;  // the 1-based numbers of the selected records, in record order
    int32_t records = 0;        // the records read
    bool stored = true;         // KENSAKU: the hits became the selection (not more than it holds)
};

// Walks rs from its first row to its end. Character r of oldFlags is the earlier selection of record
// r ("1" selected; a record beyond the flags' length counts as not selected). A mode other than the
// three selects nothing.
SearchResult searchTable(dbf::Recordset& rs, const SearchCondition& condition, int mode, const QString& oldFlags);

// The theme a condition search dialog was opened for.
using SearchTarget = core::ThemeHold;

// A hold on the current theme of a view; none when the view number is out of range or the view has
// no current theme with a name.
std::optional<SearchTarget> searchTargetOf(VELMM1& m1, int16_t view);

// KENSAKU for the target theme: parses conditionText against rs's fields, walks rs with the theme's
// SelFlags as the earlier selection, then stores the result as the theme's SelFlags (numbering the
// records of the theme's files of version `searched`, the files as they were before rs was read
// from them; joined with the earlier selection's version where it keeps it, core::keptWith),
// JyoList (sized 0 to the record count) and JyoCount, and sets JyoMode to 1, ready for "JYO".
// Throws Refused (condition, or ThemeGone for a theme deleted since) before anything changes. More
// hits than the selection list holds are found and listed, but stored as no selection (`stored`
// false): the old one stays whole.
SearchResult KENSAKU(VELMM1& m1, const SearchTarget& target, dbf::Recordset& rs, const QString& conditionText,
                     int mode, const gis::ShapefileVersion& searched);

// The result line: "120レコード中 7件を検出しました".
QString resultLine(const SearchResult& result);

// A record number as the result list shows it: six digits with leading zeros ("000001"), more from
// 1000000 on.
QString recordNumberText(int32_t record);

}  // namespace attributes
