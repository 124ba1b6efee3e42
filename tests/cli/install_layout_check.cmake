# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install --strip of the build into PREFIX, as a distribution's package build runs it:
# every file lands where distributions look for it, and the programs are stripped.
# Run with -DBUILD_DIR=<build folder> -DPREFIX=<empty folder to install into>.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --strip
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install --strip failed:\n${out}")
endif()

set(missing "")
foreach(file bin/quorlane bin/quorlane-cli
             share/man/man1/quorlane.1 share/man/man1/quorlane-cli.1
             share/bash-completion/completions/quorlane-cli
             share/doc/quorlane/README.md share/doc/quorlane/LICENSE share/doc/quorlane/NEWS
             share/applications/io.github.morvath.Quorlane.desktop
             share/metainfo/io.github.morvath.Quorlane.metainfo.xml
             share/icons/hicolor/scalable/apps/io.github.morvath.Quorlane.svg
             share/icons/hicolor/48x48/apps/io.github.morvath.Quorlane.png)
  if(NOT EXISTS ${PREFIX}/${file})
    string(APPEND missing "  ${file}\n")
  endif()
endforeach()
if(missing)
  file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
  list(JOIN installed "\n  " installed)
  message(FATAL_ERROR "Not installed:\n${missing}Installed:\n  ${installed}")
endif()

# A stripped program keeps its dynamic symbols but has no symbol table of its own.
foreach(program quorlane quorlane-cli)
  execute_process(COMMAND readelf --section-headers ${PREFIX}/bin/${program} OUTPUT_VARIABLE sections)
  if(sections MATCHES "\\.symtab" OR NOT sections MATCHES "\\.dynsym")
    message(FATAL_ERROR "bin/${program} is not stripped:\n${sections}")
  endif()
endforeach()
message(STATUS "installed and stripped in ${PREFIX}")
