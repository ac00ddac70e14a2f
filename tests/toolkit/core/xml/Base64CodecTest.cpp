// Base64 encoding and decoding of binary data.
#include "core/xml/Base64Codec.h"
#include "core/xml/XMLParseResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QEL {
namespace {

// Maps a null result from Decode to "<null>", so a failure and the bytes from a success can be
// compared as one string.
std::string Decoded(Base64Codec& codec, const char* text, int* error)
{
    size_t size = 0;
    const unsigned char* bytes = codec.Decode(text, &size, error);
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size)
                            : std::string("<null>");
}

TEST(Base64CodecTest, KnownTexts)
{
    Base64Codec codec;
    const unsigned char abc[] = {'a', 'b', 'c'};
    // Every 3 input bytes become 4 characters; 2 bytes leftover give 3 characters and one '=', and
    // 1 byte gives 2 characters and "==".
    EXPECT_STREQ(codec.Encode(abc, 3, false), "YWJj");
    EXPECT_STREQ(codec.Encode(abc, 2, false), "YWI=");
    EXPECT_STREQ(codec.Encode(abc, 1, false), "YQ==");
    EXPECT_STREQ(codec.Encode(abc, 0, false), "");
    int error = -1;
    EXPECT_EQ(Decoded(codec, "YQ==", &error), "a");
    EXPECT_EQ(error, XMLParseErrorNone);
    // Spaces, CR, LF and tab are skipped, so " YW\r\nJj\t" decodes as "YWJj".
    EXPECT_EQ(Decoded(codec, " YW\r\nJj\t", &error), "abc");
}

TEST(Base64CodecTest, FormattedDataOfEverySizeRoundTrips)
{
    Base64Codec encoder, decoder;
    // Steps of 7 (1, 8, 15, ... 792) go through every remainder modulo 3, so each padding case is
    // tested.
    for (size_t n = 1; n <= 800; n += 7) {
        std::vector<unsigned char> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>((i * 131 + n) & 0xFF);
        std::string text = encoder.Encode(bytes.data(), n, true);
        // Formatted output puts '\n' after every 72 characters, so each line takes 73 places and
        // the breaks sit at 72, 145 and so on.
        for (size_t line = 0; line * 73 + 72 < text.size(); ++line)
            ASSERT_EQ(text[line * 73 + 72], '\n') << n;
        int error = -1;
        size_t size = 0;
        const unsigned char* decoded = decoder.Decode(text.c_str(), &size, &error);
        ASSERT_NE(decoded, nullptr) << n;
        EXPECT_EQ(error, XMLParseErrorNone);
        EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + size), bytes);
    }
}

struct MalformedCase {
    const char* m_text;
    int m_error;
};

// Malformed data is an error and gives no bytes: partial data is never taken for the whole.
TEST(Base64CodecTest, MalformedTextIsRefused)
{
    // A length that is not a multiple of 4 gives the length error. A bad character, or data after
    // '=' inside a group, gives the character error. Three '=', or data after padding, gives the
    // truncated error.
    const MalformedCase cases[] = {
        {"YWJjYQ", XMLParseErrorBase64Length},  {"YQ=", XMLParseErrorBase64Length},
        {"YW!j", XMLParseErrorBase64Character}, {"YQ=A", XMLParseErrorBase64Character},
        {"Y===", XMLParseErrorBase64Truncated}, {"YQ==YWJj", XMLParseErrorBase64Truncated},
    };
    Base64Codec codec;
    for (const MalformedCase& c : cases) {
        int error = 0;
        EXPECT_EQ(Decoded(codec, c.m_text, &error), "<null>") << c.m_text;
        EXPECT_EQ(error, c.m_error) << c.m_text;
    }
}

TEST(Base64CodecTest, DecodeIntoReportsOverflowAndShortData)
{
    unsigned char buffer[4] = {};
    int error = 0;
    size_t decoded = 0;
    // 8 characters decode to 6 bytes, which do not fit in the 4-byte buffer.
    EXPECT_FALSE(Base64Codec::DecodeInto("YWJjYWJj", buffer, 4, &error, &decoded));
    EXPECT_EQ(error, XMLParseErrorBase64Overflow);
    // The first group gives 3 bytes, which decoded reports; the 2 leftover characters are an
    // incomplete group.
    EXPECT_FALSE(Base64Codec::DecodeInto("YWJjYQ", buffer, 4, &error, &decoded));
    EXPECT_EQ(error, XMLParseErrorBase64Truncated);
    EXPECT_EQ(decoded, 3u);
    EXPECT_FALSE(Base64Codec::DecodeInto("YQ==", buffer, 2, &error, &decoded));
    EXPECT_EQ(error, XMLParseErrorBase64Truncated);
    // Whole groups before a line break decode at once; a bad character after them still stops it.
    unsigned char wide[6] = {};
    EXPECT_FALSE(Base64Codec::DecodeInto("YWJj\nYW!j", wide, 6, &error, &decoded));
    EXPECT_EQ(error, XMLParseErrorBase64Character);
    EXPECT_EQ(decoded, 3u);
    // "YWI=" gives exactly 2 bytes, so it fits a 2-byte buffer.
    EXPECT_TRUE(Base64Codec::DecodeInto("YWI=", buffer, 2, &error, &decoded));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ab");
    // Whitespace is not counted: "YWJj" gives 3 bytes and "YQ==" gives 1, for 4 in all.
    EXPECT_EQ(Base64Codec::DecodedSize("YW Jj\nYQ==", &error), 4u);
    EXPECT_EQ(error, XMLParseErrorNone);
}

}  // namespace
}  // namespace QEL
