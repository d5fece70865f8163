#pragma once
// A registry kept in a UTF-8 text file, for systems without a Windows registry. It is addressed by
// the same roots, key paths and value names and holds the same texts; keys and names are found
// without regard to letter case and keep the spelling they were first written with.
//
// File format, one value per line (lines starting with ";" and blank lines are ignored):
//   <root> TAB <key path> TAB <value name> TAB <type> TAB <data>
// root "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"; type "sz" (data is the text) or "dword" (data in
// decimal); an empty value name is the key's default value. "%", TAB, CR and LF inside a field are
// written as %25, %09, %0D and %0A.
//
// The file is read when first needed and written as a whole (beside it, then moved over it) after
// every change; a change that could not be written is undone and reported as a failed write.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "platform/registry.h"

namespace velkhorn::settings {

class FileRegistry final : public platform::Registry {
 public:
  explicit FileRegistry(std::filesystem::path file);

  std::optional<std::string> ReadString(platform::RegistryRoot root, std::string_view key,
                                        std::string_view name) override;
  std::optional<std::uint32_t> ReadDword(platform::RegistryRoot root, std::string_view key,
                                         std::string_view name) override;
  bool WriteString(platform::RegistryRoot root, std::string_view key, std::string_view name,
                   std::string_view value) override;
  bool WriteDword(platform::RegistryRoot root, std::string_view key, std::string_view name,
                  std::uint32_t value) override;
  bool DeleteValue(platform::RegistryRoot root, std::string_view key, std::string_view name) override;

  const std::filesystem::path& file() const { return file_; }
  // The file's content as it would be written now.
  std::string Serialise() const;

 private:
  using Data = std::variant<std::string, std::uint32_t>;
  struct Entry {
    platform::RegistryRoot root;
    std::string key;   // as first written
    std::string name;  // as first written
    Data data;
  };
  using Id = std::tuple<int, std::string, std::string>;  // root, lower-case key, lower-case name
  static Id MakeId(platform::RegistryRoot root, std::string_view key, std::string_view name);
  void EnsureLoaded();
  bool Put(platform::RegistryRoot root, std::string_view key, std::string_view name, Data data);
  bool Persist();

  std::filesystem::path file_;
  bool loaded_ = false;
  std::map<Id, Entry> entries_;
};

}  // namespace velkhorn::settings
