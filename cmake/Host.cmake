# Settings of the host build: the portable modules for this machine under the sanitizers.
find_package(GTest REQUIRED)

set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(-Wall -Wextra -Werror ${sanitize})
add_link_options(${sanitize})
