/*
 * Writes and reads a map window's label file through the item writer and reader. storeLabels
 * writes the count first, then each label's two lines, and commits only after every label is
 * written. readLabels reads the count, refuses one out of range, then loads that many labels in
 * order. Store checks its text and works out the anchor before writing anything, so a refused
 * label puts nothing of itself into the file.
 */
#include "mapview/featurelabel.h"

#include <algorithm>

#include "platform/map/maplayer.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/itemfile.h"
#include "platform/vb/text.h"

namespace mapview {

namespace {

// A number item read strictly: the whole item must be a number.
double number(vb::ItemReader& in) { return vb::CDbl(in.readString()); }

// A text is writable when it has no quote, CR, LF or NUL and comes back unchanged from a round
// trip through CP932. Any character CP932 cannot encode comes back different and fails the
// comparison.
bool writable(const QString& text) {
    if (text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0))) return false;
    return vb::fromCp932(vb::toCp932(text)) == text;
}

}  // namespace

void FeatureLabel::FixLine() {
    if (ShapeType != gis::ShapeTypeLine) return;
    gis::Line* line = Shape.line();
    if (!line || line->Parts().Count() == 0) return;
    gis::Points& part = line->Parts().Item(0);
    if (part.Count() == 0) return;
    if (part.Item(0).X() > part.Item(part.Count() - 1).X()) part.Reverse();
}

// A line label is kept at the vertex in the middle of its first part (the index of half the vertex
// count, halves to the even one). A label whose line is already a stored point keeps that point.
gis::Point FeatureLabel::Anchor() const {
    if (ShapeType == gis::ShapeTypeLine) {
        if (const gis::Line* line = Shape.line()) {
            const gis::Points& part = line->Parts().Item(0);
            // For 5 vertices the middle is CInt(2.5), which rounds to the even 2; for 4 vertices
            // it is 2. The min keeps the index inside the part.
            const int middle = vb::CInt(part.Count() / 2.0);
            return part.Item(std::min(middle, part.Count() - 1));
        }
    }
    if (const gis::Point* p = Shape.point()) return *p;
    gis::Point first;
    if (!Shape.firstPoint(first)) vb::raise(vb::err::InvalidProcedureCall);
    return first;
}

QString labelTextMessage(const QString& text) {
    return QStringLiteral("ラベル「%1」はラベルファイルに保存できない文字を含んでいます").arg(text);
}

void FeatureLabel::Store(vb::ItemWriter& out) const {
    if (!writable(Text)) vb::raise(vb::err::InvalidProcedureCall, labelTextMessage(Text));
    const gis::Point at = Anchor();
    out.write({QVariant::fromValue<int>(ShapeType), Height, Text});
    out.write({at.X(), at.Y()});
}

void FeatureLabel::Load(vb::ItemReader& in) {
    // Every item is read before any field is assigned, so an item that fails leaves the label as
    // it was. The shape becomes the stored point whatever the type.
    const int16_t type = vb::CInt(number(in));
    const double height = number(in);
    QString text = in.readString();
    const double x = number(in);
    const double y = number(in);
    ShapeType = type;
    Height = height;
    Text = std::move(text);
    Shape = gis::Point(x, y);
}

void storeLabels(vb::Io& io, const QString& path, const std::vector<FeatureLabel>& labels) {
    vb::ItemWriter out(path, io);
    out.write({QVariant::fromValue<int>(static_cast<int>(labels.size()))});
    for (const FeatureLabel& label : labels) label.Store(out);
    out.commit();
}

std::vector<FeatureLabel> readLabels(vb::Io& io, const QString& path) {
    vb::ItemReader in(path, io);
    const int32_t count = vb::CLng(number(in));
    if (count < 0 || count > MaxLabels) vb::raise(vb::err::Overflow);
    std::vector<FeatureLabel> labels;
    for (int32_t k = 0; k < count; ++k) {
        FeatureLabel label;
        label.Load(in);
        labels.push_back(std::move(label));
    }
    return labels;
}

}  // namespace mapview
