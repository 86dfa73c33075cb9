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
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!choice.PrinterName.isEmpty()) printer.setPrinterName(choice.PrinterName);
        // Without that printer (or any printer) Qt falls back to a PDF with no file: nothing to print on.
        found = printer.outputFormat() == QPrinter::NativeFormat && printer.isValid();
    }
    printer.setPageOrientation(choice.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(std::max(1, choice.Copies));
    return found;
}

void readPrinter(const QPrinter& printer, CommonDialog& choice) {
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    choice.PrintFile = toFile ? printer.outputFileName() : QString();
    choice.PrinterName = printer.printerName();
    choice.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    choice.Copies = printer.copyCount();
}

QString printFailedMessage(const CommonDialog& choice) {
    if (!choice.PrintFile.isEmpty())
        return QStringLiteral("PDFファイル %1 に書き込めません：処理中止").arg(choice.PrintFile);
    if (!choice.PrinterName.isEmpty())
        return QStringLiteral("プリンタ %1 に印刷できません：処理中止").arg(choice.PrinterName);
    return QStringLiteral("印刷できるプリンタがありません：処理中止");
}

}  // namespace ui
