# The SQL script splitter and the stand-in's statement splitter and rewriter.
setup_fuzz_target(sql_text_fuzz SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sql_text_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/src/installer/database/script_format.cpp
  ${CMAKE_SOURCE_DIR}/src/db/standin/statements.cpp
  ${CMAKE_SOURCE_DIR}/src/db/standin/translate.cpp
  ${CMAKE_SOURCE_DIR}/src/vcl/string_list.cpp
  ${CMAKE_SOURCE_DIR}/src/win/text.cpp)
