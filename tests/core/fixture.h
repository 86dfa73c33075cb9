#pragma once
// A temporary program folder (templates, SPTEMP, temp) with its own application context whose
// dialogs are recorded and answered from a queue.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "core/appcontext.h"
#include "platform/dialogs/dialogs.h"
#include "qtprint.h"

namespace coretest {

class RecordingDialogs : public ui::Dialogs {
public:
    std::vector<ui::MessageBox> messages;
    std::deque<int> answers;           // message box answers; vbOK when none is queued
    std::deque<bool> commonAnswers;    // common dialogs: true OK, false Cancel; Cancel when none
    std::vector<ui::CommonDialogKind> commonShown;
    int orientation = 1;               // what the printer dialog leaves
    QColor color;                      // what the colour dialog answers

    int msgBox(const ui::MessageBox& box) override {
        messages.push_back(box);
        if (answers.empty()) return ui::vbOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    QString inputBox(const ui::InputBox&) override { return {}; }
    bool show(ui::CommonDialogKind kind, ui::CommonDialog& dialog) override;
    QStringList texts() const {
        QStringList out;
        for (const auto& m : messages) out << m.text;
        return out;
    }
};

struct TestProgram {
    explicit TestProgram(const QString& folderName = QStringLiteral("prog"), bool templates = true);
    QString folder() const { return root.path() + u'/' + name; }
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;
    bool exists(const QString& relative) const { return QFile::exists(folder() + u'/' + relative); }

    QTemporaryDir root;
    QString name;
    std::shared_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<AppContext> cx;
};

}  // namespace coretest
