#pragma once
// Values kept in memory; key and value names are found regardless of letter case, as Windows finds them.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/registry.h"

namespace velkhorn::platform::sim {

class SimRegistry final : public Registry {
 public:
  bool registryWritable = true;  // false: every write and delete fails

  std::optional<std::string> ReadString(RegistryRoot root, std::string_view key, std::string_view name) override;
  std::optional<std::uint32_t> ReadDword(RegistryRoot root, std::string_view key, std::string_view name) override;
  bool WriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value) override;
  bool WriteDword(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t value) override;
  bool DeleteValue(RegistryRoot root, std::string_view key, std::string_view name) override;

  using Value = std::variant<std::string, std::uint32_t>;
  // Every value stored, by root, key and name: for tests that look through all of them.
  const std::map<std::string, Value>& values() const { return values_; }

 private:
  std::map<std::string, std::variant<std::string, std::uint32_t>> values_;
};

}  // namespace velkhorn::platform::sim
