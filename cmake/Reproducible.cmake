# The same tree built in two folders gives the same bytes. Nothing compiled names the folder it was
# built in (__FILE__, debug information): the source and build folders become relative paths, the
# build folder's mapping given last as it lies inside the source folder and the last match wins.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
if(WIN32)
  # No link time in the PE header (ld writes the clock there by default); windres writes no date into
  # the resources, and the version resource carries none.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
