# Cross build for 64-bit ARM Linux with Debian's cross compilers, against the
# arm64 sysroot that scripts/install-arm64-deps.sh lays out. Tests run under
# user-mode emulation with that sysroot as the emulator's library prefix.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT GAME_ARM64_SYSROOT)
  if(DEFINED ENV{ARM64_SYSROOT})
    set(GAME_ARM64_SYSROOT "$ENV{ARM64_SYSROOT}")
  else()
    set(GAME_ARM64_SYSROOT /opt/arm64-sysroot)
  endif()
endif()
set(GAME_ARM64_SYSROOT "${GAME_ARM64_SYSROOT}" CACHE PATH "arm64 libraries and headers")
if(NOT EXISTS "${GAME_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "No arm64 sysroot at ${GAME_ARM64_SYSROOT}: run scripts/install-arm64-deps.sh")
endif()
set(CMAKE_SYSROOT "${GAME_ARM64_SYSROOT}")

# Header-only libraries and arch-independent data may come from the host too.
set(CMAKE_FIND_ROOT_PATH "${GAME_ARM64_SYSROOT}" /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GAME_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${GAME_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${GAME_ARM64_SYSROOT}/usr/share/pkgconfig")

# Plain user-mode emulation with the sysroot's own loader and C library: the
# loader of the cross toolchain's /usr/aarch64-linux-gnu does not match the
# sysroot's libc and hangs on the first thread.
find_program(GAME_QEMU_AARCH64 qemu-aarch64)
if(GAME_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${GAME_QEMU_AARCH64};-L;${GAME_ARM64_SYSROOT}")
endif()
