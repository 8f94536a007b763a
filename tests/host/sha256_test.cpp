// SHA-256 and base64 against published test vectors.
#include <gtest/gtest.h>

#include <string>

#include "host/common/sha256.h"

namespace {

// Writes two lower-case digits for a byte, high half first, to match the expected digests: 0xe3
// gives 14 and 3, so "e3".
std::string Hex(const host::common::Sha256Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : d) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: two tail blocks
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // The message gives the input's length, not its text, since one input is a million characters
    // long.
    EXPECT_EQ(Hex(host::common::Sha256(c.input)), c.digest) << c.input.size() << " bytes";
  }
}

// The cases cover the three remainders of a length divided by 3: one byte over ends in "==", two
// in "=", none without padding. The bytes 0xff 0xfe split into 63, 63 and 56, which are '/', '/'
// and '4'.
TEST(Sha256Test, Base64PadsToWholeGroups) {
  const std::string cases[][2] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                                  {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& c : cases) {
    EXPECT_EQ(host::common::Base64(reinterpret_cast<const std::uint8_t*>(c[0].data()), c[0].size()),
              c[1]);
  }
}

}  // namespace
