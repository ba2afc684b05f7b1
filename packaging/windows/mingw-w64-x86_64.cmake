# Cross-compiling for Windows x64 with Debian's MinGW-w64 compilers, the
# posix-thread flavour (Qt needs std::thread). The Qt for Windows to build
# against comes in CMAKE_PREFIX_PATH; its host tools (moc, rcc) come from the
# building machine's Qt through QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TICKORA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TICKORA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TICKORA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TICKORA_MINGW}-windres)

# Libraries, headers and packages only from the MinGW sysroot and the Qt for
# Windows; programs (the host tools) from the building machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TICKORA_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
