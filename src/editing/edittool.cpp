#include "editing/edittool.h"

#include "core/velmm1.h"

namespace editing {

EditCommand editCommand(const QString& toolbarTag, int16_t index) {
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
    if (shapeKind < 0 || shapeKind > 2) return QStringLiteral("このテーマには%1は出来ません").arg(what);
    return QStringLiteral("このテーマは%1テーマです、%2は出来ません").arg(QString::fromUtf16(kinds[shapeKind]), what);
}

int64_t bufferFeatures(const VELMM1& m1, bool points) {
    if (m1.VertexCount <= 0) return 0;
    if (points) return m1.VertexCount;
    int64_t marks = 0;
    for (int32_t i = 0; i < m1.VertexCount; ++i)
        if (m1.VertexX(i) == FeatureMarkX && m1.VertexY(i) == 0) ++marks;
    const bool trailing = m1.VertexX(m1.VertexCount - 1) == FeatureMarkX && m1.VertexY(m1.VertexCount - 1) == 0;
    return trailing ? marks : marks + 1;
}

}  // namespace editing
