# The carried archiver's decoder: whole archives (seeded with the fixtures) and bare packed members.
file(GLOB rar_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/unrar/rar/*.cpp)
setup_fuzz_target(rar_fuzz
  SOURCES ${CMAKE_SOURCE_DIR}/tools/unrar/rar_fuzz.cpp ${rar_fuzz_sources}
          ${CMAKE_SOURCE_DIR}/src/win/text.cpp ${CMAKE_SOURCE_DIR}/src/win/text_unicode.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text_posix.cpp
  SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/rar)
