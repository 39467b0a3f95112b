# Precompiled headers. Parsing Qt's, the standard library's and GoogleTest's
# headers is most of the time a source file takes to compile without
# optimisation, so each target precompiles the headers of its layer once.
# The sets hold only outside headers that nearly every file of the layer
# includes anyway; the project's own headers stay out, so that an edit of one
# of them rebuilds what includes it and nothing else.
# A unity build parses the headers once for each batch of sources anyway, and
# ccache can share its objects between checkouts only without precompiled
# headers (clang is handed their absolute paths): there they are off.
if(CMAKE_UNITY_BUILD)
    set(pch_default OFF)
else()
    set(pch_default ON)
endif()
option(QUILO_PRECOMPILED_HEADERS "Precompile Qt's, the standard library's and GoogleTest's headers" ${pch_default})
# clang stamps a precompiled header with its build time, which ccache would
# hash; without the stamp another build of the same header hits the cache.
if(QUILO_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

set(QUILO_PCH_CORE
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <memory> <mutex> <optional>
    <string> <utility> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString> <QStringList>)
set(QUILO_PCH_GUI <QColor> <QFont> <QImage> <QPainter> <QPainterPath> <QRectF>)
set(QUILO_PCH_WIDGETS <QApplication> <QWidget>)
set(QUILO_PCH_TEST <gtest/gtest.h> <QTemporaryDir>)

# quilo_precompile_headers(target core|gui|widgets [TEST]): TEST adds
# GoogleTest's headers and the tests' QString printer, which every file of a
# test program must see, so that GoogleTest's printer templates are the same
# in all of them.
function(quilo_precompile_headers target layer)
    set(printer ${PROJECT_SOURCE_DIR}/tests/support/QStringPrinter.h)
    if(NOT QUILO_PRECOMPILED_HEADERS)
        if("TEST" IN_LIST ARGN)
            target_compile_options(${target} PRIVATE -include ${printer})
        endif()
        return()
    endif()
    set(headers ${QUILO_PCH_CORE})
    if(layer STREQUAL "gui" OR layer STREQUAL "widgets")
        list(APPEND headers ${QUILO_PCH_GUI})
    endif()
    if(layer STREQUAL "widgets")
        list(APPEND headers ${QUILO_PCH_WIDGETS})
    endif()
    if("TEST" IN_LIST ARGN)
        list(APPEND headers ${QUILO_PCH_TEST} ${printer})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
