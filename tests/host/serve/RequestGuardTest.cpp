#include "RequestGuard.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using host_serve::RequestFacts;

const int kPort = 4321;
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A null argument means the header is absent, which the cases treat apart from a header that is
// present but empty.
RequestFacts request(const char* host, const char* origin, const char* token) {
    RequestFacts facts;
    facts.hasHost = host != nullptr;
    facts.host = host != nullptr ? host : "";
    facts.hasOrigin = origin != nullptr;
    facts.origin = origin != nullptr ? origin : "";
    facts.hasToken = token != nullptr;
    facts.token = token != nullptr ? token : "";
    return facts;
}

TEST(RequestGuardTest, OnlyTheServersOwnAddressWithTheTokenIsServed) {
    // other differs from kToken only in its last character; shorter is kToken's first 32
    // characters, a prefix.
    const std::string other = kToken.substr(0, 63) + "0";
    const std::string shorter = kToken.substr(0, 32);
    struct Case {
        RequestFacts facts;
        bool served;
    };
    const Case cases[] = {
        {request("127.0.0.1:4321", nullptr, kToken.c_str()), true},
        {request("127.0.0.1:4321", "http://127.0.0.1:4321", kToken.c_str()), true},
        {request("127.0.0.1:4321", nullptr, nullptr), false},
        {request("127.0.0.1:4321", nullptr, ""), false},
        {request("127.0.0.1:4321", nullptr, other.c_str()), false},
        {request("127.0.0.1:4321", nullptr, shorter.c_str()), false},
        // A name rebound to 127.0.0.1 by another site still sends its own name as Host.
        {request("evil.example:4321", nullptr, kToken.c_str()), false},
        {request("localhost:4321", nullptr, kToken.c_str()), false},
        {request("127.0.0.1:4322", nullptr, kToken.c_str()), false},
        {request("127.0.0.1", nullptr, kToken.c_str()), false},
        {request(nullptr, nullptr, kToken.c_str()), false},
        {request("127.0.0.1:4321", "http://evil.example", kToken.c_str()), false},
        {request("127.0.0.1:4321", "null", kToken.c_str()), false},
        {request("127.0.0.1:4321", "https://127.0.0.1:4321", kToken.c_str()), false},
        {request("127.0.0.1:4321", "http://127.0.0.1:4322", kToken.c_str()), false},
        {request("127.0.0.1:4321", "", kToken.c_str()), false},
    };
    // An empty refusal means the request is served; otherwise the refusal text is printed with the
    // facts that caused it.
    for (const Case& c : cases) {
        const std::string refusal = host_serve::refusalOf(c.facts, kPort, kToken);
        EXPECT_EQ(refusal.empty(), c.served)
            << "host " << c.facts.host << ", origin " << c.facts.origin << ", token "
            << c.facts.token << ": " << refusal;
    }
}

TEST(RequestGuardTest, TokensAreLongHexAndDiffer) {
    std::set<std::string> seen;
    // Sixteen draws must each be 64 lowercase hex characters, and the set shows no two were equal.
    for (int i = 0; i < 16; ++i) {
        const std::string token = host_serve::newToken();
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 16u);
}

// A prefix or an empty text never matches: the lengths must agree as well as the characters.
TEST(RequestGuardTest, SameTokenComparesWholeTexts) {
    EXPECT_TRUE(host_serve::sameToken("abc", "abc"));
    EXPECT_FALSE(host_serve::sameToken("abc", "abd"));
    EXPECT_FALSE(host_serve::sameToken("abc", "ab"));
    EXPECT_FALSE(host_serve::sameToken("", "a"));
}

} // namespace
