# scoretool draws, render, print and jpeg on scores with a note far off its
# staff or a measure width out of range (DATA, the fuzz inputs; TOOL; OUT).
# A number beyond what any score holds is refused with the reader's reason
# (exit status 1, nothing written); one at the edge of the range draws and
# writes its pages. Each once drew a stem piece per step without end: the
# time limit only turns such a run into a failure instead of a hung test.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(case "refused-note-step-1e9;refused" "refused-note-step-minus-1e9;refused"
        "refused-measure-width-negative;refused" "refused-measure-width-1e6;refused"
        "refused-measure-width-3e38;refused" "read-note-step-32767;ok" "read-note-step-minus-32767;ok")
  list(GET case 0 name)
  list(GET case 1 expect)
  set(in ${DATA}/${name})
  foreach(command "draws;${in};1" "render;${in};1;${OUT}/${name}.png" "print;${in};${OUT}/${name}.pdf"
          "jpeg;${in};${OUT}/${name}-page")
    execute_process(COMMAND ${TOOL} ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE err
                    TIMEOUT 600)
    file(GLOB written ${OUT}/${name}*)
    if(expect STREQUAL "refused")
      if(NOT rc EQUAL 1 OR NOT err MATCHES "악보 파일을 읽을 수 없습니다: [^\n]* 밖에 있습니다" OR written)
        message(FATAL_ERROR "${command} was not refused with its reason: exit ${rc} ${err} ${written}")
      endif()
    elseif(NOT rc EQUAL 0 OR (NOT command MATCHES "^draws" AND NOT written))
      message(FATAL_ERROR "${command}: exit ${rc} ${err}")
    endif()
    if(written)
      file(REMOVE ${written})
    endif()
  endforeach()
endforeach()
