#pragma once
// The description of the game at the start of a replay's first inflated block: host, game name, encoded
// settings (map path, creator), game type, player list and the lobby's slot table; and the label tables
// that turn its bytes into the report's texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkhorn::replay {

// Games of version 29 and later have 24 player slots (observers on team 24 with colour 24); older ones 12.
inline constexpr int kMaxTableSize = 24;
int TableSizeForVersion(int version);
// The team byte (and colour byte) that marks observers and referees.
int ObserverTeamForVersion(int version);

inline constexpr std::string_view kBackgroundColour = "#CEE6F7";

struct PlayerEntry {
  std::uint8_t id = 0;
  std::string name;
  std::string clan;  // from the player metadata of the newer format; empty otherwise
  bool metadataNamed = false;  // the metadata gave this player's name
  std::uint32_t actions = 0;
  std::uint32_t leaveSecond = 0;
};

struct SlotEntry {
  std::uint8_t playerId = 0;
  std::uint8_t status = 0;
  std::uint8_t team = 0;
  std::uint8_t colour = 0;
  std::uint8_t race = 0;
  std::uint8_t difficulty = 0;
  std::uint8_t handicap = 0;
  std::string shownText;
  std::string colourName{kBackgroundColour};
  std::string teamText;
  std::string raceText;
  std::string handicapText;
  bool Used() const { return status == 2; }
  bool Computer() const { return status == 2 && playerId == 0; }
};

struct GameRecord {
  std::string gameName;
  std::string creator;
  std::string mapPath;
  std::string mapFileName;
  std::string mapFolder;
  std::array<std::uint8_t, 4> settingsBytes{};
  std::array<std::string, 8> settings;  // speed, visibility, observers, teams together, fixed teams,
                                        // shared unit control, random hero, random race
  std::string settingsSummary;          // the eight joined with "|"
  std::uint8_t gameType = 0;
  std::string gameTypeText;
  int slotCount = 0;
  int usedSlotCount = 0;
};

// The record plus the player and slot tables, for one analysis.
struct GameTables {
  int version = 0;
  bool newerFormat = false;  // 1.32 and later: metadata records before the game start, context actions
  int tableSize = 12;
  GameRecord record;
  int playerCount = 0;  // filled player entries
  std::array<PlayerEntry, kMaxTableSize> players;
  std::array<SlotEntry, kMaxTableSize> slots;

  // The first list position 0 ... slot count - 1 whose player id is `id`.
  std::optional<int> LookupPlayer(std::uint8_t id) const;
  // The first filled player entry with this id, wherever it stands in the list.
  std::optional<int> FindPlayerById(std::uint8_t id) const;
  // The colour name a player's name is written in: the colour of the used slot the player occupies; a
  // player without a slot takes the slot at its own list position.
  const std::string& PlayerColour(int listPosition) const;
};

struct FirstBlockResult {
  bool gameStartFound = false;  // false: not a game description; the analysis yields nothing
  bool incomplete = false;      // with gameStartFound false: the data ended before the description did
  bool failed = false;          // too many players or slots: the analysis goes on but yields nothing
  std::size_t position = 0;     // where the record scan starts, or where the description broke off
};

// Decodes the game description from the first work buffer into `tables` (whose version must be set).
FirstBlockResult DecodeFirstBlock(std::span<const std::uint8_t> work, GameTables& tables);

// The player metadata record of the newer format (subtype 3 of the records between the player list and the
// game start): player ids with their full names (battle tags) and clan tags. Filled player entries take
// the name and clan given for their id; the player list's own names are cut short at 15 bytes.
void ApplyPlayerMetadata(std::span<const std::uint8_t> payload, GameTables& tables);

std::vector<std::uint8_t> DecodeSettingsString(std::span<const std::uint8_t> encoded);

// The last part of a map path, split at "\" or "/"; and the path with every occurrence of that part removed.
std::string MapFileName(std::string_view mapPath);
std::string MapFolder(std::string_view mapPath);

// Label tables.
std::string SpeedLabel(std::uint8_t value);
std::string VisibilityLabel(std::uint8_t byte1);
std::string ObserversLabel(std::uint8_t byte1, std::uint8_t byte3);
std::string YesNoLabel(bool set);
std::string GameTypeLabel(std::uint8_t value);
std::string ColourLabel(std::uint8_t value, int version);
std::string RaceLabel(std::uint8_t value, int version);
std::string DifficultyLabel(std::uint8_t value);
// The eight setting labels from decoded settings bytes 0 ... 3.
std::array<std::string, 8> SettingLabels(const std::array<std::uint8_t, 4>& bytes);

}  // namespace velkhorn::replay
