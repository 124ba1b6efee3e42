# Fails when a file under src/ includes a header of a layer above its own, or when a front end
# includes a layer it must not reach. Run as
#   cmake -DSOURCE_DIR=... -DLAYERS=base,store,... -DFRONT_ENDS=cli,ui -DFRONT_END_REACH=base,core
#         -P CheckIncludes.cmake
# LAYERS lists the layer folders lowest first; a layer may include its own headers and those of
# every layer before it. A layer of FRONT_ENDS may include only its own headers and those of the
# layers in FRONT_END_REACH. Includes that name no layer (system and generated headers) are not
# arrows.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" layers "${LAYERS}")
string(REPLACE "," ";" frontEnds "${FRONT_ENDS}")
string(REPLACE "," ";" frontEndReach "${FRONT_END_REACH}")
set(src ${SOURCE_DIR}/src)

# The layer that the path below src/ belongs to, or "" for none.
function(layer_of relative out)
  string(REGEX REPLACE "/.*" "" first "${relative}")
  if(first IN_LIST layers)
    set(${out} ${first} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources ${src}/*.cpp ${src}/*.h ${src}/*.inc)
list(SORT sources)
set(problems "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH relative ${src} ${source})
  layer_of(${relative} own)
  if(own STREQUAL "")
    list(APPEND problems "src/${relative} is in no layer")
    continue()
  endif()
  list(FIND layers ${own} ownIndex)
  get_filename_component(folder ${source} DIRECTORY)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
    # A path relative to the including file counts where it lands; any other by its first folder.
    set(target "")
    if(line MATCHES "#[ \t]*include[ \t]*\"" AND EXISTS ${folder}/${included})
      get_filename_component(landed ${folder}/${included} ABSOLUTE)
      file(RELATIVE_PATH landedRelative ${src} ${landed})
      if(NOT landedRelative MATCHES "^\\.\\.")
        layer_of(${landedRelative} target)
      endif()
    else()
      layer_of(${included} target)
    endif()
    if(NOT target STREQUAL "")
      list(FIND layers ${target} targetIndex)
      if(targetIndex GREATER ownIndex)
        list(APPEND problems "src/${relative}: #include \"${included}\" reaches up from ${own} to ${target}")
      elseif(own IN_LIST frontEnds AND NOT target STREQUAL own AND NOT target IN_LIST frontEndReach)
        list(APPEND problems "src/${relative}: #include \"${included}\" reaches from the front end ${own} into ${target}, outside ${FRONT_END_REACH}")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "Against the layer order ${LAYERS} and the front ends' reach, ${count} found:\n  ${listed}")
endif()
