# Precompiled headers. With C++20 the standard library and QtCore alone take seconds to
# parse in every compile, more than many of the tree's sources themselves; two shared
# precompiled headers (core, widgets) are made once and reused by every target. QTest stays
# out: its macros carry each test target's own folders, which no shared header can match.
# A precompiled header the compiler refuses (-Winvalid-pch) is read as plain text, so the
# build stays right either way; CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
set(korvane_pch_core_headers
    <functional> <memory> <optional> <stdexcept>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject>
    <QRegularExpression> <QSet> <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord> <QString>
    <QStringList> <QVariant> <QVariantMap>)
set(korvane_pch_widgets_headers ${korvane_pch_core_headers}
    <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QDialog> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPushButton> <QTabWidget>
    <QTableWidget> <QTimer> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)

set(korvane_pch_source ${CMAKE_BINARY_DIR}/pch/pch.cpp)
if(NOT EXISTS ${korvane_pch_source})
    file(WRITE ${korvane_pch_source} "// The precompiled header's own unit.\n")
endif()

function(korvane_add_pch name headers)
    add_library(${name} OBJECT ${korvane_pch_source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTORCC OFF
                                             AUTOUIC OFF POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    korvane_add_pch(korvane_pch_core "${korvane_pch_core_headers}" Qt6::Core Qt6::Sql)
    korvane_add_pch(korvane_pch_widgets "${korvane_pch_widgets_headers}"
                    Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
endif()

# Whether a target sees a Qt module's headers: its own links and what they pass on.
function(korvane_links_to target module out)
    set(seen "")
    set(queue ${target})
    set(found FALSE)
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(aliased ${t} ALIASED_TARGET)
        if(aliased)
            set(t ${aliased})
        endif()
        if(t STREQUAL module)
            set(found TRUE)
            break()
        endif()
        set(libs "")
        if(t STREQUAL target)
            get_target_property(libs ${t} LINK_LIBRARIES)
        endif()
        get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
        foreach(l IN LISTS libs iface)
            # $<LINK_ONLY:x> passes no headers on.
            if(l AND NOT l MATCHES "^\\$<")
                list(APPEND queue ${l})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(korvane_pch_of target out)
    set(kind "")
    get_target_property(options ${target} COMPILE_OPTIONS)
    # Sanitized targets compile with other flags than any shared header was made with.
    if(NOT options MATCHES "-fsanitize")
        korvane_links_to(${target} Qt6::Widgets widgets)
        korvane_links_to(${target} Qt6::Core core)
        if(widgets)
            set(kind widgets)
        elseif(core)
            set(kind core)
        endif()
    endif()
    set(${out} ${kind} PARENT_SCOPE)
endfunction()

function(korvane_use_pch_in dir)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE"))
            continue()
        endif()
        korvane_pch_of(${t} kind)
        if(kind)
            target_precompile_headers(${t} REUSE_FROM korvane_pch_${kind})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        korvane_use_pch_in(${sub})
    endforeach()
endfunction()
