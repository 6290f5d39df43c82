# scoretool convert and effect on damaged audio (DATA, the folder of the kept
# inputs; TOOL; OUT): each input is converted or refused with its reason,
# never a crash nor an empty file reported as done. Inputs that read are
# taken to every name FFmpeg reads them under; refused ones, under their own
# name, give exit status 1 and the reader's reason.
file(MAKE_DIRECTORY ${OUT})
foreach(case "crash-stereo-then-mono-mp3.ogg;ok" "crash-mp3-frame-turns-mono.mka;ok"
        "abort-1024-channels-2147483647-hz.wav;refused" "empty-ima-adpcm-block-align-0.wav;refused"
        "empty-au-data-offset-past-the-end.au;refused")
  list(GET case 0 name)
  list(GET case 1 expect)
  get_filename_component(stem ${name} NAME_WE)
  get_filename_component(endings ${name} LAST_EXT)
  if(expect STREQUAL "ok")
    set(endings .ogg .mka .m4a .mp4)
  endif()
  foreach(ending IN LISTS endings)
    set(in ${OUT}/${stem}${ending})
    configure_file(${DATA}/${name} ${in} COPYONLY)
    foreach(command "convert;${in};${OUT}/converted.wav" "effect;${in};${OUT}/reversed.wav;reverse")
      list(GET command 2 out)
      file(REMOVE ${out})
      execute_process(COMMAND ${TOOL} ${command} RESULT_VARIABLE rc ERROR_VARIABLE err)
      if(expect STREQUAL "ok" AND (NOT rc EQUAL 0 OR NOT EXISTS ${out}))
        message(FATAL_ERROR "${command}: exit ${rc} ${err}")
      elseif(expect STREQUAL "refused" AND (NOT rc EQUAL 1 OR NOT err MATCHES "읽을 수 없습니다" OR EXISTS ${out}))
        message(FATAL_ERROR "${command} was not refused with its reason: exit ${rc} ${err}")
      endif()
    endforeach()
  endforeach()
endforeach()
