/*
 * Maps a toolbar tag and a button index to an edit command, and derives from the command the
 * digitising mode, the theme kind it needs and the Japanese refusal for a mismatch. The feature
 * counters walk the vertex buffer for mark entries, whose X is PartMarkX or FeatureMarkX and whose
 * Y is 0, to count lines and polygons.
 */
#include "editing/edittool.h"

#include "core/velmm1.h"

namespace editing {

EditCommand editCommand(const QString& toolbarTag, int16_t index) {
    // Spaces around the Tag are ignored; an unknown tag or index gives None.
    const QString tag = toolbarTag.trimmed();
    if (tag == QLatin1String("1")) {
        switch (index) {
        case 0: return EditCommand::AddPoints;
        case 1: return EditCommand::MovePoint;
        case 2: return EditCommand::DeleteFeatures;
        default: return EditCommand::None;
        }
    }
    if (tag == QLatin1String("2")) return index == 0 ? EditCommand::AddLines : EditCommand::None;
    if (tag == QLatin1String("3")) {
        switch (index) {
        case 0: return EditCommand::AddPolygons;
        case 1: return EditCommand::AddRectangles;
        case 2: return EditCommand::AddCircles;
        default: return EditCommand::None;
        }
    }
    return EditCommand::None;
}

int16_t editModeOf(EditCommand command) {
    switch (command) {
    case EditCommand::AddPoints: return 1;
    case EditCommand::AddLines: return 2;
    case EditCommand::AddPolygons: return 3;
    case EditCommand::AddRectangles: return 4;
    case EditCommand::AddCircles: return 5;
    default: return 0;
    }
}

// An editMode of 0 never matches, since only add commands map to 1 .. 5 and every other button
// maps to 0.
bool inputShownBy(const QString& toolbarTag, int16_t editMode) {
    // Each toolbar has at most three buttons.
    for (int16_t i = 0; i <= 2; ++i)
        if (editMode != 0 && editModeOf(editCommand(toolbarTag, i)) == editMode) return true;
    return false;
}

int16_t themeKindOf(EditCommand command) {
    switch (command) {
    case EditCommand::AddPoints:
    case EditCommand::MovePoint: return 0;
    case EditCommand::AddLines: return 1;
    case EditCommand::AddPolygons:
    case EditCommand::AddRectangles:
    case EditCommand::AddCircles: return 2;
    default: return -1;
    }
}

QString kindRefusal(EditCommand command, int16_t shapeKind) {
    const int16_t wanted = themeKindOf(command);
    if (wanted < 0 || wanted == shapeKind) return {};
    QString what;
    switch (command) {
    case EditCommand::AddPoints: what = QStringLiteral("ポイントの追加"); break;
    case EditCommand::MovePoint: what = QStringLiteral("ポイントの移動"); break;
    case EditCommand::AddLines: what = QStringLiteral("ラインの追加"); break;
    default: what = QStringLiteral("ポリゴンの追加"); break;
    }
    static const char16_t* const kinds[] = {u"ポイント", u"ライン", u"ポリゴン"};
    // A kind outside 0 .. 2 gets a text without a kind name instead of indexing past kinds.
    if (shapeKind < 0 || shapeKind > 2) return QStringLiteral("このテーマには%1は出来ません").arg(what);
    return QStringLiteral("このテーマは%1テーマです、%2は出来ません").arg(QString::fromUtf16(kinds[shapeKind]), what);
}

namespace {

bool isMarkAt(const VELMM1& m1, int32_t i, double markX) { return m1.VertexX(i) == markX && m1.VertexY(i) == 0; }

// The FeatureMarks of entries 0 .. n - 1 plus the last feature (n > 0).
int64_t linesUpTo(const VELMM1& m1, int32_t n) {
    int64_t marks = 0;
    for (int32_t i = 0; i < n; ++i)
        if (isMarkAt(m1, i, FeatureMarkX)) ++marks;
    // A trailing FeatureMark already closes the last feature, so it is not counted again:
    // P,P,F,P,P gives 1 mark + 1 = 2, and P,P,F gives 1.
    return isMarkAt(m1, n - 1, FeatureMarkX) ? marks : marks + 1;
}

}  // namespace

int64_t bufferFeatures(const VELMM1& m1, bool points) {
    if (m1.VertexCount <= 0) return 0;
    if (points) return m1.VertexCount;
    return linesUpTo(m1, m1.VertexCount);
}

int64_t inputFeatures(const VELMM1& m1, bool points) {
    if (points || m1.VertexCount <= 0) return bufferFeatures(m1, points);
    int32_t n = m1.VertexCount;
    while (n > 0 && isMarkAt(m1, n - 1, PartMarkX)) --n;
    // Trailing PartMarks are dropped only when a FeatureMark stands before them, else the whole
    // count is used: P,P,F,Part gives n = 3 and 1 feature, where bufferFeatures gives 2.
    if (n == 0 || !isMarkAt(m1, n - 1, FeatureMarkX)) n = m1.VertexCount;
    return linesUpTo(m1, n);
}

}  // namespace editing
