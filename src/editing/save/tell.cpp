// What the user is told of the saves a run found, and the doors that find them: the start, and each
// command that opens a theme's files (endedit.h recoverPending).
#include <algorithm>

#include "core/appcontext.h"
#include "core/names.h"
#include "editing/endedit.h"
#include "editing/save/record.h"
#include "editing/save/settle.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vb/paths.h"

namespace editing {

using namespace save;

QString settledText(const SettledSave& save) {
    if (!save.readable)
        return QStringLiteral("前回の保存の記録が読めないため、その保存を片付けられませんでした：") +
               vb::displayPath(save.journal) + QStringLiteral("\nその保存のファイルを確かめてください");
    if (save.blocked) return save.cause;
    // Another run is saving the set now: nothing of it was touched.
    if (save.saving) {
        QString text = savingText(save.targets);
        if (!save.journal.endsWith(QLatin1String(".~vlj"), Qt::CaseInsensitive))
            text += QStringLiteral("\nこのファイルの前回の保存の記録は、その保存が終わった後に片付けます（記録：%1）")
                        .arg(vb::displayPath(save.journal));
        return text;
    }
    QStringList lines;
    const auto paths = [&](const QStringList& files) {
        for (const QString& f : files) lines << vb::displayPath(f);
    };
    switch (save.way) {
    case SettleWay::Back:
        lines << QStringLiteral("前回の保存が途中で止まったため、保存前のファイルに戻しました：");
        paths(save.targets);
        break;
    case SettleWay::Forward:
        lines << QStringLiteral("前回の保存が途中で止まったため、残りを片付けて保存を終えました：");
        paths(save.targets);
        break;
    case SettleWay::BackAroundAnother:
        lines << QStringLiteral("前回の保存が途中で止まった後に、別のプログラムが次のファイルを書き換えているため、"
                                "ファイルはそのままにしました：");
        paths(save.changed);
        if (!save.restored.isEmpty()) {
            lines << QStringLiteral("ほかのファイルは保存前に戻しました：");
            paths(save.restored);
        }
        if (!save.kept.isEmpty()) {
            lines << QStringLiteral("保存前のファイルは次の名前で残してあります：");
            paths(save.kept);
        }
        break;
    case SettleWay::LeaveAndTell:
        lines << QStringLiteral("前回の保存が途中で止まりましたが、保存前のファイルも保存のファイルも揃わないため、"
                                "ファイルはそのままにしました：")
              << save.whose;
        if (!save.kept.isEmpty()) lines << QStringLiteral("次のファイルを残してあります：") << save.kept;
        break;
    case SettleWay::WaitAndTell:
        lines << QStringLiteral("前回の保存が終わっていません：");
        paths(save.targets);
        if (!save.cause.isEmpty()) lines << save.cause;
        lines << QStringLiteral("保存先が使えるようになった時に片付けます（記録：%1）").arg(vb::displayPath(save.journal))
              << QStringLiteral("保存先のファイルがもう無い場合は、この記録を削除すると片付けを終えます");
        break;
    }
    if (!save.foreign.isEmpty()) {
        lines << QStringLiteral("次のファイルは保存のものではないため、そのままにしました：");
        paths(save.foreign);
    }
    return lines.join(u'\n');
}

std::vector<SettledSave> settleAll(vb::Io& io, const QString& journal, const QString& opening,
                                   SaveWait wait) {
    std::vector<SettledSave> found;
    if (auto save = settleJournal(io, journal, wait, found)) found.push_back(*save);
    for (const QString& pending : asideJournals(io, journal))
        if (auto save = settleJournal(io, pending, wait, found)) found.push_back(*save);
    if (!opening.isEmpty()) {
        const size_t before = found.size();
        settleBeside(io, setRecordOf(io, opening), journal, wait, found);
        // A save of the set whose files are not known (another run saving it, a record that cannot be
        // read and cannot be held) is told by the set's files that lie there; a set being saved, once:
        // a journal of the program's that names it has told it already.
        const auto toldBefore = [&] {
            return std::any_of(found.begin(), found.begin() + std::ptrdiff_t(before), [&](const SettledSave& s) {
                return s.saving && std::any_of(s.targets.begin(), s.targets.end(),
                                               [&](const QString& t) { return vb::sameFile(t, opening, io); });
            });
        };
        for (size_t i = before; i < found.size(); ++i)
            if (found[i].targets.isEmpty()) {
                found[i].targets = setFilesOf(io, opening);
                if (found[i].targets.isEmpty()) found[i].targets << opening;
            }
        if (found.size() > before && found.back().saving && toldBefore()) found.pop_back();
    }
    return found;
}

bool recoverAll(vb::Io& io, const QString& journal) {
    const std::vector<SettledSave> found = settleAll(io, journal);
    return std::any_of(found.begin(), found.end(), [](const SettledSave& s) { return s.settled(); });
}

bool recoverReplace(vb::Io& io, const QString& journal) {
    std::vector<SettledSave> others;
    const std::optional<SettledSave> save = settleJournal(io, journal, kSaveWait, others);
    return save && save->settled();
}

void tellSettled(AppContext& cx, const std::vector<SettledSave>& saves) {
    for (const SettledSave& save : saves) {
        const bool warn = save.way != SettleWay::Forward || !save.settled();
        if (cx.tellingTogether > 0) {
            cx.toldTogether << settledText(save);
            cx.togetherWarns = cx.togetherWarns || warn;
            continue;
        }
        cx.dialogs->MsgBox(settledText(save), ui::vbOKOnly | (warn ? ui::vbExclamation : ui::vbInformation));
    }
}

TellTogether::TellTogether(AppContext& cx) : cx_(cx) { ++cx_.tellingTogether; }

TellTogether::~TellTogether() {
    if (--cx_.tellingTogether > 0 || cx_.toldTogether.isEmpty()) return;
    const QString text = cx_.toldTogether.join(QStringLiteral("\n\n"));
    const bool warn = cx_.togetherWarns;
    cx_.toldTogether.clear();
    cx_.togetherWarns = false;
    cx_.dialogs->MsgBox(text, ui::vbOKOnly | (warn ? ui::vbExclamation : ui::vbInformation));
}

Pending recoverPending(AppContext& cx, const QString& opening) {
    Pending pending;
    const QString base = core::File_Base(opening);
    std::vector<SettledSave> told;
    for (SettledSave& save : settleAll(cx.io, cx.folder.journal(), opening, cx.saveWait)) {
        const bool ofOpening = !opening.isEmpty() && std::any_of(save.targets.begin(), save.targets.end(), [&](const QString& t) {
            return vb::sameFile(t, base + t.mid(t.lastIndexOf(u'.')), cx.io);
        });
        // Files another run is saving now are read by nobody until it is over.
        pending.saving = pending.saving || (save.saving && ofOpening);
        pending.settled = pending.settled || save.settled();
        // A save that waits is told at start, and at the opening of a theme of its files, once a
        // command; every settle, and a record found unreadable (set aside then), is told where it is
        // found.
        if (save.readable && !save.settled() && !opening.isEmpty()) {
            if (!ofOpening) continue;
            const QString text = settledText(save);
            if (cx.waitsTold.contains(text)) continue;
            cx.waitsTold << text;
        }
        told.push_back(std::move(save));
    }
    tellSettled(cx, told);
    return pending;
}

}  // namespace editing
