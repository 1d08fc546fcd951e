# Libraries built for MinGW by scripts/setup.sh into the dependency cache.
set(VESK_CACHE "$ENV{VESK_CACHE}")
if(NOT VESK_CACHE)
  set(VESK_CACHE "/var/cache/vesk-deps")
endif()
set(VESK_FFMPEG_DIR "${VESK_CACHE}/ffmpeg-mingw" CACHE PATH "MinGW build of libswscale, libpostproc, libavcodec")
if(NOT EXISTS "${VESK_FFMPEG_DIR}/lib/libswscale.a")
  message(FATAL_ERROR "libswscale for MinGW not found in ${VESK_FFMPEG_DIR}: run scripts/setup.sh")
endif()
foreach(lib avutil swscale postproc avcodec)
  add_library(ffmpeg::${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(ffmpeg::${lib} PROPERTIES
    IMPORTED_LOCATION "${VESK_FFMPEG_DIR}/lib/lib${lib}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${VESK_FFMPEG_DIR}/include")
endforeach()
set_property(TARGET ffmpeg::avutil PROPERTY INTERFACE_LINK_LIBRARIES bcrypt)
set_property(TARGET ffmpeg::swscale PROPERTY INTERFACE_LINK_LIBRARIES ffmpeg::avutil)
set_property(TARGET ffmpeg::postproc PROPERTY INTERFACE_LINK_LIBRARIES ffmpeg::avutil)
set_property(TARGET ffmpeg::avcodec PROPERTY INTERFACE_LINK_LIBRARIES ffmpeg::avutil)
