# The pictures a first start draws before its first frame (the paint cache's files: the login
# page's backdrop, shadows, sheen, badge and glyphs), made by running the built program once as a
# first start: an empty home, the offscreen platform, closed at its first frame. The program reads
# them from its data folder when its own cache lacks them. Each file carries what its picture
# depends on, so one of another window size, theme or build is never taken: a run that failed or
# drew otherwise only leaves the first start to draw them itself.
# Usage: cmake -DPROGRAM=<program> -DOUT=<data folder>/paint -DWORK=<scratch folder> -DSTAMP=<file>
#        -P first_start_pictures.cmake
file(REMOVE_RECURSE "${WORK}" "${OUT}")
file(MAKE_DIRECTORY "${WORK}" "${OUT}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen MERCAVO_REPORT_FIRST_FRAME=1
          "XDG_DATA_HOME=${WORK}" "XDG_CONFIG_HOME=${WORK}" "XDG_CACHE_HOME=${WORK}" "${PROGRAM}"
  RESULT_VARIABLE result
  OUTPUT_QUIET ERROR_QUIET
  TIMEOUT 120)
file(GLOB_RECURSE pictures "${WORK}/*.img")
list(FILTER pictures INCLUDE REGEX "/paint/[0-9a-f]+\\.img$")
if(result STREQUAL "0" AND pictures)
  file(COPY ${pictures} DESTINATION "${OUT}")
else()
  message(WARNING "The first start's pictures were not made (${result}): a first start draws them")
endif()
file(REMOVE_RECURSE "${WORK}")
file(TOUCH "${STAMP}")
