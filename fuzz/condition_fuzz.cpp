// The condition language of the condition search: the scan, the check and the parser refuse or
// accept; what they accept evaluates on rows of every kind of value. The first byte picks how the
// rest is read as text (UTF-8, or UTF-16 code units as they come, lone surrogates included).
#include <QDate>
#include <QVariant>
#include <cstdlib>

#include "attributes/condition.h"
#include "fuzz.h"
#include "platform/dbf/dao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    QString text;
    if (data[0] & 1) {
        for (size_t i = 1; i + 1 < size; i += 2) text += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    }
    static const std::vector<attributes::TableField> fields = {{QStringLiteral("NAME"), dbf::dbText},
                                                               {QStringLiteral("KIND"), dbf::dbDouble},
                                                               {QStringLiteral("名称"), dbf::dbMemo},
                                                               {QStringLiteral("D"), dbf::dbDate},
                                                               {QStringLiteral("L"), dbf::dbBoolean}};
    static const QVariantList rows[] = {
        {QStringLiteral("東京都"), 12.0, QStringLiteral("abc"), QDate(2001, 1, 2), true},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QString(), -1e300, QStringLiteral("[z-a]"), QDate(1, 1, 1), false},
    };
    for (const attributes::ScanToken& t : attributes::scanCondition(text))
        if (t.position < 0 || t.position >= text.size()) std::abort();
    const int16_t check = attributes::Data_chk(text);
    try {
        const attributes::SearchCondition c = attributes::SearchCondition::parse(text, fields);
        if (check != 0 || c.terms().empty() || c.terms().size() > static_cast<size_t>(attributes::MaxTerms) ||
            c.connectors().size() + 1 != c.terms().size())
            std::abort();
        for (const QVariantList& row : rows) (void)c.evaluate(row);
    } catch (const attributes::Refused&) {
    }
    return 0;
}
