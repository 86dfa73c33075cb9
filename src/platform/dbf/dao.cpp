#include "platform/dbf/dao.h"

namespace dbf {

namespace {
[[noreturn]] void notYet() { vb::raise(err::NotSupported, QStringLiteral("Operation is not supported for this type of object.")); }
}  // namespace

struct Recordset::Impl {};
struct Database::Impl {};

void TableDefList::Append(const TableDef&) { notYet(); }
int TableDefList::Count() const { return 0; }
TableDef TableDefList::Item(const QString&) const { notYet(); }
QStringList TableDefList::Names() const { return {}; }

QString Field::Name() const { notYet(); }
int Field::Type() const { notYet(); }
int Field::Size() const { notYet(); }
int Field::DecimalPlaces() const { notYet(); }
QVariant Field::Value() const { notYet(); }
void Field::setValue(const QVariant&) { notYet(); }

int FieldList::Count() const { return 0; }
Field FieldList::Item(int) const { notYet(); }
Field FieldList::Item(const QString&) const { notYet(); }
int FieldList::indexOf(const QString&) const { return -1; }

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::~Recordset() = default;
int Recordset::Type() const { return dbOpenTable; }
QString Recordset::Name() const { return {}; }
QString Recordset::path() const { return {}; }
bool Recordset::Updatable() const { return false; }
bool Recordset::isOpen() const { return false; }
bool Recordset::Eof() const { return true; }
bool Recordset::Bof() const { return true; }
void Recordset::MoveFirst() { notYet(); }
void Recordset::MoveLast() { notYet(); }
void Recordset::MoveNext() { notYet(); }
void Recordset::MovePrevious() { notYet(); }
void Recordset::Move(int) { notYet(); }
int Recordset::RecordCount() const { return 0; }
int Recordset::AbsolutePosition() const { return -1; }
void Recordset::setAbsolutePosition(int) { notYet(); }
QByteArray Recordset::Bookmark() const { notYet(); }
void Recordset::setBookmark(const QByteArray&) { notYet(); }
QByteArray Recordset::LastModified() const { notYet(); }
int Recordset::physicalRow() const { return -1; }
void Recordset::AddNew() { notYet(); }
void Recordset::Edit() { notYet(); }
void Recordset::Update() { notYet(); }
void Recordset::CancelUpdate() { notYet(); }
int Recordset::EditMode() const { return dbEditNone; }
void Recordset::Delete() { notYet(); }
QString Recordset::Sort() const { return {}; }
void Recordset::setSort(const QString&) { notYet(); }
RecordsetPtr Recordset::OpenRecordset(int) { notYet(); }
RecordsetPtr Recordset::Clone() { notYet(); }
void Recordset::Close() {}

Database::Database(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Database::~Database() = default;
QString Database::Name() const { return {}; }
QString Database::Connect() const { return {}; }
bool Database::ReadOnly() const { return true; }
bool Database::Exclusive() const { return false; }
bool Database::isOpen() const { return false; }
vb::Io& Database::io() const { return vb::Io::disk(); }
RecordsetPtr Database::OpenRecordset(const QString&, int) { notYet(); }
void Database::Close() {}
QString Database::tablePath(const QString&) const { return {}; }

DatabasePtr DBEngine::OpenDatabase(const QString& name, bool exclusive, bool readOnly, const QString& connect) {
    return OpenDatabase(vb::Io::disk(), name, exclusive, readOnly, connect);
}
DatabasePtr DBEngine::OpenDatabase(vb::Io&, const QString&, bool, bool, const QString&) { notYet(); }

RecordsetPtr openTable(const QString&, int, bool) { notYet(); }

Data::Data(QObject* parent) : QObject(parent) {}
Data::~Data() = default;
void Data::setRecordsetType(int v) {
    if (v < 0 || v > 2) vb::raise(err::InvalidArgument, QStringLiteral("Invalid argument."));
    recordsetType_ = v;
}
void Data::Refresh() { notYet(); }
void Data::setRecordset(RecordsetPtr rs) {
    recordset_ = std::move(rs);
    emit recordsetChanged();
}
void Data::release() {
    if (recordset_) recordset_->Close();
    if (database_) database_->Close();
    recordset_.reset();
    database_.reset();
}

}  // namespace dbf
