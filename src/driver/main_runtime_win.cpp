// The parts of the C++ runtime that Install.exe takes from here instead of
// the compiler's library. The installer's code never throws or catches, so it
// is built without exceptions; linking the library's versions of these
// functions would still bring in the whole exception machinery (the unwinder,
// the type names' demangler, the exception classes and their strings), well
// over 100 KB of the 32-bit program. Each one ends the program where the
// library's would have thrown an exception that nothing catches, which the
// runtime answers the same way: with abort().
#include <cstdint>
#include <cstdlib>
#include <new>

// Allocation. A failed plain new ends the program, as its uncaught bad_alloc
// would; the nothrow forms return null, which their callers test.
void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) std::abort();
  return block;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// Function-local statics. The library's guard waits on a threads library
// (and throws on recursive initialisation); Install.exe runs all of its code
// on the one thread that shows its windows, so a flag is enough. The first
// byte says "done" (the compiler tests it before calling here), the second
// "being initialised": reaching the same static again from its own
// initialisation ends the program, as the library's exception would.
extern "C" int __cxa_guard_acquire(uint64_t* guard) {
  auto* state = reinterpret_cast<unsigned char*>(guard);
  if (state[0] != 0) return 0;
  if (state[1] != 0) std::abort();
  state[1] = 1;
  return 1;
}
extern "C" void __cxa_guard_release(uint64_t* guard) {
  auto* state = reinterpret_cast<unsigned char*>(guard);
  state[1] = 0;
  state[0] = 1;
}
extern "C" void __cxa_guard_abort(uint64_t* guard) { reinterpret_cast<unsigned char*>(guard)[1] = 0; }

// The standard containers call these where they would throw: a length past
// max_size(), an at() out of range, an empty std::function called. All of
// them are defined so that none pulls in the library's versions.
namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
}  // namespace std
