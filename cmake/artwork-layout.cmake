# The artwork's layout table, res/artwork.json, is the one source of the pictures' names, sizes and
# places. From it the build makes ArtworkLayout.h (the forms' places, Windows and Linux alike), the
# resource script's picture list and the Linux resource list, each after checking res/art against it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB artwork CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/art/*.png)
set(artwork_table ${CMAKE_SOURCE_DIR}/res/artwork.json)
set(artwork_generator ${CMAKE_SOURCE_DIR}/tools/lib/artwork/gen_layout.py)
set(artwork_generator_deps ${artwork_table} ${artwork_generator} ${CMAKE_SOURCE_DIR}/tools/lib/artwork/layout.py)
set(artwork_generated ${CMAKE_BINARY_DIR}/generated)

# One command an output: the header is rewritten only when it changes, so a new picture rebuilds the
# resources alone.
add_custom_command(
  OUTPUT ${artwork_generated}/ArtworkLayout.h
  COMMAND ${Python3_EXECUTABLE} ${artwork_generator} ${CMAKE_SOURCE_DIR}/res/art
          --header ${artwork_generated}/ArtworkLayout.h
  DEPENDS ${artwork_generator_deps}
  COMMENT "Generating ArtworkLayout.h from res/artwork.json")
add_custom_command(
  OUTPUT ${artwork_generated}/pictures.rc
  COMMAND ${Python3_EXECUTABLE} ${artwork_generator} ${CMAKE_SOURCE_DIR}/res/art
          --rc ${artwork_generated}/pictures.rc
  DEPENDS ${artwork_generator_deps} ${artwork}
  COMMENT "Generating the pictures' resource script from res/artwork.json")
add_custom_command(
  OUTPUT ${artwork_generated}/art.gresource.xml
  COMMAND ${Python3_EXECUTABLE} ${artwork_generator} ${CMAKE_SOURCE_DIR}/res/art
          --gresource ${artwork_generated}/art.gresource.xml
  DEPENDS ${artwork_generator_deps} ${artwork}
  COMMENT "Generating the pictures' resource list from res/artwork.json")
add_custom_target(artwork_layout DEPENDS ${artwork_generated}/ArtworkLayout.h)
# For the folders that build the lists into a program: a generated file is made by its own folder's
# build, so theirs wait for these.
add_custom_target(artwork_rc DEPENDS ${artwork_generated}/pictures.rc)
add_custom_target(artwork_gresource DEPENDS ${artwork_generated}/art.gresource.xml)
