# The carried archiver's decoder alone (rar_bench); bench/rar_bench.sh compares whole runs with
# unar and bsdtar.
if(TARGET rar)
  add_executable(rar_bench ${CMAKE_CURRENT_SOURCE_DIR}/rar_bench.cpp)
  target_link_libraries(rar_bench PRIVATE rar)
endif()
