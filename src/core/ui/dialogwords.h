#pragma once
// The source texts by which Qt looks up the words of its printer and colour dialogs, with the
// program's Japanese for each: keys of Qt's own, never shown as they stand here (a window shows the
// Japanese).
namespace core {

// The dialogs' words that this version of Qt's Japanese translation lacks or leaves in English: the
// page list and double-sided printing of the printer dialog's options, the advanced tab of the
// printer's properties, the messages on a wrong page list or conflicting settings, the paper names
// of the page setup and the colour dialog's colour code. Each under the name Qt asks for it by; they
// stand before Qt's own translation.
struct DialogWord {
    const char* context;
    const char* source;
    const char* japanese;
};
inline constexpr DialogWord dialogWords[] = {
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
    // Paper names: the sizes' own designations stay (A4, JIS B5, ANSI C, PRC 16K), the words are
    // Japanese as Qt's translation gives its other names (レター, タブロイド・エクストラ, C5 封筒).
    {"QPageSize", "A3 Extra", "A3 エクストラ"},
    {"QPageSize", "A4 Extra", "A4 エクストラ"},
    {"QPageSize", "A4 Plus", "A4 プラス"},
    {"QPageSize", "A4 Small", "A4 スモール"},
    {"QPageSize", "A5 Extra", "A5 エクストラ"},
    {"QPageSize", "B5 Extra", "B5 エクストラ"},
    {"QPageSize", "Legal Extra", "リーガル・エクストラ"},
    {"QPageSize", "Letter Extra", "レター・エクストラ"},
    {"QPageSize", "Letter Plus", "レター・プラス"},
    {"QPageSize", "Letter Small", "レター・スモール"},
    {"QPageSize", "Architect A", "アーキテクト A"},
    {"QPageSize", "Architect B", "アーキテクト B"},
    {"QPageSize", "Architect C", "アーキテクト C"},
    {"QPageSize", "Architect D", "アーキテクト D"},
    {"QPageSize", "Architect E", "アーキテクト E"},
    {"QPageSize", "Super A", "スーパー A"},
    {"QPageSize", "Super B", "スーパー B"},
    {"QPageSize", "Fan-fold US (14.875 x 11 in)", "米国ファンフォールド (14.875 × 11in)"},
    {"QPageSize", "Envelope US 9", "米国封筒 #9"},
    {"QPageSize", "Envelope US 10", "米国封筒 #10"},
    {"QPageSize", "Envelope US 11", "米国封筒 #11"},
    {"QPageSize", "Envelope US 12", "米国封筒 #12"},
    {"QPageSize", "Envelope US 14", "米国封筒 #14"},
    {"QColorDialog", "&HTML:", "カラーコード(&H):"},
};

}  // namespace core
