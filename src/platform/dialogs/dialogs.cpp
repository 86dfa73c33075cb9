/*
 * Wraps the save and printer dialogs so that a target refused by refusesTarget turns into a
 * Cancel. It also parses Filter into description and pattern entries and matches file names
 * against the entry FilterIndex selects. showTarget calls the virtual show and then the refusal
 * check. filters feeds selectedPatterns, which matchesSelectedFilter passes to matchesAnyPattern,
 * one matchesPattern call per pattern.
 */
#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

#include "platform/vb/error.h"

namespace ui {

bool Dialogs::showTarget(CommonDialogKind kind, CommonDialog& d) {
    // The whole state is copied so that a refused answer restores every field the dialog may have
    // set, not only the file name.
    const CommonDialog before = d;
    if (!show(kind, d)) return false;
    const QString& target = kind == CommonDialogKind::Printer ? d.PrintFile : d.FileName;
    const QString why = refusesTarget && !target.isEmpty() ? refusesTarget(target) : QString();
    if (why.isEmpty()) return true;
    msgBox({why, vbOKOnly | vbExclamation, {}});
    // The state is restored before the cancel error is raised, so a caller that catches it sees
    // the state from before the dialog.
    d = before;
    if (d.CancelError) vb::raise(vb::err::CommonDialogCancel);
    return false;
}

QList<QPair<QString, QStringList>> CommonDialog::filters() const {
    QList<QPair<QString, QStringList>> result;
    if (Filter.isEmpty()) return result;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    // Parts are taken in pairs, and a trailing odd part is dropped: "Shapes|*.SHP;*.shx|All" gives
    // three parts, so only ("Shapes", ["*.SHP", "*.shx"]) is produced.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'))) {
            const QString trimmed = p.trimmed();
            if (!trimmed.isEmpty()) patterns << trimmed;
        }
        // An entry whose pattern part holds only blanks or ";" keeps an empty list, and then
        // matchesAnyPattern rejects every name.
        result.append({parts[i], patterns});
    }
    return result;
}

QStringList CommonDialog::selectedPatterns() const {
    const auto entries = filters();
    if (entries.isEmpty()) return {};
    // With two entries, a FilterIndex of 0 or 5 falls back to entry 0.
    const qsizetype i = (FilterIndex >= 1 && FilterIndex <= entries.size()) ? FilterIndex - 1 : 0;
    return entries[i].second;
}

bool CommonDialog::matchesSelectedFilter(const QString& fileName) const {
    if (filters().isEmpty()) return true;
    return matchesAnyPattern(fileName, selectedPatterns());
}

bool matchesPattern(const QString& fileName, const QString& pattern) {
    const QString name = fileName.section(QLatin1Char('/'), -1);
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
    // Only "*" and "?" are wildcards; everything else, brackets included, stands for itself.
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*')) rx += QLatin1String(".*");
        else if (c == QLatin1Char('?')) rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(QString(c));
    }
    // The pattern is anchored, so "*.SHP" becomes ".*\.SHP" and matches "roads.shp" but not
    // "roads.shp.bak".
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(name).hasMatch();
}

bool matchesAnyPattern(const QString& fileName, const QStringList& patterns) {
    for (const QString& p : patterns) {
        if (matchesPattern(fileName, p)) return true;
    }
    return false;
}

}  // namespace ui
