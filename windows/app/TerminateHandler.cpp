// The handler std::terminate calls. libstdc++'s own prints the exception's demangled type to stderr,
// which a GUI program does not have, and brings the whole demangler (about 45 KB) into the
// download. Defining it here keeps that out: terminate ends the process as it would anyway.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
