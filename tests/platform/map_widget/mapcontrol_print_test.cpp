// Printing the map: a PDF when an output file is named, read back by poppler's pdfinfo.
#include "mapwidget_fixture.h"

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/vb/error.h"

using namespace maptest;

TEST_F(MapWidgetTest, PrintToAPdfFile) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    QTemporaryDir dir;
    map->Layers().Add(namedLayer("A"));
    gis::Symbol s(gis::FillSymbol);
    s.setColor(gis::color::Red);
    map->setExtent(gis::Rectangle(0, 0, 100, 100));
    events.clear();

    struct Case {
        bool landscape;
        const char* orientation;
    } cases[] = {{true, "landscape"}, {false, "portrait"}};
    for (const Case& c : cases) {
        const QString pdf = dir.filePath(QString("map_%1.pdf").arg(c.orientation));
        map->PrintMap(QStringLiteral("ビュー1"), pdf, c.landscape);
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+1\\n"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("ビュー1"))) << out.toStdString();  // the document name
        const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(out);
        ASSERT_TRUE(m.hasMatch());
        const bool wide = m.captured(1).toDouble() > m.captured(2).toDouble();
        EXPECT_EQ(wide, c.landscape) << c.orientation;
    }
    // Printing draws the map without the after-draw events of the window.
    EXPECT_TRUE(events.empty());
}

TEST_F(MapWidgetTest, PrintToAFileThatCannotBeWrittenFails) {
    try {
        map->PrintMap("doc", "/nonexistent-folder/x/map.pdf", false);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::PrintFailed);
    }
}

// Printing from the printer dialog: the printer as the dialog set it up (here a PDF writer on A5)
// keeps its choices; the map sets only the document name and the orientation.
TEST_F(MapWidgetTest, PrintOnAPrinterThatTheProgramSetUp) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    QTemporaryDir dir;
    map->Layers().Add(namedLayer("A"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("a5.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A5));
    map->PrintMap(QStringLiteral("ビュー2"), printer, true);
    QProcess info;
    info.start("pdfinfo", {dir.filePath("a5.pdf")});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("ビュー2"))) << out.toStdString();
    const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 595, 2);  // A5 turned to landscape
    EXPECT_NEAR(m.captured(2).toDouble(), 420, 2);
}
