# Shared compile settings and the helper that builds a module library.

add_compile_options(-Wall -Wextra)

if(ORVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORVO_TSAN)
  if(ORVO_SANITIZE)
    message(FATAL_ERROR "ORVO_TSAN and ORVO_SANITIZE cannot share a build")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The project's fixtures live beside the clone; tests find them through this path.
get_filename_component(ORVO_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/../shared/fixtures/fbx" ABSOLUTE)

# A module is a shared library that exports only the module entry point.
function(orvo_add_module name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${ORVO_PLUGIN_DIR})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/module.map")
  # Fuzz builds leave the sanitizer runtime to the fuzzer program that loads the module.
  if(NOT ORVO_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# Fuzz builds instrument everything and link each target with libFuzzer's driver.
if(ORVO_FUZZ)
  # Host interfaces are called through their common first entries' types by design.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

function(orvo_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ORVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()
