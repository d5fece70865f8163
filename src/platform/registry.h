#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkhorn::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Key paths use backslashes below the root, e.g. "SOFTWARE\\Tovrinak\\Keyloft". Texts are UTF-8.
class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view name) = 0;
  virtual std::optional<std::uint32_t> ReadDword(RegistryRoot root, std::string_view key, std::string_view name) = 0;
  // Creates the key when it is missing. False when the value could not be written.
  virtual bool WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) = 0;
  virtual bool WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) = 0;
  virtual bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) = 0;
};

}  // namespace velkhorn::platform
