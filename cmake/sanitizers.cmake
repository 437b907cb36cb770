if(MODE13_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzzers' coverage reaches into every library; the fuzz targets link
# libFuzzer itself.
if(MODE13_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
