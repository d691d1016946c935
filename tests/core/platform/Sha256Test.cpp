#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <string>

// The test vectors of FIPS 180-4, and the same text fed in pieces that cross the 64-byte blocks.
TEST(Sha256Test, GivesTheStandardDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Sha256Hex(two), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::string million(1000000, 'a');
    EXPECT_EQ(Sha256Hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    Sha256 pieces;
    for (std::size_t at = 0; at < million.size(); at += 37)
        pieces.Add(std::string_view(million).substr(at, 37));
    EXPECT_EQ(pieces.HexDigest(), Sha256Hex(million));
}
