// Forced into every file of the installer's code (see QV_INSTALLER_SIZE_OPTIONS).
// The C++ library declares its std::string and std::wstring members as
// instantiated inside the library, so every use calls the library's copies.
// Those were compiled with exceptions, and linking them brings the whole
// exception machinery into a program that never throws. Without the extern
// declarations the members are compiled here, without exceptions, and the
// linker keeps only those the program calls.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
