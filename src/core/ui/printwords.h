#pragma once
// The source texts by which Qt looks up the printer dialog's words, with the program's Japanese for
// each: keys of Qt's own, never shown as they stand here (a window shows the Japanese).
namespace core {

// The printer dialog's words that this version of Qt's Japanese translation lacks: the page list and
// double-sided printing of its options, the advanced tab of the printer's properties, and the
// messages on a wrong page list or conflicting settings. Each under the name Qt asks for it by.
struct PrintWord {
    const char* context;
    const char* source;
    const char* japanese;
};
inline constexpr PrintWord printWords[] = {
    {"QPrintSettingsOutput", "Pages", "ページ指定"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
     "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "ページまたはページ範囲をカンマで区切って指定します。範囲は 2 つの数字をハイフンでつないで"
     "指定します。例: 3,5-7,9 でページ 3、5、6、7、9 を印刷します。"},
    {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
    {"QPrintSettingsOutput", "Off", "しない"},
    {"QPrintSettingsOutput", "Long side binding", "長辺とじ"},
    {"QPrintSettingsOutput", "Short side binding", "短辺とじ"},
    {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "競合しているオプションがあります。修正してください。"},
    {"QPrintDialog", "Invalid Pages Definition", "ページ指定の誤り"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define "
     "ranges and make sure ranges do not intersect with each other.",
     "%1 は正しい書式ではありません。ページと範囲は「,」で区切り、範囲は「-」で指定して、"
     "範囲どうしが重ならないようにしてください。"},
    {"QPrintDialog", "Duplex Settings Conflicts", "両面印刷の設定の競合"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "両面印刷の設定が競合しています。修正しますか?"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "ページ設定の競合"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "ページ設定のオプションが競合しています。修正しますか?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "詳細設定の競合"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "競合している詳細設定があります。修正しますか?"},
};

}  // namespace core
