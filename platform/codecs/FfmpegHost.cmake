# The host build takes libswscale, libpostproc and libavcodec from Debian's
# -dev packages under the same target names the Windows build imports.
if(NOT VESK_WINDOWS AND NOT TARGET ffmpeg::swscale)
  find_package(PkgConfig REQUIRED)
  foreach(lib avutil swscale postproc avcodec)
    pkg_check_modules(VESK_FF_${lib} REQUIRED IMPORTED_TARGET GLOBAL lib${lib})
    add_library(ffmpeg::${lib} ALIAS PkgConfig::VESK_FF_${lib})
  endforeach()
endif()
