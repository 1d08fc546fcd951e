# Cross build for x86_64 Windows with MinGW-w64: the test build of the same
# sources for machines that cannot run 32-bit code. The deliverables that
# ship are the 32-bit ones (mingw-i686.cmake).
set(VESK_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
