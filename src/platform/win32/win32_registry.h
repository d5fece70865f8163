#pragma once
#include "platform/registry.h"

namespace velkhorn::platform::win32 {

class Win32Registry final : public Registry {
 public:
  std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view name) override;
  std::optional<std::uint32_t> ReadDword(RegistryRoot root, std::string_view key, std::string_view name) override;
  bool WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) override;
  bool WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) override;
  bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override;
};

}  // namespace velkhorn::platform::win32
