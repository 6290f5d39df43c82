# Compares the drawing calls of every page of the score IN with the stored
# reference files REF_DIR/<name>.page<N>.json: same pages, same calls. A change
# meant to alter the drawing updates them with scripts/update-reference-draws.sh.
get_filename_component(stem ${IN} NAME_WE)
file(GLOB refs ${REF_DIR}/${stem}.page*.json)
list(LENGTH refs pages)
if(pages EQUAL 0)
  message(FATAL_ERROR "no reference drawing calls for ${stem} in ${REF_DIR}")
endif()
file(MAKE_DIRECTORY ${OUT})
set(changed "")
foreach(page RANGE 1 ${pages})
  set(got ${OUT}/${stem}.page${page}.json)
  execute_process(COMMAND ${TOOL} draws ${IN} ${page} OUTPUT_FILE ${got} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scoretool draws ${IN} ${page} failed: ${rc}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${REF_DIR}/${stem}.page${page}.json ${got}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND changed ${page})
  endif()
endforeach()
# A page more than the references hold means the layout grew a page.
math(EXPR next "${pages} + 1")
execute_process(COMMAND ${TOOL} draws ${IN} ${next} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "${stem} now has more than ${pages} pages; "
                      "run scripts/update-reference-draws.sh if that is intended")
endif()
if(changed)
  message(FATAL_ERROR "the drawing calls of ${stem} page(s) ${changed} differ from ${REF_DIR} "
                      "(this run's are in ${OUT}); compare them with diff, and if the change is "
                      "intended run scripts/update-reference-draws.sh")
endif()
