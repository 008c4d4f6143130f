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

# With globbed sources, a new header is not seen by AUTOMOC until its cached state is dropped:
# when the target's list of sources changes, make its code generation run again from scratch.
function(tessaro_autogen_tracks_sources target)
  get_target_property(srcs ${target} SOURCES)
  list(JOIN srcs "\n" listing)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(previous "")
  if(EXISTS "${file}")
    file(READ "${file}" previous)
  endif()
  if(NOT previous STREQUAL "${listing}\n")
    file(WRITE "${file}" "${listing}\n")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp"
                "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_autogen.dir/ParseCache.txt")
  endif()
endfunction()
