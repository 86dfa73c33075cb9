#pragma once
// What the save-as commands of the main window, the map window and the attribute window share: the
// save dialog and the question before files that are there get replaced.
#include <QString>
#include <optional>

#include "platform/dialogs/dialogs.h"

struct AppContext;

namespace editing {

// Shows the save dialog (the filter with "All files" first and the given kind's files, which it
// starts on; Cancel stops quietly) and returns the base of the chosen name: the name less the
// extension `ext` when it ends so, else the whole name. When any of the base's .shp, .shx and .dbf
// is there the user is asked first; any answer but Yes says that the save was stopped. Nothing when
// there is nothing to save to.
std::optional<QString> askSaveBase(AppContext& cx, ui::CommonDialog& dialog, const QString& filter,
                                   const QString& ext);

// The same question about a base given without dialog; true on Yes (or when none of the three is
// there).
bool confirmReplace(AppContext& cx, const QString& base);

inline const QString kShpFilter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
inline const QString kDbfFilter = QStringLiteral("All files(*.*)|*.*|DBF files (*.DBF)|*.DBF");
inline const QString kWriteFailed = QStringLiteral("ファイルの書き込みに失敗しました");

}  // namespace editing
