if(MODE13_SANITIZE AND MODE13_SANITIZE_THREAD)
  message(FATAL_ERROR "MODE13_SANITIZE and MODE13_SANITIZE_THREAD do not go together: one build each")
endif()
if(MODE13_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer, for the tests of the threads: the fast path's helpers, the
# recorders' coders, the terminal's presenter, machines on two threads.
if(MODE13_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The fuzzers' coverage reaches into every library; the fuzz targets link
# libFuzzer itself.
if(MODE13_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
