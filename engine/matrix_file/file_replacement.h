// Writing a whole file so that a failure never leaves it half written: the
// new content goes to a fresh file in the target's folder, which takes the
// target's owner, group and permission bits and is renamed over the target
// only after every write, the flush and the close have succeeded. The room
// for the whole content is taken before its first byte, so that a save that
// cannot fit fails at once and fills no disk. Where a replacement cannot be
// made or would change what users see (devices, FIFOs, descriptors, hard
// links, an owner this process may not give, a folder where no new file can
// be made), the file is written in place, once the room for the whole new
// content is reserved. The POSIX and Windows semantics are in file_replacement.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <streambuf>

namespace quenlith {

enum class FileWriteOutcome { written, not_opened, not_written };

// Writes the content into the buffer it is given; false when a write failed.
using ContentWriter = std::function<bool(std::streambuf& file)>;

// Writes a whole file at `path`, whose content is `size` bytes long ("\n" as
// one byte). A regular file, or a path to none yet, is replaced at once or not
// at all: on failure, or when `write` throws, it is exactly as it was, and
// nothing else is left behind. Content that cannot fit fails before it is written.
// A link is followed and stays; a replaced file keeps its permission bits,
// and its owner and group. Anything else is written in place: devices, FIFOs,
// descriptors (/dev/stdout), a file with more than one link or whose owner
// or group this process may not give, a file in a folder where no new file
// can be made or which refuses the rename (a sticky one), a file mounted on its
// own. There a regular file's room is reserved first, so that a full disk
// leaves it as it was.
FileWriteOutcome replace_file(const std::filesystem::path& path, std::uintmax_t size, const ContentWriter& write);

}  // namespace quenlith
