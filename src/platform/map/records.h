#pragma once
// The recordset that a map layer's Records, SearchShape and SearchByDistance return: one record per
// feature, in ascending FeatureId. Fields: 0 "FeatureId" (the 1-based record number in the
// shapefile), 1 "Shape" (its geometry), then the attribute fields of the layer's table in table order.
// A recordset is positioned on its first record from creation.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/map/shapes.h"
#include "platform/map/shapeversion.h"

namespace gis {

class LayerData;

// Field type codes of the map's recordsets (the map control's own codes, which differ from the
// data engine's: text is 8 here, 10 in the engine).
namespace fieldtype {
inline constexpr int Shape = 0;  // the geometry field
inline constexpr int Long = 3;
inline constexpr int Double = 5;
inline constexpr int Date = 7;
inline constexpr int Text = 8;
inline constexpr int Boolean = 11;
// The map code of a data engine type code (memo reads as text).
int fromEngineType(int engineType);
}  // namespace fieldtype

class FeatureRecordset;

class RecordField {
public:
    const QString& Name() const { return name_; }
    int Type() const { return type_; }
    // The value in the current record: FeatureId an int, Shape a gis::Shape, attributes as the
    // table holds them (Null for a blank value). Raises InvalidProcedureCall (5) at EOF.
    QVariant Value() const;

private:
    friend class FeatureRecordset;
    RecordField(const FeatureRecordset* rs, int index, QString name, int type)
        : rs_(rs), index_(index), name_(std::move(name)), type_(type) {}
    const FeatureRecordset* rs_;
    int index_;
    QString name_;
    int type_;
};

class FeatureRecordset {
public:
    // ids: 0-based record numbers, ascending.
    FeatureRecordset(std::shared_ptr<const LayerData> data, std::vector<int> ids);

    int Count() const { return static_cast<int>(ids_.size()); }
    int RecordCount() const { return Count(); }
    bool EOF_() const { return pos_ >= Count(); }
    bool IsEOF() const { return EOF_(); }
    void MoveFirst() { pos_ = 0; }
    void MoveNext();  // at EOF raises InvalidProcedureCall (5)
    void MoveLast() { pos_ = Count() > 0 ? Count() - 1 : 0; }
    int AbsolutePosition() const { return pos_; }

    int FieldCount() const;
    // Raises InvalidProcedureCall (5) for an unknown name (names compare without regard to case)
    // and SubscriptOutOfRange (9) for a position out of range.
    RecordField Fields(const QString& name) const;
    RecordField Fields(int index) const;
    int fieldIndex(const QString& name) const;  // -1 when absent

    // The current record's values; raise InvalidProcedureCall (5) at EOF.
    int FeatureId() const;
    Shape shape() const;
    QVariant value(int fieldIndex) const;

    // The 0-based record numbers of the features, ascending.
    const std::vector<int>& ids() const { return ids_; }
    // The shapefile whose records these are (LayerData::path), and the version of its files as the
    // layer searched read them (LayerData::version), whatever the layer of the map holds by now.
    QString file() const;
    ShapefileVersion version() const;

private:
    std::shared_ptr<const LayerData> data_;
    std::vector<int> ids_;
    int pos_ = 0;
};

using Recordset = std::shared_ptr<FeatureRecordset>;

// What Identify found: Count() 0 for nothing, else the values of one feature in the field order of
// the recordset (FeatureId, Shape, attributes...).
class IdentifyResult {
public:
    int Count() const { return static_cast<int>(values_.size()); }
    // Raises SubscriptOutOfRange (9).
    QVariant Item(int index) const;
    QString Name(int index) const;
    void add(const QString& name, const QVariant& value) {
        names_.push_back(name);
        values_.push_back(value);
    }

private:
    std::vector<QString> names_;
    std::vector<QVariant> values_;
};

}  // namespace gis
