# Files with eight-wide (AVX) code (the lattice passes, WideVectors.h's
# users) keep 32-byte values on the stack. GCC assumes it can align such
# slots, but 64-bit Windows stacks are aligned to 16 bytes only, so an
# aligned spill would fault: there, every aligned vector move of such a file
# is encoded as an unaligned one (same speed on aligned data).
function(sonvel_wide_pass_options source)
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "-Wa,-muse-unaligned-vector-move")
  endif()
endfunction()
