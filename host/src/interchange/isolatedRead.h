#pragma once

// Runs a read in a child process of its own, watching its memory. Some readers of the asset
// reader library allocate whatever a file's header counts ask for (a DirectX file declaring two
// billion vertices makes it take over 20 GB before it notices the file is short); in a child
// that passes its memory budget the read is stopped and fails with a reason, and the shell and
// its scene never see the allocation. The child hands back bytes through a pipe and ends with
// _exit, running none of the parent's exit handlers.

#include <cstddef>
#include <functional>
#include <string>

namespace host_interchange {

// work fills bytes (true) or error (false), in the child. True with bytes when the child
// finished its work; false with error when the work failed, the child died or its resident
// memory grew by more than budgetBytes.
bool isolatedRead(const std::function<bool(std::string& bytes, std::string& error)>& work,
                  std::size_t budgetBytes, std::string& bytes, std::string& error);

// The budget for reading a file of the given size: 256 times its size, at least 1 GiB, at most
// half of the machine's memory.
std::size_t readMemoryBudget(std::size_t fileBytes);

} // namespace host_interchange
