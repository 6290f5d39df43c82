# scoretool convert and effect from a folder without the audio layer's codec
# modules (TOOL, AUDIO_COMMANDS: the audio commands' module, IN: a WAV file,
# OUT): each command refuses with the loader's reason, never crashes, and
# leaves no file behind.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/bin)
file(COPY ${TOOL} ${AUDIO_COMMANDS} DESTINATION ${OUT}/bin)
get_filename_component(tool ${TOOL} NAME)
foreach(command "convert;${IN};${OUT}/out.mp3" "convert;${IN};${OUT}/out.wav"
        "effect;${IN};${OUT}/reversed.wav;reverse")
  execute_process(COMMAND ${OUT}/bin/${tool} ${command} RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(GLOB left ${OUT}/*)
  list(REMOVE_ITEM left ${OUT}/bin)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "오디오 코덱 모듈을 불러올 수 없습니다" OR left)
    message(FATAL_ERROR "${command} without the codec module: exit ${rc} ${err} left: ${left}")
  endif()
endforeach()
