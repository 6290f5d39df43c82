# Fails when a folder under src/ includes a header of a folder it must not
# use. The table is the one in docs/DEVELOPING.md ("Layers"): each folder
# lists the folders it may include besides itself. A folder missing from the
# table fails too, so a new layer gets its place decided.
#
#   cmake -DSRC_DIR=<repo>/src -P LayerCheck.cmake

set(allowed_model "")
set(allowed_platform model)
set(allowed_layout model)
set(allowed_render layout model platform)
set(allowed_output render layout model platform)
set(allowed_edit render layout model platform)
set(allowed_playback render layout model platform)
set(allowed_staves render layout model platform)
set(allowed_scan render layout model platform)
set(allowed_audio render layout model platform)
set(allowed_online render layout model platform)
# The UI rooms: the windows share uibase and never include each other, but
# for the score window, which opens the modal dialogs.
set(allowed_uibase render layout model platform)
set(allowed_dialogs uibase edit staves output render layout model platform)
set(allowed_audioui uibase audio playback render layout model platform)
set(allowed_scanui uibase scan render layout model platform)
set(allowed_onlineui uibase online render layout model platform)
set(allowed_scorewin dialogs uibase edit playback staves scan output render layout model platform)
set(allowed_shell scorewin dialogs audioui scanui onlineui uibase edit playback staves scan audio online output
    render layout model platform)

# Headers only the window rooms (and their own folder) may include: lower
# layers return what went wrong and a window shows it.
set(window_only platform/MessageBox.h)
set(window_rooms shell scorewin dialogs audioui scanui onlineui)

# The score document is the score window's part without widgets: it may use
# the model, layout and edit layers and its own header, and no Qt header at all.
set(widget_free scorewin/ScoreDocument.h scorewin/ScoreDocument.cpp)
set(widget_free_uses model layout edit)

if(NOT SRC_DIR)
  message(FATAL_ERROR "LayerCheck: pass -DSRC_DIR=<src folder>")
endif()

file(GLOB_RECURSE sources RELATIVE ${SRC_DIR} ${SRC_DIR}/*.h ${SRC_DIR}/*.cpp)
set(problems "")
foreach(rel IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  if(folder STREQUAL rel)
    continue() # a file directly in src/ belongs to no layer
  endif()
  if(NOT DEFINED allowed_${folder})
    string(APPEND problems "\n  src/${folder}/ is not in the layer table")
    set(allowed_${folder} "") # report the folder once
    set(unknown_${folder} TRUE)
    continue()
  endif()
  if(unknown_${folder})
    continue()
  endif()
  file(STRINGS ${SRC_DIR}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([A-Za-z0-9_]+)/" _ "${line}")
    set(used ${CMAKE_MATCH_1})
    list(FIND window_rooms ${folder} room)
    foreach(header IN LISTS window_only)
      string(REGEX MATCH "^[^/]+" owner "${header}")
      if(line MATCHES "\"${header}\"" AND room EQUAL -1 AND NOT folder STREQUAL owner)
        string(STRIP "${line}" shown)
        string(APPEND problems "\n  src/${rel}: ${shown} (message boxes are raised by the window rooms only)")
      endif()
    endforeach()
    if(used STREQUAL folder)
      continue()
    endif()
    list(FIND allowed_${folder} ${used} at)
    if(at EQUAL -1)
      string(STRIP "${line}" line)
      string(APPEND problems "\n  src/${rel}: ${line} (${folder} may use: ${allowed_${folder}})")
    endif()
  endforeach()
endforeach()

foreach(rel IN LISTS widget_free)
  if(NOT EXISTS ${SRC_DIR}/${rel})
    string(APPEND problems "\n  src/${rel} is missing (LayerCheck.cmake lists it as widget-free)")
    continue()
  endif()
  file(STRINGS ${SRC_DIR}/${rel} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    string(STRIP "${line}" shown)
    if(line MATCHES "<Q")
      string(APPEND problems "\n  src/${rel}: ${shown} (the score document includes no Qt)")
    elseif(line MATCHES "\"([A-Za-z0-9_]+)/([A-Za-z0-9_.]+)\"")
      set(used ${CMAKE_MATCH_1})
      set(header "${used}/${CMAKE_MATCH_2}")
      list(FIND widget_free_uses ${used} at)
      if(at EQUAL -1 AND NOT header STREQUAL "scorewin/ScoreDocument.h")
        string(APPEND problems "\n  src/${rel}: ${shown} (the score document may use: ${widget_free_uses})")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the layer directions (docs/DEVELOPING.md):${problems}")
endif()
list(LENGTH sources count)
message(STATUS "Layer directions hold in ${count} files")
