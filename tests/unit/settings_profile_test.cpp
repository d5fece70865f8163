// The INI reader and writer behave as GetPrivateProfileStringA / WritePrivateProfileStringA do.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/gbk.h"
#include "settings/profile.h"
#include "settings_temp_dir.h"

namespace velkhorn::settings {
namespace {

using testing::TempDir;

struct LookupCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> value;
};

class ProfileLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookup, FindsWhatWindowsFinds) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(FindProfileValue(c.file, c.section, c.key), c.value) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileLookup,
    ::testing::Values(
        LookupCase{"plain", "[KeySet]\r\nKey1=,81,127,\r\n", "KeySet", "Key1", ",81,127,"},
        LookupCase{"section and key without case", "[keyset]\r\nKEY1=x\r\n", "KeySet", "key1", "x"},
        LookupCase{"blanks around", "  [ KeySet ]  \r\n\t Key1 \t=  a b  \r\n", "KeySet", "Key1", "a b"},
        LookupCase{"LF only", "[A]\nk=1\n[B]\nk=2", "B", "k", "2"},
        LookupCase{"missing key", "[A]\r\nk=1\r\n", "A", "j", std::nullopt},
        LookupCase{"missing section", "[A]\r\nk=1\r\n", "B", "k", std::nullopt},
        LookupCase{"key of another section", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", std::nullopt},
        LookupCase{"first duplicate key wins", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "1"},
        LookupCase{"only the first section of a name", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nk=2\r\n", "A", "k",
                   std::nullopt},
        LookupCase{"comment line", "[A]\r\n;k=1\r\nk=2\r\n", "A", "k", "2"},
        LookupCase{"commented key never matches", "[A]\r\n;k=1\r\n", "A", ";k", "1"},
        LookupCase{"no equals sign", "[A]\r\nk\r\n", "A", "k", std::nullopt},
        LookupCase{"empty value", "[A]\r\nk=\r\n", "A", "k", ""},
        LookupCase{"equals inside the value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        LookupCase{"unclosed bracket is not a section", "[A]\r\n[B\r\nk=1\r\n", "A", "k", "1"},
        LookupCase{"GBK trail byte 0x5D is not a bracket", "[A]\r\n[\xB1\x5D\r\nk=1\r\n", "A", "k", "1"},
        LookupCase{"Chinese value", "[ChatSet]\r\nChat1=\xCE\xD2\xC3\xC7\r\n", "ChatSet", "Chat1",
                   "\xCE\xD2\xC3\xC7"}));

class ProfileFiles : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(ProfileFiles, ReadCutsTo44BytesWithoutSplittingACharacter) {
  const std::string ascii(50, 'x');
  std::string chinese;
  for (int i = 0; i < 30; ++i) chinese += "报";
  const auto file = dir.Write("a.ini", "[S]\r\nascii=" + ascii + "\r\nzh=" + Utf8ToGbk(chinese) + "\r\nodd=a" +
                                           Utf8ToGbk(chinese) + "\r\n");
  EXPECT_EQ(ReadIniString(file, "S", "ascii", 45), std::string(44, 'x'));
  std::string zh22;
  for (int i = 0; i < 22; ++i) zh22 += "报";
  EXPECT_EQ(ReadIniString(file, "S", "zh", 45), zh22);  // 44 bytes
  std::string odd = "a";
  for (int i = 0; i < 21; ++i) odd += "报";
  EXPECT_EQ(ReadIniString(file, "S", "odd", 45), odd);  // 43 bytes: the 22nd character would not fit
  EXPECT_EQ(ReadIniString(file, "S", "ascii", 1), "");
  EXPECT_EQ(ReadIniString(file, "S", "ascii", 4), "xxx");
}

TEST_F(ProfileFiles, QuotesAroundAValueAreRemovedOnRead) {
  const auto file = dir.Write("q.ini", "[S]\r\na=\"gg\"\r\nb='x'\r\nc=\"x'\r\nd=\"\r\n");
  EXPECT_EQ(ReadIniString(file, "S", "a", 45), "gg");
  EXPECT_EQ(ReadIniString(file, "S", "b", 45), "x");
  EXPECT_EQ(ReadIniString(file, "S", "c", 45), "\"x'");
  EXPECT_EQ(ReadIniString(file, "S", "d", 45), "\"");
}

TEST_F(ProfileFiles, MissingFileReadsEmptyAndIsCreatedByAWrite) {
  const auto file = dir.path() / "new.ini";
  EXPECT_EQ(ReadIniString(file, "KeySet", "Key1", 45), "");
  ASSERT_TRUE(WriteIniString(file, "KeySet", "Key1", ",81,"));
  EXPECT_EQ(dir.Read("new.ini"), "[KeySet]\r\nKey1=,81,\r\n");
}

TEST_F(ProfileFiles, WriteIntoAMissingFolderFails) {
  EXPECT_FALSE(WriteIniString(dir.path() / "no" / "such.ini", "S", "k", "v"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

struct UpdateCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

class ProfileUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ProfileUpdate, ChangesOnlyWhatItMust) {
  const UpdateCase& c = GetParam();
  EXPECT_EQ(UpdateProfileBytes(c.before, c.section, c.key, c.value), c.after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileUpdate,
    ::testing::Values(
        UpdateCase{"replace keeps the file's spelling and the rest", "; top\r\n[KeySet]\r\n  KEY1 = old \r\nKey2=b\r\n",
                   "keyset", "Key1", "new", "; top\r\n[KeySet]\r\n  KEY1=new\r\nKey2=b\r\n"},
        UpdateCase{"new key after the last line of the section",
                   "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        UpdateCase{"new key in an empty section", "[A]\r\n[B]\r\n", "A", "z", "3", "[A]\r\nz=3\r\n[B]\r\n"},
        UpdateCase{"new key at the end without a final line end", "[A]\r\nx=1", "A", "z", "3",
                   "[A]\r\nx=1\r\nz=3\r\n"},
        UpdateCase{"new section at the end", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        UpdateCase{"new section after a last line without line end", "[A]\r\nx=1", "B", "k", "v",
                   "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        UpdateCase{"LF file keeps LF on the replaced line", "[A]\nx=1\ny=2\n", "A", "x", "9", "[A]\nx=9\ny=2\n"},
        UpdateCase{"line breaks in a value become blanks", "", "A", "k", "a\r\nb", "[A]\r\nk=a  b\r\n"},
        UpdateCase{"only the first duplicate is replaced", "[A]\r\nk=1\r\nk=2\r\n", "A", "K", "3",
                   "[A]\r\nk=3\r\nk=2\r\n"}));

TEST_F(ProfileFiles, ChineseTextWithFullWidthSignsRoundTripsThroughTheFile) {
  const auto file = dir.path() / "chat.ini";
  const std::string line = "Alt＋1＝我们＋走　吧";
  ASSERT_TRUE(WriteIniString(file, "ChatSet", "Chat1", line));
  EXPECT_EQ(dir.Read("chat.ini"), "[ChatSet]\r\nChat1=" + Utf8ToGbk(line) + "\r\n");
  EXPECT_EQ(ReadIniString(file, "chatset", "CHAT1", 45), line);
}

TEST_F(ProfileFiles, IniFileWithoutAPathReadsEmptyAndRefusesToWrite) {
  IniFile none;
  EXPECT_FALSE(none.IsSet());
  EXPECT_EQ(none.Read("S", "k", 45), "");
  EXPECT_FALSE(none.Write("S", "k", "v"));

  IniFile file;
  file.Set(std::string_view("  " + (dir.path() / "x.ini").string() + "  "));
  EXPECT_EQ(file.path(), dir.path() / "x.ini");
  EXPECT_TRUE(file.Write("S", "k", "v"));
  EXPECT_EQ(file.Read("S", "k", 45), "v");
}

}  // namespace
}  // namespace velkhorn::settings
