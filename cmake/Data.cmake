# The music font comes from the npm package unpacked by scripts/setup.sh; it is
# copied into the build's data folder, where the program looks for it.
set(TAVRINO_BRAVURA_DIR ${CMAKE_SOURCE_DIR}/node_modules/@vexflow-fonts/bravura)
file(MAKE_DIRECTORY ${TAVRINO_DATA_DIR})
foreach(f bravura.otf metadata.json)
  if(NOT EXISTS ${TAVRINO_BRAVURA_DIR}/${f})
    message(FATAL_ERROR "${TAVRINO_BRAVURA_DIR}/${f} is missing: run scripts/setup.sh (npm ci) first")
  endif()
  configure_file(${TAVRINO_BRAVURA_DIR}/${f} ${TAVRINO_DATA_DIR}/${f} COPYONLY)
endforeach()
install(FILES ${TAVRINO_BRAVURA_DIR}/bravura.otf ${TAVRINO_BRAVURA_DIR}/metadata.json
        DESTINATION share/tavrino)
