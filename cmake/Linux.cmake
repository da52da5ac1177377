# Settings of the Linux build: GTK 3, WebKitGTK 4.1 (HTTP through its libsoup 3), the tray through a
# StatusNotifierItem.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SLJY_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0 gio-2.0)
pkg_check_modules(SLJY_X11 REQUIRED IMPORTED_TARGET x11)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

add_compile_options(-Wall -Wextra -Werror)
