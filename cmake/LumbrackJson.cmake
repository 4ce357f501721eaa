# lumbrack_json_dep: the JSON library (nlohmann-json, header-only), for both builds.
#
# Debian's nlohmann-json3-dev puts its headers in /usr/include/nlohmann. The cross
# build cannot search /usr/include (the toolchain file keeps the host's headers out,
# and -I/usr/include would shadow MinGW's own C headers), so the build gets a folder
# of its own that holds only nlohmann/, linked to the package's folder at configure
# time. A native build takes the package's CMake config where one is installed.
#   LUMBRACK_NLOHMANN_DIR  the folder that holds json.hpp (default /usr/include/nlohmann)

add_library(lumbrack_json_dep INTERFACE)

if(NOT CMAKE_CROSSCOMPILING AND NOT LUMBRACK_NLOHMANN_DIR)
  find_package(nlohmann_json 3.9 CONFIG QUIET)
endif()

if(nlohmann_json_FOUND)
  target_link_libraries(lumbrack_json_dep INTERFACE nlohmann_json::nlohmann_json)
else()
  set(LUMBRACK_NLOHMANN_DIR /usr/include/nlohmann CACHE PATH "Folder holding nlohmann/json.hpp's headers")
  if(NOT EXISTS ${LUMBRACK_NLOHMANN_DIR}/json.hpp)
    message(FATAL_ERROR
      "nlohmann/json.hpp not found in ${LUMBRACK_NLOHMANN_DIR}. Install the Debian package "
      "nlohmann-json3-dev (scripts/setup does), or set LUMBRACK_NLOHMANN_DIR to the folder "
      "that holds json.hpp.")
  endif()
  set(deps ${CMAKE_BINARY_DIR}/deps/include)
  file(MAKE_DIRECTORY ${deps})
  file(REMOVE ${deps}/nlohmann)
  file(CREATE_LINK ${LUMBRACK_NLOHMANN_DIR} ${deps}/nlohmann SYMBOLIC)
  target_include_directories(lumbrack_json_dep SYSTEM INTERFACE ${deps})
endif()
