# Sources are picked up by folder so that adding a unit needs no build edit.
function(tessaro_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Precompiled Qt and standard headers: most of the build time of a Qt project is spent in them.
function(tessaro_use_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QPointer>
    <QtCore/QDateTime> <QtCore/QTimer> <QtWidgets/QWidget> <QtWidgets/QLabel>
    <QtWidgets/QBoxLayout> <QtNetwork/QNetworkReply>
    <qcoro/qcorotask.h> <memory> <vector> <optional> <variant> <functional>)
endfunction()

# With globbed sources, a new header is not seen by AUTOMOC until its cached dependency list
# changes: make the list of sources itself an input of the target's code generation.
function(tessaro_autogen_tracks_sources target)
  get_target_property(srcs ${target} SOURCES)
  list(JOIN srcs "\n" listing)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${listing}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS "${file}")
endfunction()
