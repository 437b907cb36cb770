# The DOS edition: real-mode .COM programs for a 386 with a 387, built with
# Debian's clang and lld. clang's -m16 emits 32-bit code with operand and
# address prefixes for a 16-bit code segment; dos/start.S sets up unreal mode
# so that its flat 32-bit offsets work.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(MODE13_EDITION dos CACHE STRING "The edition being built" FORCE)

find_program(MODE13_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(MODE13_CLANG NAMES clang clang-14 REQUIRED)
find_program(MODE13_LLD NAMES ld.lld ld.lld-14 REQUIRED)
set(CMAKE_CXX_COMPILER ${MODE13_CLANGXX})
set(CMAKE_ASM_COMPILER ${MODE13_CLANG})

set(mode13_dos_target "-m16 -march=i386 -mno-sse -mno-mmx -fno-pic -fno-pie")
set(CMAKE_CXX_FLAGS_INIT
    "${mode13_dos_target} -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_ASM_FLAGS_INIT "${mode13_dos_target}")
# Compile checks cannot link a DOS program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_LINK_EXECUTABLE "${MODE13_LLD} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
