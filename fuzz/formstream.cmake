setup_fuzz_target(formstream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formstream_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/src/vcl/form_stream.cpp
          ${CMAKE_SOURCE_DIR}/src/vcl/form_stream_write.cpp
          ${CMAKE_SOURCE_DIR}/src/vcl/exceptions.cpp
          ${CMAKE_SOURCE_DIR}/src/vcl/memory_stream.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text_unicode.cpp
          ${CMAKE_SOURCE_DIR}/src/win/text_posix.cpp
          ${CMAKE_SOURCE_DIR}/src/save_object/save_object.cpp
          ${CMAKE_SOURCE_DIR}/src/save_object/save_object_form.cpp
          ${CMAKE_SOURCE_DIR}/src/installer/main_form_stream.cpp)
