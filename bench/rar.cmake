# The carried archiver's decoder alone (rar_bench) and its checksum alone (crc32_bench);
# bench/rar_bench.sh compares whole runs with unar and bsdtar.
if(TARGET rar)
  add_executable(rar_bench ${CMAKE_CURRENT_SOURCE_DIR}/rar_bench.cpp)
  target_link_libraries(rar_bench PRIVATE rar)
  add_executable(crc32_bench ${CMAKE_CURRENT_SOURCE_DIR}/crc32_bench.cpp)
  target_link_libraries(crc32_bench PRIVATE rar)
endif()
