#pragma once
// The two small registry operations of the installer and the system-version
// test. Values are single-byte strings (REG_SZ); the empty value name
// addresses a key's default value. Windows builds only, apart from the
// portable helpers at the end.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

// Largest value ReadRegistryString accepts, terminating zero included.
constexpr size_t kRegistryStringBuffer = 255;

// The value's text, or the empty text when the key or value is missing, or the
// value with its terminating zero is longer than kRegistryStringBuffer bytes.
// The stored type is not looked at.
std::string ReadRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName);

enum RegistryWriteResult : int {
  kRegistryKeyFailed = 0,    // the key could not be created or opened
  kRegistryValueFailed = 1,  // the key is open, setting the value failed
  kRegistryWritten = 2,
};
// Creates or opens the key and sets the value as REG_SZ, terminating zero
// included. Three outcomes, not a yes or no: which step failed is told apart.
RegistryWriteResult WriteRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                        const std::string& text);

// True when the low byte of the build number in the system's packed version
// value is not zero. Decides where file-type registrations live.
bool VersionTest();
// The same test on a packed version value (GetVersion's layout).
bool VersionTestOf(uint32_t packedVersion);

// The text of a registry string read into a buffer: `size` is the length the
// system reported, terminating zero included. The text ends at the first zero
// byte; a value stored without one keeps all its bytes.
std::string RegistryBytesToText(const char* bytes, size_t size);

}  // namespace qv
