#pragma once

// The binary form of a scene: the magic "VRDL2SCB", a 32-bit version, then chunks of a
// four-letter tag, a 64-bit payload length and the payload, all little-endian:
//   REQU  plug-in name, version                      (strings: 32-bit length + bytes)
//   NODE  type, name, parent                         (the node that later ATTR chunks fill)
//   ATTR  plug, kind (8 bits), the value of that kind
//   CONN  source plug, destination plug
//   END   (empty, last: a file cut short is told from a complete one)

#include <cstdint>

namespace host_scenefile {

constexpr char kBinaryMagic[8] = {'V', 'R', 'D', 'L', '2', 'S', 'C', 'B'};
constexpr std::uint32_t kBinaryVersion = 1;

constexpr char kRequiresTag[4] = {'R', 'E', 'Q', 'U'};
constexpr char kNodeTag[4] = {'N', 'O', 'D', 'E'};
constexpr char kAttributeTag[4] = {'A', 'T', 'T', 'R'};
constexpr char kConnectionTag[4] = {'C', 'O', 'N', 'N'};
constexpr char kEndTag[4] = {'E', 'N', 'D', ' '};

} // namespace host_scenefile
