# Optional sanitizer builds, off by default.
set(OSTREL_SANITIZER "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread'")

if(OSTREL_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(OSTREL_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT OSTREL_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown OSTREL_SANITIZER '${OSTREL_SANITIZER}'")
endif()
