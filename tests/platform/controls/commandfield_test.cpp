#include <gtest/gtest.h>

#include <QStringList>

#include "platform/controls/commandfield.h"
#include "platform/vb/error.h"

namespace {

using ui::CommandField;

// A receiver with the main window's rules: no regard to case, "" ignored, cleared after each command.
struct MainReceiver {
    CommandField CMDTXT;
    QStringList ran;
    MainReceiver() {
        CMDTXT.setHandler([this] {
            const QString word = CMDTXT.Text();
            if (word.isEmpty()) return;
            if (word.compare(QStringLiteral("ADDDSP"), Qt::CaseInsensitive) == 0) ran << QStringLiteral("ADDDSP");
            if (word == QStringLiteral("FAIL")) vb::raise(vb::err::InvalidProcedureCall);
            CMDTXT = QString();
        });
    }
};

TEST(CommandField, RunsTheHandlerBeforeTheWriteReturns) {
    MainReceiver r;
    r.CMDTXT = QStringLiteral("adddsp");
    EXPECT_EQ(r.ran, QStringList{QStringLiteral("ADDDSP")});  // effects visible right after the write
    EXPECT_EQ(r.CMDTXT.Text(), QString());                     // the handler cleared it
    r.CMDTXT = QStringLiteral("ADDDSP");                        // cleared, so the same word runs again
    EXPECT_EQ(r.ran.size(), 2);
}

TEST(CommandField, SameTextRunsNothingUntilAnEmptyWrite) {
    // A receiver that keeps its word (the map window's Text1 keeps states such as "XY").
    CommandField Text1;
    QStringList seen;
    Text1.setHandler([&] { seen << Text1.Text(); });
    Text1.setText(QStringLiteral("NoSEL"));
    Text1.setText(QStringLiteral("NoSEL"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("NoSEL")});
    Text1.setText(QStringLiteral("nosel"));  // the field compares with regard to case
    Text1.setText(QString());
    Text1.setText(QStringLiteral("nosel"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("NoSEL"), QStringLiteral("nosel"), QString(), QStringLiteral("nosel")}));
}

TEST(CommandField, AnErrorPassesToTheWriterAndTheWordStays) {
    MainReceiver r;
    try {
        r.CMDTXT = QStringLiteral("FAIL");
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::InvalidProcedureCall);
    }
    EXPECT_EQ(r.CMDTXT.Text(), QStringLiteral("FAIL"));
    // The field still works after the error.
    r.CMDTXT = QStringLiteral("ADDDSP");
    EXPECT_EQ(r.ran.size(), 1);
    EXPECT_EQ(r.CMDTXT.Text(), QString());
}

TEST(CommandField, NestedWritesRunInsideTheOuterCommand) {
    CommandField f;
    QStringList order;
    f.setHandler([&] {
        const QString w = f.Text();
        order << w;
        if (w == QStringLiteral("A")) {
            f = QStringLiteral("B");  // a command that sends another command
            order << QStringLiteral("A done, field=") + f.Text();
        }
    });
    f = QStringLiteral("A");
    EXPECT_EQ(order, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A done, field=B")}));
}

TEST(CommandField, EndlessRewritingStopsWithAnError) {
    CommandField f;
    int runs = 0;
    f.setHandler([&] {
        ++runs;
        f = QString::number(runs);  // always a new text: would never end
    });
    try {
        f = QStringLiteral("start");
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 28);
    }
    EXPECT_EQ(runs, CommandField::MaxDepth);
    // The depth is unwound: the field runs its handler again afterwards.
    f.setHandler([&] { ++runs; });
    f = QStringLiteral("again");
    EXPECT_EQ(runs, CommandField::MaxDepth + 1);
}

TEST(CommandField, NoHandlerJustStores) {
    CommandField f;
    f = QStringLiteral("X");
    EXPECT_EQ(f.Text(), QStringLiteral("X"));
}

}  // namespace
