# Libraries built for MinGW by scripts/setup.sh into the dependency cache.
set(VESK_CACHE "$ENV{VESK_CACHE}")
if(NOT VESK_CACHE)
  set(VESK_CACHE "/var/cache/vesk-deps")
endif()
if(VESK_WIN64)
  set(ffmpeg_default "${VESK_CACHE}/ffmpeg-mingw64")
else()
  set(ffmpeg_default "${VESK_CACHE}/ffmpeg-mingw")
endif()
set(VESK_FFMPEG_DIR "${ffmpeg_default}" CACHE PATH "MinGW build of libswscale, libpostproc, libavcodec")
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

# SQLite, compiled from Debian's source for MinGW (scripts/deps/sqlite.sh).
# Paths handed to sqlite3_open are UTF-8, not GBK: convert them first.
if(VESK_WIN64)
  set(sqlite_default "${VESK_CACHE}/sqlite-mingw64")
else()
  set(sqlite_default "${VESK_CACHE}/sqlite-mingw")
endif()
set(VESK_SQLITE_DIR "${sqlite_default}" CACHE PATH "MinGW build of SQLite")
if(NOT EXISTS "${VESK_SQLITE_DIR}/lib/libsqlite3.a")
  message(FATAL_ERROR "SQLite for MinGW not found in ${VESK_SQLITE_DIR}: run scripts/setup.sh")
endif()
add_library(vesk_sqlite STATIC IMPORTED GLOBAL)
set_target_properties(vesk_sqlite PROPERTIES
  IMPORTED_LOCATION "${VESK_SQLITE_DIR}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VESK_SQLITE_DIR}/include")

# OpenSSL, compiled from Debian's source for MinGW (scripts/deps/openssl.sh):
# the TLS of the service program on Windows. Clients use the system's
# SChannel; hashes use the system's CNG.
if(VESK_WIN64)
  set(openssl_default "${VESK_CACHE}/openssl-mingw64")
else()
  set(openssl_default "${VESK_CACHE}/openssl-mingw")
endif()
set(VESK_OPENSSL_DIR "${openssl_default}" CACHE PATH "MinGW build of OpenSSL")
if(NOT EXISTS "${VESK_OPENSSL_DIR}/lib/libssl.a")
  message(FATAL_ERROR "OpenSSL for MinGW not found in ${VESK_OPENSSL_DIR}: run scripts/setup.sh")
endif()
add_library(OpenSSL::Crypto STATIC IMPORTED GLOBAL)
set_target_properties(OpenSSL::Crypto PROPERTIES
  IMPORTED_LOCATION "${VESK_OPENSSL_DIR}/lib/libcrypto.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VESK_OPENSSL_DIR}/include"
  INTERFACE_LINK_LIBRARIES "ws2_32;gdi32;crypt32;advapi32;user32")
add_library(OpenSSL::SSL STATIC IMPORTED GLOBAL)
set_target_properties(OpenSSL::SSL PROPERTIES
  IMPORTED_LOCATION "${VESK_OPENSSL_DIR}/lib/libssl.a"
  INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
