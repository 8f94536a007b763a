// The 56-byte field-definition record, byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "forms/field.h"

namespace {

using forms::FieldDef;
using forms::kFieldDefSize;
using pc::Byte;

using Record = std::array<Byte, kFieldDefSize>;

// The first configuration row as stored.
Record SensitivityRow() {
  // Starts from zeros, so the high byte of each small word and the unused end of the label are 0.
  // The comparison after the round trip depends on that.
  Record r{};
  r[0] = 1;  // item 1
  const std::string label = "Scoring Sensitivity";
  // The label is a length byte at 2 followed by 40 character positions, 3 to 42. The next word
  // starts at 43 however short the text is.
  r[2] = static_cast<Byte>(label.size());
  for (std::size_t i = 0; i < label.size(); ++i) r[3 + i] = static_cast<Byte>(label[i]);
  r[43] = 4;   // value offset
  r[45] = 34;  // type
  r[47] = 10;  // size
  r[49] = 1;   // page
  r[51] = 1;   // row
  r[53] = 43;  // help topic
  r[55] = 0;
  return r;
}

TEST(FieldDefTest, ReadsTheStoredConfigurationRow) {
  const Record r = SensitivityRow();
  FieldDef d = forms::ReadFieldDef(r);
  EXPECT_EQ(d.ItemNumber, 1);
  EXPECT_EQ(d.Label, "Scoring Sensitivity");
  EXPECT_EQ(d.ValueOffset, 4);
  EXPECT_EQ(d.FieldType, 34);
  EXPECT_EQ(d.Size, 10);
  EXPECT_EQ(d.Page, 1);
  EXPECT_EQ(d.Row, 1);
  EXPECT_EQ(d.HelpTopic, 43);
  EXPECT_EQ(d.Flags, 0);
  Record back{};
  // A byte the writer skipped would keep 0xEE and fail the comparison. The 19-letter label ends at
  // byte 21, so this also proves that bytes 22 to 42 are written as zeros.
  back.fill(0xEE);
  forms::WriteFieldDef(d, back);
  EXPECT_EQ(back, r);
}

TEST(FieldDefTest, WordsAreLittleEndianAndSignedWhereTheLayoutSaysSo) {
  FieldDef d;
  // The two bytes of this word differ, so a swapped order shows up: 0x1234 must be stored as 0x34,
  // 0x12.
  d.ItemNumber = 0x1234;
  d.Label = "A";
  d.ValueOffset = 0xBEEF;
  // Negative values are stored in two's complement: -2 is 0xFFFE, bytes 0xFE and 0xFF. The read at
  // the end must give the sign back, while 0xBEEF has to stay a positive offset.
  d.FieldType = -2;
  d.Size = 0x0102;
  d.Page = 0x0304;
  d.Row = -1;
  d.HelpTopic = 0x0506;
  d.Flags = forms::kFieldStarred | forms::kFieldReadOnly;
  Record r{};
  forms::WriteFieldDef(d, r);
  const std::vector<std::pair<std::size_t, Byte>> expected{
      {0, 0x34},  {1, 0x12},  {2, 1},     {3, 'A'},   {4, 0},     {42, 0},    {43, 0xEF},
      {44, 0xBE}, {45, 0xFE}, {46, 0xFF}, {47, 0x02}, {48, 0x01}, {49, 0x04}, {50, 0x03},
      {51, 0xFF}, {52, 0xFF}, {53, 0x06}, {54, 0x05}, {55, 0x03}};
  for (auto [at, b] : expected) EXPECT_EQ(r[at], b) << "byte " << at;
  EXPECT_EQ(forms::ReadFieldDef(r), d);
}

TEST(FieldDefTest, ALabelLengthOver40ReadsFortyCharactersAndALongLabelIsCut) {
  Record r = SensitivityRow();
  // The stored length is larger than the label area, so a reader that trusted it would run on into
  // the words behind the label.
  r[2] = 200;
  for (std::size_t i = 3; i < 43; ++i) r[i] = 'x';
  FieldDef d = forms::ReadFieldDef(r);
  EXPECT_EQ(d.Label, std::string(40, 'x'));
  EXPECT_EQ(d.ValueOffset, 4);  // the next field is where it was

  // Ten characters too many: the writer has to store length 40 and stop at byte 42, or the value
  // offset at 43 would be overwritten.
  d.Label = std::string(50, 'y');
  forms::WriteFieldDef(d, r);
  EXPECT_EQ(r[2], 40);
  EXPECT_EQ(r[42], 'y');
  EXPECT_EQ(r[43], 4);
}

}  // namespace
