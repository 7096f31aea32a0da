# frmMain's form resource: the host tool formres writes the form stream with svbjct1 carrying the
# archiver program, and it is linked into Setup.exe (and the test build) as RCDATA "TFRMMAIN".
# Included from the top-level CMakeLists after tools/ so that the carried program is known: the
# archiver RVC_Compress when it is built, else the placeholder program.
if(TARGET RVC_Compress)
  set(carried_program RVC_Compress)
else()
  set(carried_program placeholder_archiver)
endif()

set(formres_tool ${SETUP_HOST_TOOLS_DIR}/formres)
if(NOT EXISTS ${formres_tool})
  message(WARNING "formres not found in SETUP_HOST_TOOLS_DIR (${formres_tool}): "
                  "build the hostrel preset first (cmake --preset hostrel && cmake --build --preset hostrel)")
endif()

set(main_form_dir ${CMAKE_BINARY_DIR}/main_form)
set(main_form_stream ${main_form_dir}/TFRMMAIN.dfm)
set(main_form_rc ${main_form_dir}/main_form.rc)
file(MAKE_DIRECTORY ${main_form_dir})
file(WRITE ${main_form_rc} "TFRMMAIN RCDATA \"${main_form_stream}\"\n")
add_custom_command(OUTPUT ${main_form_stream}
                   COMMAND ${formres_tool} $<TARGET_FILE:${carried_program}> ${main_form_stream}
                   DEPENDS ${formres_tool} ${carried_program}
                   COMMENT "Form resource carrying $<TARGET_FILE_NAME:${carried_program}>")

enable_language(RC)
add_library(main_form_resource OBJECT ${main_form_rc})
set_source_files_properties(${main_form_rc} PROPERTIES OBJECT_DEPENDS ${main_form_stream})
target_link_libraries(Setup PRIVATE main_form_resource)
if(TARGET tests)
  target_link_libraries(tests PRIVATE main_form_resource)
  target_compile_definitions(tests PRIVATE SETUP_CARRIED_PROGRAM="$<TARGET_FILE_NAME:${carried_program}>")
  add_dependencies(tests Setup)
endif()
