include(GoogleTest)

set(PV5_SANDBOX ${PROJECT_SOURCE_DIR}/sim/sandbox/run)

# pv5_library(<name> [STATIC] [PUBLIC <library>...] [PRIVATE <library>...])
#
# A library of include/ and src/. A shared one is delivered; a static one is not.
# Each proto/<file>.proto is compiled into it and included as <name>/<file>.pb.h.
function(pv5_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STATIC" "" "PUBLIC;PRIVATE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS src/*.cpp)
  if(arg_STATIC)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} SHARED ${sources})
    install(TARGETS ${name})
  endif()
  target_include_directories(${name} PUBLIC include PRIVATE src)
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  pv5_add_messages(${name})
endfunction()

function(pv5_add_messages name)
  file(GLOB protos CONFIGURE_DEPENDS proto/*.proto)
  if(NOT protos)
    return()
  endif()
  set(root ${CMAKE_CURRENT_BINARY_DIR}/generated)
  foreach(proto IN LISTS protos)
    cmake_path(GET proto STEM stem)
    list(APPEND generated ${root}/${name}/${stem}.pb.cc ${root}/${name}/${stem}.pb.h)
  endforeach()
  file(MAKE_DIRECTORY ${root}/${name})
  add_custom_command(
    OUTPUT ${generated}
    COMMAND protobuf::protoc -I ${CMAKE_CURRENT_SOURCE_DIR}/proto --cpp_out ${root}/${name} ${protos}
    DEPENDS ${protos})
  target_sources(${name} PRIVATE ${generated})
  target_include_directories(${name} SYSTEM PUBLIC ${root})
  target_link_libraries(${name} PUBLIC protobuf::libprotobuf)
endfunction()

# pv5_tests(<name> [SANDBOX] [DIRECTORY <folder>] [LIBRARIES <library>...])
#
# A test program of the .cpp files in the folder (tests/ by default). Its name labels its cases.
# With SANDBOX every case runs in a sandbox of its own.
function(pv5_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SANDBOX" "DIRECTORY" "LIBRARIES")
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${arg_DIRECTORY}/*.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gmock GTest::gtest_main)
  if(arg_SANDBOX)
    set(launcher ${PV5_SANDBOX} ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()
