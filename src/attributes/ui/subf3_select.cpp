// The attribute window's row selection and sort: the rows of the features selected on the map
// marked and kept, the steps between kept rows, select all and clear, and the sort panel. Rows the
// user selects in the grid are the grid's own row selection: they change neither the theme's
// selection nor the map.
//
// A row is paired with its record number (its row in the table's natural order), never with its
// position: after a sort the highlight still marks the flagged records, and the steps still go to
// them in the order the grid shows.
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <algorithm>

#include "attributes/ui/subf3.h"
#include "core/ui/velmf.h"
#include "mapview/ui/filefollow.h"
#include "mapview/ui/mapf.h"
#include "platform/vb/error.h"

void SUBF3::BookMK() {
    vb::trapSilently("BookMK", [&] {
        // The grid shows the selection of the window's theme as it is now: rows lit by an earlier
        // marking (the selection before a condition search, or one dropped since) or by the user go
        // first, and so do the rows kept for the steps. With nothing selected that is all; the
        // current row stays. The flags mark rows of the table as it is now only while they number
        // its files as they are now: a selection of another version is dropped and told first.
        if (const auto at = Theme.site(cx.m1)) mapview::ui::followDisk(cx, at->view, at->slot);
        const ThemeRecord* t = followTheme();
        if (!t) return;
        SelMarks.clear();
        SelRecNos.clear();
        SelMarkCount = 0;
        while (TDBGrid1->SelBookmarks().Count() != 0) TDBGrid1->SelBookmarks().Remove(0);
        // The window's theme's own selection: SelCount counts the current theme's, which may be another.
        const QString flags = t->SelFlags;
        if (!flags.contains(u'1')) return;
        dbf::Recordset* rs = recordset();
        rs->MoveFirst();
        for (int32_t k = 1; !rs->Eof(); rs->MoveNext(), ++k) {
            const int r = rs->physicalRow() + 1;
            if (r <= flags.size() && flags[r - 1] == u'1') {
                SelMarks << rs->Bookmark();
                SelRecNos << k;
            }
        }
        SelMarkCount = static_cast<int32_t>(SelMarks.size());
        for (const QByteArray& mark : SelMarks) TDBGrid1->SelBookmarks().Add(mark);
        rs->MoveFirst();
        TDBGrid1->followRecord();
    });
}

void SUBF3::BookAL() {
    vb::trapSilently("BookAL", [&] {
        dbf::Recordset* rs = recordset();
        rs->MoveLast();
        QList<QByteArray> marks;
        marks.reserve(rs->RecordCount());
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) marks << rs->Bookmark();
        for (const QByteArray& mark : marks) TDBGrid1->SelBookmarks().Add(mark);
        TDBGrid1->followRecord();
    });
}

void SUBF3::Sel_Clear() {
    vb::trapSilently("Sel_Clear", [&] {
        while (TDBGrid1->SelBookmarks().Count() != 0) TDBGrid1->SelBookmarks().Remove(0);
        TDBGrid1->Refresh();
    });
}

void SUBF3::refreshKeptPositions() {
    std::vector<std::pair<int32_t, QByteArray>> kept;
    for (const QByteArray& mark : SelMarks) {
        const int row = TDBGrid1->gridModel()->rowOf(mark);
        if (row >= 0) kept.emplace_back(row + 1, mark);
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SelMarks.clear();
    SelRecNos.clear();
    for (const auto& [position, mark] : kept) {
        SelRecNos << position;
        SelMarks << mark;
    }
    SelMarkCount = static_cast<int32_t>(SelMarks.size());
}

namespace {

// Goes to position `target` (1-based): a relative move from the current row, or straight there
// when the recordset stands past either end.
void stepTo(ui::DBGrid& grid, dbf::Recordset& rs, int32_t target) {
    const int p = rs.AbsolutePosition() + 1;
    if (p >= 1) grid.MoveRelative(target - p);
    else {
        rs.setAbsolutePosition(target - 1);
        grid.followRecord();
    }
    grid.SelBookmarks().Add(rs.Bookmark());
}

}  // namespace

void SUBF3::Sel_Next() {
    vb::trapSilently("Sel_Next", [&] {
        if (SelMarkCount == 0) return;
        refreshKeptPositions();
        if (SelMarkCount == 0) return;
        dbf::Recordset* rs = recordset();
        const int32_t p = rs->AbsolutePosition() + 1;
        int i = 0;
        while (i < SelMarkCount && SelRecNos[i] <= p) ++i;
        if (i == SelMarkCount) i = 0;
        stepTo(*TDBGrid1, *rs, SelRecNos[i]);
    });
}

void SUBF3::Sel_Prev() {
    vb::trapSilently("Sel_Prev", [&] {
        if (SelMarkCount == 0) return;
        refreshKeptPositions();
        if (SelMarkCount == 0) return;
        dbf::Recordset* rs = recordset();
        int32_t p = rs->AbsolutePosition() + 1;
        if (p == 0) p = rs->RecordCount() + 1;  // past the end: the last kept row is the previous one
        int i = SelMarkCount - 1;
        while (i >= 0 && SelRecNos[i] >= p) --i;
        if (i < 0) i = SelMarkCount - 1;
        stepTo(*TDBGrid1, *rs, SelRecNos[i]);
    });
}

void SUBF3::SETSORT() {
    vb::trapSilently("SETSORT", [&] {
        Combo1->clear();
        Combo2->clear();
        Combo2->addItem(QStringLiteral("なし"));
        dbf::Recordset* rs = recordset();
        for (int i = 0; i < rs->Fields().Count(); ++i) {
            Combo1->addItem(rs->Fields(i).Name());
            Combo2->addItem(rs->Fields(i).Name());
        }
        Combo1->setCurrentIndex(0);
        Combo2->setCurrentIndex(0);
    });
}

void SUBF3::Check_Click(int16_t pair, int16_t index) {
    QPushButton* const* boxes = pair == 1 ? Check1 : Check2;
    if (index < 0 || index > 1) return;
    // Exactly one box of the pair stays ticked.
    boxes[1 - index]->setChecked(!boxes[index]->isChecked());
}

void SUBF3::Sort_Start() {
    vb::trapSilently("Sort_Start", [&] {
        QString text = Combo1->currentText();
        if (Check1[1]->isChecked()) text += QStringLiteral(" DESC");
        if (Combo2->currentIndex() > 0) {
            text += u',' + Combo2->currentText();
            if (Check2[1]->isChecked()) text += QStringLiteral(" DESC");
        }
        Sort_Sub(text);
    });
    Picture1->setVisible(false);
}

void SUBF3::Sort_Cancel() { Picture1->setVisible(false); }

void SUBF3::Sort_Sub(const QString& text) {
    vb::trapSilently("Sort_Sub", [&] {
        dbf::RecordsetPtr r1 = Data1->Recordset();
        if (!r1) vb::raise(vb::err::ObjectRequired);
        const QString before = r1->Sort();
        r1->setSort(text);
        dbf::RecordsetPtr r2;
        try {
            r2 = r1->OpenRecordset(r1->Type());
        } catch (const vb::Error&) {
            r1->setSort(before);  // the order stays as it was
            throw;
        }
        dbf::RecordsetPtr r3 = r2->OpenRecordset(r1->Type());
        Data1->setRecordset(r3);
        Data1->setReadOnly(true);
        r2->Close();
        r1->Close();
        TDBGrid1->Refresh();
    });
}
