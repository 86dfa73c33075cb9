/*
 * Builds the command toolbars' buttons from the image lists' tags and the tooltip table.
 * Toolbar_Layout walks the main list over rows 1 to 3, then, for indexes 1 to 3, the shape list
 * over row 3 alone; both walks share one x array, so row 3 continues after any buttons the main
 * list put there.
 */
#include "core/toolbar_layout.h"

#include "core/velmm1.h"
#include "platform/vb/error.h"

namespace core {

const QStringList& Toolbar_Tags(ToolbarImageList list) {
    static const QStringList btn = [] {
        QStringList t{"1", "1", "1", "1", "1B", "1", "1", "1", "1"};
        // Eleven images tagged "9", which names no row: they make no button but keep the later
        // images' numbers.
        for (int i = 0; i < 11; ++i) t << "9";
        t << QStringList{"2", "2", "2", "2B", "2", "2", "2", "2", "2", "2", "2", "2", "2"};
        t << "9";
        return t;
    }();
    static const QStringList point{"3", "3", "3"};
    static const QStringList line = [] {
        QStringList t{"3"};
        for (int i = 0; i < 13; ++i) t << "9";
        return t;
    }();
    static const QStringList poly = [] {
        QStringList t{"3", "3", "3"};
        for (int i = 0; i < 14; ++i) t << "9";
        return t;
    }();
    switch (list) {
    case PointImg: return point;
    case LineImg: return line;
    case PolyImg: return poly;
    default: return btn;
    }
}

namespace {

void walk(const VELMM1& m1, ToolbarLayout& out, const QStringList& tags, ToolbarImageList list, int firstRow,
          int lastRow, int* x, int gapWidth) {
    for (int i = 0; i < tags.size(); ++i) {
        const QString& tag = tags[i];
        for (int row = firstRow; row <= lastRow; ++row) {
            if (tag.left(1).compare(QString::number(row), Qt::CaseInsensitive) != 0) continue;
            int& n = out.count[row];
            ++n;
            // The first button of a row stays at the row's start; each later one moves 400 right
            // of the previous position plus any gap its "B" added: tags "1","1","1","1","1B","1"
            // put the sixth at 2000 + gapWidth.
            if (n > 1) x[row] += 400;
            ToolbarButton b{row, n - 1, x[row], list, i + 1, {}};
            if (tag.mid(1, 1).compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0) x[row] += gapWidth;
            out.buttons.push_back(b);
            // Past button 50 this raises: the button stands without its tooltip and the build ends.
            out.buttons.back().tooltip = m1.ToolTipTable(row, n - 1);
        }
    }
}

}  // namespace

ToolbarLayout Toolbar_Layout(const VELMM1& m1, int16_t index, int gapWidth) {
    static const QStringList tags[4] = {Toolbar_Tags(BTNimg1), Toolbar_Tags(PointImg), Toolbar_Tags(LineImg),
                                        Toolbar_Tags(PolyImg)};
    return Toolbar_Layout(m1, index, gapWidth, tags);
}

ToolbarLayout Toolbar_Layout(const VELMM1& m1, int16_t index, int gapWidth, const QStringList (&tags)[4]) {
    ToolbarLayout out;
    if (index < 0 || index > 3) return out;
    int x[4] = {0, 0, 0, 6200};
    try {
        walk(m1, out, tags[0], BTNimg1, 1, 3, x, gapWidth);
        if (index >= 1) walk(m1, out, tags[index], static_cast<ToolbarImageList>(index), 3, 3, x, gapWidth);
    } catch (const vb::Error&) {
        // The buttons built so far stay in the layout, the last one without its tooltip.
        out.complete = false;
    }
    return out;
}

}  // namespace core
