# Libraries built for MinGW by scripts/setup.sh into the dependency cache.
set(VESK_CACHE "$ENV{VESK_CACHE}")
if(NOT VESK_CACHE)
  set(VESK_CACHE "/var/cache/vesk-deps")
endif()

# The folder of a library that scripts/setup.sh builds for MinGW into the
# cache ("<name>-mingw", "<name>-mingw64" for the 64-bit build), as the cache
# path var, checked for one of its files (probe).
function(vesk_mingw_dependency var name probe what description)
  if(VESK_WIN64)
    set(default "${VESK_CACHE}/${name}-mingw64")
  else()
    set(default "${VESK_CACHE}/${name}-mingw")
  endif()
  set(${var} "${default}" CACHE PATH "${description}")
  if(NOT EXISTS "${${var}}/${probe}")
    message(FATAL_ERROR "${what} for MinGW not found in ${${var}}: run scripts/setup.sh")
  endif()
endfunction()

vesk_mingw_dependency(VESK_FFMPEG_DIR ffmpeg lib/libswscale.a libswscale
                      "MinGW build of libswscale, libpostproc, libavcodec")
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

# SQLite, compiled from Debian's source for MinGW (scripts/deps/sqlite.sh).
# Paths handed to sqlite3_open are UTF-8, not GBK: convert them first.
vesk_mingw_dependency(VESK_SQLITE_DIR sqlite lib/libsqlite3.a SQLite "MinGW build of SQLite")
add_library(vesk_sqlite STATIC IMPORTED GLOBAL)
set_target_properties(vesk_sqlite PROPERTIES
  IMPORTED_LOCATION "${VESK_SQLITE_DIR}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VESK_SQLITE_DIR}/include")

# OpenSSL, compiled from Debian's source for MinGW (scripts/deps/openssl.sh):
# the TLS of the service program on Windows. Clients use the system's
# SChannel; hashes use the system's CNG.
vesk_mingw_dependency(VESK_OPENSSL_DIR openssl lib/libssl.a OpenSSL "MinGW build of OpenSSL")
add_library(OpenSSL::Crypto STATIC IMPORTED GLOBAL)
set_target_properties(OpenSSL::Crypto PROPERTIES
  IMPORTED_LOCATION "${VESK_OPENSSL_DIR}/lib/libcrypto.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VESK_OPENSSL_DIR}/include"
  INTERFACE_LINK_LIBRARIES "ws2_32;gdi32;crypt32;advapi32;user32")
add_library(OpenSSL::SSL STATIC IMPORTED GLOBAL)
set_target_properties(OpenSSL::SSL PROPERTIES
  IMPORTED_LOCATION "${VESK_OPENSSL_DIR}/lib/libssl.a"
  INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
