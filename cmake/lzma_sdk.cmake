# The LZMA SDK's C sources (public domain), compiled from where Debian's
# lzma-dev package installs them; nothing of the SDK is copied into this
# repository. Third-party code gets libraries of its own with relaxed warnings:
#   qv_lzma_decoder  LzmaDec.c, linked into the installer (about 8 KB of code)
#   qv_lzma_encoder  LzmaEnc.c and LzFind.c, single-threaded, for the builder
# Project code includes the headers as "lzma_sdk/LzmaDec.h": the build folder
# holds a link named lzma_sdk to the SDK's folder, so that only the SDK's own
# headers become reachable (the same folder also holds liblzma's headers,
# whose short names must not shadow anything else).
set(QV_LZMA_SDK_DIR /usr/include/lzma CACHE PATH "LZMA SDK C sources (Debian package lzma-dev)")
if(NOT EXISTS ${QV_LZMA_SDK_DIR}/LzmaDec.c)
  message(FATAL_ERROR "LZMA SDK sources not found in ${QV_LZMA_SDK_DIR}: run scripts/install-deps.sh (lzma-dev)")
endif()
set(QV_LZMA_SDK_INCLUDE ${CMAKE_BINARY_DIR}/third_party)
file(MAKE_DIRECTORY ${QV_LZMA_SDK_INCLUDE})
file(CREATE_LINK ${QV_LZMA_SDK_DIR} ${QV_LZMA_SDK_INCLUDE}/lzma_sdk SYMBOLIC)

add_library(qv_lzma_decoder STATIC ${QV_LZMA_SDK_DIR}/LzmaDec.c)
target_include_directories(qv_lzma_decoder SYSTEM PUBLIC ${QV_LZMA_SDK_INCLUDE})
target_compile_options(qv_lzma_decoder PRIVATE -w)

add_library(qv_lzma_encoder STATIC ${QV_LZMA_SDK_DIR}/LzmaEnc.c ${QV_LZMA_SDK_DIR}/LzFind.c)
target_include_directories(qv_lzma_encoder SYSTEM PUBLIC ${QV_LZMA_SDK_INCLUDE})
target_compile_definitions(qv_lzma_encoder PRIVATE _7ZIP_ST)
target_compile_options(qv_lzma_encoder PRIVATE -w)
# The encoder is not what the sanitizers and fuzzers look at (the decoder is),
# and instrumented it packs some fifty times slower: in the sanitized builds it
# is built plain and optimised, so that the tests that pack stay quick.
if(QV_SANITIZE OR QV_FUZZ)
  target_compile_options(qv_lzma_encoder PRIVATE -O2 -fno-sanitize=all)
endif()
# The shipped 32-bit installer takes the SDK's smaller decoder loop
# (_LZMA_SIZE_OPT): about 2 KB less code for some speed, which an installer,
# bound by the disk, hardly sees. The other builds keep the faster loop.
if(QV_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  target_compile_definitions(qv_lzma_decoder PRIVATE _LZMA_SIZE_OPT)
  target_compile_options(qv_lzma_decoder PRIVATE -Oz)
endif()
