# What the Debian package holds, installed by `cmake --install <build> --prefix /usr` (tools/package
# puts the package together): the program, its menu entry, icons, AppStream metainfo, manual page,
# copyright and changelog.
include(GNUInstallDirs)

# The names the program itself uses (core/ProductNames.h): the desktop entries' file name and the
# packaged icon's name (kDesktopFile, kPackagedIcon), the application id (kApplicationId).
file(STRINGS ${CMAKE_SOURCE_DIR}/core/ProductNames.h name_defines ENCODING UTF-8
     REGEX "^#define SLJY_[A-Z_]+ \"[^\"]*\"$")
foreach(line IN LISTS name_defines)
  string(REGEX MATCH "^#define (SLJY_[A-Z_]+) \"([^\"]*)\"$" matched "${line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(name SLJY_PRODUCT_NAME SLJY_BRAND_FOLDER SLJY_GAME_FOLDER SLJY_EXECUTABLE_STEM)
  if(NOT ${name})
    message(FATAL_ERROR "${name} not found in core/ProductNames.h")
  endif()
endforeach()
set(SLJY_PACKAGE ${SLJY_EXECUTABLE_STEM})
set(SLJY_DESKTOP_ID ${SLJY_BRAND_FOLDER}-${SLJY_EXECUTABLE_STEM})
set(SLJY_COMPONENT_ID example.${SLJY_BRAND_FOLDER}.${SLJY_GAME_FOLDER})

# Publishing settings: who answers for the package, and where the publisher puts the screenshots
# (build/dist/screenshots) for software centres to fetch.
set(SLJY_PACKAGE_MAINTAINER "Brindle <packages@${SLJY_PORTAL_DOMAIN}>" CACHE STRING
    "The Debian package's maintainer: name <e-mail>")
set(SLJY_PACKAGE_SCREENSHOTS "https://${SLJY_GAME_SITE_HOST}/linux" CACHE STRING
    "Web folder the AppStream metainfo names the screenshots in")
if(NOT SLJY_PACKAGE_MAINTAINER MATCHES "^[^<>,\n]+ <[^<>@ \n]+@[^<> \n]+>$")
  message(FATAL_ERROR "SLJY_PACKAGE_MAINTAINER is not 'name <e-mail>': '${SLJY_PACKAGE_MAINTAINER}'")
endif()
if(NOT SLJY_PACKAGE_SCREENSHOTS MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$")
  message(FATAL_ERROR "SLJY_PACKAGE_SCREENSHOTS is not a web folder: '${SLJY_PACKAGE_SCREENSHOTS}'")
endif()
string(REGEX REPLACE "/$" "" SLJY_PACKAGE_SCREENSHOTS "${SLJY_PACKAGE_SCREENSHOTS}")

# The release's date: the commit's, from SOURCE_DATE_EPOCH (tools/package sets it; CMake's TIMESTAMP
# reads it), so that the same commit gives the same package.
string(TIMESTAMP SLJY_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP SLJY_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The screenshots' sizes, from their PNG headers.
function(png_size file prefix)
  file(READ ${file} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 width)
  string(SUBSTRING "${header}" 8 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  set(${prefix}_WIDTH ${width} PARENT_SCOPE)
  set(${prefix}_HEIGHT ${height} PARENT_SCOPE)
endfunction()
png_size(${CMAKE_SOURCE_DIR}/docs/linux-launcher.png SLJY_SHOT_LAUNCHER)
png_size(${CMAKE_SOURCE_DIR}/docs/linux-game-window.png SLJY_SHOT_GAME)

set(package_dir ${CMAKE_BINARY_DIR}/package)
set(res ${CMAKE_SOURCE_DIR}/res/linux)
configure_file(${res}/desktop.in ${package_dir}/${SLJY_DESKTOP_ID}.desktop @ONLY)
configure_file(${res}/metainfo.xml.in ${package_dir}/${SLJY_COMPONENT_ID}.metainfo.xml @ONLY)
configure_file(${res}/copyright.in ${package_dir}/copyright @ONLY)
configure_file(${res}/sljy.1.in ${package_dir}/${SLJY_EXECUTABLE_STEM}.1 @ONLY)
configure_file(${res}/changelog.in ${package_dir}/changelog @ONLY)
# The control file's fixed fields; tools/lib/make-deb adds the architecture, size and dependencies.
configure_file(${res}/control.in ${package_dir}/control @ONLY)

# Manual page and changelog compressed as Debian keeps them: no name or time in the gzip header.
set(compressed)
foreach(file ${SLJY_EXECUTABLE_STEM}.1 changelog)
  add_custom_command(OUTPUT ${package_dir}/${file}.gz
                     COMMAND gzip -9nf -k ${package_dir}/${file}
                     DEPENDS ${package_dir}/${file})
  list(APPEND compressed ${package_dir}/${file}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${compressed})

install(TARGETS sljy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${package_dir}/${SLJY_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${package_dir}/${SLJY_COMPONENT_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/res/art/AppIcon${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${SLJY_DESKTOP_ID}.png)
endforeach()
install(FILES ${package_dir}/${SLJY_EXECUTABLE_STEM}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_dir}/copyright ${package_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
