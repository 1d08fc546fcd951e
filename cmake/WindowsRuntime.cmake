# Copies the shared MinGW runtime DLLs into the program folder.
set(runtime_outs "")
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "MinGW runtime ${dll} not found")
  endif()
  set(out "${VESK_BIN_DIR}/${dll}")
  add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E copy_if_different "${path}" "${out}"
                     DEPENDS "${path}" VERBATIM)
  list(APPEND runtime_outs "${out}")
endforeach()
add_custom_target(vesk_runtime_dlls ALL DEPENDS ${runtime_outs})
