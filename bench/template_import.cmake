# Template data import against the sqlite3 shell. Our side is the win64 test build's
# TemplateImportBench (disabled in the test suite) run under wine64; `template_import_bench` runs
# bench/template_import.sh on build/win64 from this native build.
add_custom_target(template_import_bench
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/template_import.sh ${CMAKE_SOURCE_DIR}/build/win64
  USES_TERMINAL)
