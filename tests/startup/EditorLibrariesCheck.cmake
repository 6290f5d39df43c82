# Fails when the editor names a library that every start would then load
# although only a later window or the synthesizer's worker needs it: the
# browser engine and its GL and Quick stack (the login program's), the
# upload's database and transfer libraries (also the login program's),
# FFmpeg (the module tavrino_ffmpeg.so), the other codecs and the resampler
# (tavrino_codecs.so), PortAudio (tavrino_devices.so) and the synthesizer
# (opened on its worker thread).
#
#   cmake -DEDITOR=<tavrino> -DOBJDUMP=<objdump> -P EditorLibrariesCheck.cmake

if(NOT EDITOR OR NOT OBJDUMP)
  message(FATAL_ERROR "EditorLibrariesCheck: pass -DEDITOR=<program> -DOBJDUMP=<objdump>")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${EDITOR} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "EditorLibrariesCheck: ${OBJDUMP} could not read ${EDITOR}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
if(NOT needed MATCHES "libQt6Widgets")
  message(FATAL_ERROR "EditorLibrariesCheck: no libraries read from ${EDITOR}")
endif()
# Each name stands for every library it begins (libvorbis: libvorbisenc too).
set(later libQt6WebEngine libQt6Quick libQt6Qml libQt6OpenGL libavformat libavcodec libswresample libavutil
          libsndfile libmpg123 libmp3lame libtwolame libvorbis libogg libspandsp libsamplerate libportaudio
          libcurl libpq libQt6Sql libfluidsynth)
list(JOIN later "|" later)
set(problems "")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  if(library MATCHES "^(${later})")
    string(APPEND problems "\n  ${library}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "The editor loads at every start:${problems}")
endif()
list(LENGTH needed count)
message(STATUS "The editor names ${count} libraries, none of the later windows'")
