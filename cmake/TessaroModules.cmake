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

# The application's libraries are compiled a few files at a time in one translation unit, so the
# headers they share are parsed once a batch: the cold build is then within reach of a small
# machine. Each file's helpers keep their own names, so two files of a batch may not define the
# same one. The files are compiled with the options they have one by one.
set(TESSARO_APP_UNITY_BATCH 8 CACHE STRING "Application files compiled together in one translation unit (0: one each)")
function(tessaro_app_unity target)
  if(TESSARO_APP_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${TESSARO_APP_UNITY_BATCH})
    # GCC takes the files of a batch for headers, as the batch includes them, and warns of a
    # coroutine frame that holds a type of a file's anonymous namespace as it would in a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
