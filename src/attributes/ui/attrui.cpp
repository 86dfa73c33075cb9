#include "attributes/ui/attrui.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "platform/dbf/dao.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/ui/listview.h"
#include "platform/vb/paths.h"

namespace attrui {

double textWidthTwips(const QWidget& w, const QString& text) {
    return vb::pixelsToTwipsX(QFontMetrics(w.font()).horizontalAdvance(text));
}

void tableOpenFailed(AppContext& cx, const QString& source, const vb::Error& e) {
    cx.dialogs->MsgBox(QStringLiteral("属性テーブルを開けません：") + vb::displayPath(source) + u'\n' + e.Description(),
                       ui::vbOKOnly + ui::vbExclamation);
}

void openTableCopy(AppContext& cx, dbf::Data& data, const QString& source, const QString& name) {
    try {
        if (source.isEmpty()) vb::raise(vb::err::FileNotFound);
        // A copy taken again goes over the one the data control holds open.
        data.release();
        dbf::copyTable(cx.io, source, cx.path(name + QStringLiteral(".dbf")));
        vb::doEvents();
        data.setDatabaseName(cx.programFolder);
        data.setRecordSource(name);
        data.setRecordsetType(dbf::Data::vbRSTypeSnapShot);
        data.Refresh();
        vb::doEvents();
    } catch (const vb::Error& e) {
        tableOpenFailed(cx, source, e);
        throw;
    }
}

bool TableCopy::isOf(vb::Io& io, const QString& table) const {
    return table == source && dbf::tableDigest(io, table) == digest;
}

void TableCopy::take(AppContext& cx, dbf::Data& data, const QString& table, const QString& name) {
    source = table;
    digest = dbf::tableDigest(cx.io, table);
    openTableCopy(cx, data, table, name);
}

void hitListColumns(const QWidget& form, dbf::Data& data, ui::ListView& list,
                    const std::function<void(const QString&)>& eachField) {
    list.ColumnHeaders().Clear();
    list.ColumnHeaders().Add(QStringLiteral("レコード№"), textWidthTwips(form, QStringLiteral("xxxxxxxxxxx")));
    dbf::RecordsetPtr rs = data.Recordset();
    if (!rs) return;
    const bool any = rs->RecordCount() > 0;
    if (any) rs->MoveFirst();
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        const QString name = rs->Fields(i).Name();
        double w = 1.5 * textWidthTwips(form, any ? dbf::valueText(rs->Fields(i).Value()) : QString());
        w = std::max(w, textWidthTwips(form, name));
        list.ColumnHeaders().Add(name, w);
        if (eachField) eachField(name);
    }
    list.ListItems().Clear();
    list.setSorted(false);
}

}  // namespace attrui
