include(GNUInstallDirs)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# Installed programs and libraries find our libraries under any prefix, without ldconfig.
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(CMAKE_INSTALL_RPATH $ORIGIN $ORIGIN/${bin_to_lib})

add_compile_options(-Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 sees overlapping copies in ordinary std::string concatenation (GCC bug 105329).
  add_compile_options(-Wno-restrict)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Boost 1.74 is older than Clang's coroutines and these warnings. From Clang 20 on, its
  # enumeration arithmetic does not compile at all.
  add_compile_definitions(BOOST_ASIO_HAS_CO_AWAIT BOOST_ASIO_HAS_STD_COROUTINE)
  add_compile_options(-Wno-deprecated-declarations -Wno-enum-constexpr-conversion)
endif()

set(PV5_SANITIZE "" CACHE STRING "The sanitizers to build with, as -fsanitize takes them")
if(PV5_SANITIZE)
  add_compile_options(-fsanitize=${PV5_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=${PV5_SANITIZE})
endif()
if(PV5_SANITIZE MATCHES "address")
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
if(PV5_SANITIZE MATCHES "thread")
  # With this macro protobuf's headers lay a map field out differently from its installed library.
  add_compile_options(-U__SANITIZE_THREAD__ -D_GLIBCXX_TSAN=1)
  add_library(tsan_suppressions INTERFACE)
  target_sources(tsan_suppressions INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/tsan_suppressions.cpp>)
  link_libraries(tsan_suppressions)
endif()
