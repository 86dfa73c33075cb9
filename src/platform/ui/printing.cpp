/*
 * Carries the printer dialog's choice between a common-dialog state and a QPrinter. setUpPrinter
 * puts the state onto the printer before the dialog opens, and readPrinter copies the accepted
 * choice back. Both use the same codes: Orientation 2 is landscape, ColorMode 1 grey and 2 colour,
 * Duplex 1 to 3 none, long side and short side.
 */
#include "platform/ui/printing.h"

#include <QPageLayout>
#include <QPrinter>
#include <algorithm>

namespace ui {

bool setUpPrinter(QPrinter& printer, const CommonDialog& choice) {
    bool found = true;
    if (!choice.PrintFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.PrintFile);
    } else {
        // The file name is cleared before the native format is set, so a file left from an earlier
        // PDF choice does not keep output going to a file.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!choice.PrinterName.isEmpty()) printer.setPrinterName(choice.PrinterName);
        // Without that printer (or any printer) Qt falls back to a PDF with no file: nothing to print on.
        found = printer.outputFormat() == QPrinter::NativeFormat && printer.isValid();
    }
    if (choice.PageLayout.isValid()) printer.setPageLayout(choice.PageLayout);
    // Any value other than 2, 0 included, gives portrait.
    printer.setPageOrientation(choice.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Any other colour mode leaves the printer's own setting.
    if (choice.ColorMode == 1 || choice.ColorMode == 2)
        printer.setColorMode(choice.ColorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);
    switch (choice.Duplex) {
    case 1: printer.setDuplex(QPrinter::DuplexNone); break;
    case 2: printer.setDuplex(QPrinter::DuplexLongSide); break;
    case 3: printer.setDuplex(QPrinter::DuplexShortSide); break;
    default: break;
    }
    if (choice.Resolution > 0) printer.setResolution(choice.Resolution);
    // Zero or negative copies print one copy.
    printer.setCopyCount(std::max(1, choice.Copies));
    return found;
}

void readPrinter(const QPrinter& printer, CommonDialog& choice) {
    // A PDF with no file name is Qt's fallback when no printer exists, not a chosen file, so
    // PrintFile stays empty then.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    choice.PrintFile = toFile ? printer.outputFileName() : QString();
    choice.PrinterName = printer.printerName();
    choice.PageLayout = printer.pageLayout();
    choice.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    choice.ColorMode = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: choice.Duplex = 1; break;
    case QPrinter::DuplexLongSide: choice.Duplex = 2; break;
    case QPrinter::DuplexShortSide: choice.Duplex = 3; break;
    default: choice.Duplex = 0; break;  // the printer's own
    }
    choice.Resolution = printer.resolution();
    choice.Copies = printer.copyCount();
}

QString printFailedMessage(const CommonDialog& choice) {
    // Checked in the same order as setUpPrinter: a PDF file wins over a printer name.
    if (!choice.PrintFile.isEmpty())
        return QStringLiteral("PDFファイル %1 に書き込めません：処理中止").arg(choice.PrintFile);
    if (!choice.PrinterName.isEmpty())
        return QStringLiteral("プリンタ %1 に印刷できません：処理中止").arg(choice.PrinterName);
    return QStringLiteral("印刷できるプリンタがありません：処理中止");
}

}  // namespace ui
