# Cross build of the 32-bit Windows deliverables with MinGW-w64 (posix threads).
set(VESK_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
