/*
 * Implements the recordset's cursor and field access. Positions 0 and 1 are FeatureId and Shape,
 * and attribute fields follow at their table index plus 2. Each value is read from the shared
 * layer data at the record number under the cursor. Field types are mapped from engine type codes
 * when a field is described, and misuse raises vb errors.
 */
#include "platform/map/records.h"

#include "platform/map/shapefile.h"
#include "platform/vb/error.h"

namespace gis {

// Any code not listed falls to Text. For example, engine 4 gives Long (3), and engine 10 gives
// Text (8).
int fieldtype::fromEngineType(int engineType) {
    switch (engineType) {
    case 1: return Boolean;                   // dbBoolean
    case 2: case 3: case 4: return Long;      // dbByte, dbInteger, dbLong
    case 5: case 6: case 7: return Double;    // dbCurrency, dbSingle, dbDouble
    case 8: return Date;                      // dbDate
    default: return Text;                     // dbText, dbMemo, dbChar
    }
}

// The field keeps only a pointer to its recordset and reads at call time. Its value therefore
// follows the cursor after MoveNext, and the recordset must outlive the field.
QVariant RecordField::Value() const { return rs_->value(index_); }

FeatureRecordset::FeatureRecordset(std::shared_ptr<const LayerData> data, std::vector<int> ids)
    : data_(std::move(data)), ids_(std::move(ids)) {}

void FeatureRecordset::MoveNext() {
    // Because of this check, pos_ never passes Count().
    if (EOF_()) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("カレントレコードがありません"));
    ++pos_;
}

QString FeatureRecordset::file() const { return data_ ? data_->path() : QString(); }

ShapefileVersion FeatureRecordset::version() const { return data_ ? data_->version() : ShapefileVersion{}; }

// The count is 2 when there is no data or no attribute table.
int FeatureRecordset::FieldCount() const {
    const AttributeTable* t = data_ ? data_->attributes() : nullptr;
    return 2 + (t ? t->fieldCount() : 0);
}

int FeatureRecordset::fieldIndex(const QString& name) const {
    if (name.compare(QLatin1String("FeatureId"), Qt::CaseInsensitive) == 0) return 0;
    if (name.compare(QLatin1String("Shape"), Qt::CaseInsensitive) == 0) return 1;
    const AttributeTable* t = data_ ? data_->attributes() : nullptr;
    if (!t) return -1;
    // An exact spelling wins over one that differs only in case.
    for (int i = 0; i < t->fieldCount(); ++i)
        if (t->fieldName(i) == name) return i + 2;
    // With fields "name" and "NAME", asking for "NAME" finds the second one. Asking for "Name"
    // finds the first.
    for (int i = 0; i < t->fieldCount(); ++i)
        if (t->fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i + 2;
    return -1;
}

RecordField FeatureRecordset::Fields(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("コレクションにその項目がありません：") + name);
    return Fields(i);
}

RecordField FeatureRecordset::Fields(int index) const {
    // Passing this check with an index of 2 or more implies that an attribute table exists, so
    // data_ is safe to use below.
    if (index < 0 || index >= FieldCount()) vb::raise(vb::err::SubscriptOutOfRange);
    if (index == 0) return RecordField(this, 0, QStringLiteral("FeatureId"), fieldtype::Long);
    if (index == 1) return RecordField(this, 1, QStringLiteral("Shape"), fieldtype::Shape);
    const AttributeTable* t = data_->attributes();
    return RecordField(this, index, t->fieldName(index - 2), fieldtype::fromEngineType(t->fieldType(index - 2)));
}

int FeatureRecordset::FeatureId() const {
    if (EOF_()) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("カレントレコードがありません"));
    // The ids are 0-based, so record 0 is FeatureId 1.
    return ids_[static_cast<size_t>(pos_)] + 1;
}

Shape FeatureRecordset::shape() const {
    if (EOF_()) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("カレントレコードがありません"));
    return data_->shape(ids_[static_cast<size_t>(pos_)]);
}

QVariant FeatureRecordset::value(int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= FieldCount()) vb::raise(vb::err::SubscriptOutOfRange);
    // Fields 0 and 1 check for EOF inside FeatureId and shape. The check below covers the
    // attribute fields.
    if (fieldIndex == 0) return FeatureId();
    if (fieldIndex == 1) return QVariant::fromValue(shape());
    if (EOF_()) vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("カレントレコードがありません"));
    return data_->attributes()->value(ids_[static_cast<size_t>(pos_)], fieldIndex - 2);
}

// add pushes names and values together, so Count() bounds both.
QVariant IdentifyResult::Item(int index) const {
    if (index < 0 || index >= Count()) vb::raise(vb::err::SubscriptOutOfRange);
    return values_[static_cast<size_t>(index)];
}

QString IdentifyResult::Name(int index) const {
    if (index < 0 || index >= Count()) vb::raise(vb::err::SubscriptOutOfRange);
    return names_[static_cast<size_t>(index)];
}

}  // namespace gis
