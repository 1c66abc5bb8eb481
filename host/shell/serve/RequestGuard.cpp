/*
 * Decides whether a workspace request is served and makes the session token checked there.
 * refusalOf tests Host, then Origin, then the token, and returns the first reason it finds.
 */
#include "RequestGuard.h"

#include <random>

namespace host_serve {

bool sameToken(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // Every byte pair is XORed and ORed into difference, so the loop runs the full length wherever
    // a mismatch lies.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string refusalOf(const RequestFacts& request, int port, const std::string& token) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    if (!request.hasHost || request.host != address)
        return "the Host of the request is not " + address;
    if (request.hasOrigin && request.origin != "http://" + address)
        return "requests from other origins are refused";
    if (!request.hasToken || !sameToken(request.token, token))
        return "the request does not carry the session's token";
    return std::string();
}

std::string newToken() {
    // std::random_device reads the kernel's random source on Linux (getrandom or
    // /dev/urandom); each call gives 32 random bits.
    std::random_device source;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int word = 0; word < 8; ++word) {
        std::uint32_t bits = source();
        for (int nibble = 0; nibble < 8; ++nibble) {
            // Digits are taken low nibble first: eight per 32-bit word, over eight words, for 64
            // digits.
            token.push_back(digits[bits & 0xF]);
            bits >>= 4;
        }
    }
    return token;
}

} // namespace host_serve
