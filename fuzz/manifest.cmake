# The package trailer and the manifest parser (encodings, references, structure).
setup_fuzz_target(manifest_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/manifest_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/src/installer/package/manifest_xml.cpp
          ${CMAKE_SOURCE_DIR}/src/installer/package/trailer.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text_unicode.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text_posix.cpp
  INCLUDES ${RAPIDXML_INCLUDE_DIR}
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/manifest_fuzz)
