#pragma once
// The question a save asks before it writes over a file that is there.
#include <QString>

struct AppContext;

namespace core {

// Asks `question` (the save's own text) with the file it would write over on the next line, as that
// file is on disk: the name spelled as the folder holds it (names are found without regard to case)
// and, for a symbolic link, the file it leads to (vb::writeTarget). Yes and No, a question icon, No
// the default, under `title`. Any answer but Yes tells `stopped` (OK only) and gives false.
bool AskOverwrite(AppContext& cx, const QString& path, const QString& question, const QString& title,
                  const QString& stopped);

}  // namespace core
