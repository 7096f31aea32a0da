# The saved-recordset reader over both forms; seeds: the ADO-written samples and fuzz/corpus/recordset_fuzz.
file(GLOB recordset_sources ${CMAKE_SOURCE_DIR}/src/db/recordset/*.cpp)
setup_fuzz_target(recordset_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordset_fuzz.cpp ${recordset_sources}
          ${CMAKE_SOURCE_DIR}/src/win/text.cpp ${CMAKE_SOURCE_DIR}/src/win/text_unicode.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text_posix.cpp
  SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/cds/tablegram/generated ${CMAKE_SOURCE_DIR}/tests/fixtures/cds/tablegram/exhaustive
        ${CMAKE_SOURCE_DIR}/tests/fixtures/cds/tablegram/fuzz ${CMAKE_SOURCE_DIR}/tests/fixtures/cds/ms-adtg)
