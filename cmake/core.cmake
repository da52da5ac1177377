# The portable core: no Windows or GTK header in it. Every build compiles it from this one list.
add_library(sljy_core STATIC
  core/Dpi.cpp
  core/KeyRouting.cpp
  core/LoginKey.cpp
  core/LoginReply.cpp
  core/PathText.cpp
  core/Placement.cpp
  core/PngReader.cpp
  core/Premultiply.cpp
  core/Resample.cpp
  core/ScriptBridge.cpp)
target_include_directories(sljy_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
# The artwork's places come from the layout table, generated before anything that includes them compiles.
include(${CMAKE_CURRENT_LIST_DIR}/artwork-layout.cmake)
add_dependencies(sljy_core artwork_layout)
if(WIN32)
  # nlohmann-json is header-only; a copy in the build tree keeps the rest of the host's /usr/include
  # out of the cross compiler's search path. zlib is MinGW's own.
  file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party/include)
  target_include_directories(sljy_core PRIVATE ${CMAKE_BINARY_DIR}/third_party/include)
  target_link_libraries(sljy_core PUBLIC z)
else()
  find_package(ZLIB REQUIRED)
  target_link_libraries(sljy_core PUBLIC ZLIB::ZLIB)
endif()
