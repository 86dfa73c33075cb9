# Precompiled headers: the Qt, standard and GoogleTest headers that nearly every unit includes are
# parsed once per kind of target instead of once per unit. One target of each kind compiles them and
# the others of that kind reuse its result. A precompiled header made under other options or
# definitions is refused (an error with clang, and with GCC through -Winvalid-pch and -Werror), so a
# mismatch cannot pass unnoticed; the holder of each kind is a target with no definitions of its own.
# With clang the units compile in under half the time; GCC's larger headers gain little, but do no harm.
#
#   velms_precompile(<target> <kind> [REUSE <holder>])
#     kind: gui (headless code: Qt Core and Gui), widgets (the windows), test (headless test
#     programs), test_widgets (window test programs), bench (the benchmarks).
option(VELMS_PCH "Precompile the common headers" ON)

set(VELMS_PCH_gui
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <set> <string>
  <vector>
  <QByteArray> <QDate> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QRegularExpression>
  <QString> <QStringList> <QVariant> <QColor> <QImage> <QPainter>)
set(VELMS_PCH_widgets ${VELMS_PCH_gui}
  <QApplication> <QComboBox> <QDialog> <QFrame> <QLabel> <QLineEdit> <QMdiArea> <QPushButton> <QTabBar>
  <QTreeWidget> <QWidget>)
set(VELMS_PCH_test ${VELMS_PCH_gui} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)
set(VELMS_PCH_test_widgets ${VELMS_PCH_widgets} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)
set(VELMS_PCH_bench ${VELMS_PCH_widgets} <QTemporaryDir> <benchmark/benchmark.h>)

function(velms_precompile target kind)
  cmake_parse_arguments(PCH "" "REUSE" "" ${ARGN})
  if(NOT VELMS_PCH)
    return()
  endif()
  if(PCH_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${PCH_REUSE})
  else()
    target_precompile_headers(${target} PRIVATE ${VELMS_PCH_${kind}})
  endif()
endfunction()
