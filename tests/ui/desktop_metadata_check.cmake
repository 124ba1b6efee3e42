# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entry and the AppStream metadata that cmake --install puts in place: both pass the
# validators of the distribution, and the AppStream file declares the licence that LICENSE holds.
# Run with -DSOURCE_DIR=<tree> -DAPPSTREAMCLI=<program> -DDESKTOP_FILE_VALIDATE=<program>.
set(metainfo ${SOURCE_DIR}/res/io.github.morvath.Quorlane.metainfo.xml)
set(desktop ${SOURCE_DIR}/res/quorlane.desktop)
set(failures "")

# A validator that is missing fails the check: skipped, a rejected file went unnoticed before.
foreach(check "APPSTREAMCLI;appstream;validate;--no-net;${metainfo}"
              "DESKTOP_FILE_VALIDATE;desktop-file-utils;${desktop}")
  list(POP_FRONT check tool package)
  if(NOT EXISTS "${${tool}}")
    string(APPEND failures "  no ${tool} program: install the Debian package ${package}\n")
    continue()
  endif()
  execute_process(COMMAND ${${tool}} ${check} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    string(APPEND failures "  ${${tool}} ${check} ended with ${code}:\n${out}\n")
  endif()
endforeach()

# What a software centre shows beside the validators' minimum: the home page and a screenshot.
file(READ ${metainfo} xml)
foreach(element "<url type=\"homepage\">" "<screenshot type=\"default\">")
  string(FIND "${xml}" "${element}" at)
  if(at LESS 0)
    string(APPEND failures "  the AppStream file has no ${element}\n")
  endif()
endforeach()

# The licence of LICENSE as an SPDX name without its -only or -or-later: the text itself names
# its family and version, not which of the two the project chose.
file(READ ${SOURCE_DIR}/LICENSE license LIMIT 400)
if(license MATCHES "GNU (LESSER |AFFERO )?GENERAL PUBLIC LICENSE[ \t\r\n]+Version ([0-9.]+)")
  set(family GPL)
  if(CMAKE_MATCH_1 STREQUAL "LESSER ")
    set(family LGPL)
  elseif(CMAKE_MATCH_1 STREQUAL "AFFERO ")
    set(family AGPL)
  endif()
  set(version ${CMAKE_MATCH_2})
  if(NOT version MATCHES "\\.")
    string(APPEND version ".0")
  endif()
  string(REGEX MATCH "<project_license>([^<]*)</project_license>" declared "${xml}")
  set(declared "${CMAKE_MATCH_1}")
  if(NOT declared MATCHES "^${family}-${version}-(only|or-later)$")
    string(APPEND failures "  the AppStream file declares '${declared}', LICENSE holds ${family}-${version}\n")
  endif()
else()
  string(APPEND failures "  LICENSE holds no GNU licence this check knows\n")
endif()

if(failures)
  message(FATAL_ERROR "The desktop metadata is not fit to install:\n${failures}")
endif()
message(STATUS "desktop entry and AppStream metadata valid, licence as in LICENSE")
