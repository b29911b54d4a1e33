// How a whole file is replaced or written in place, on POSIX systems and on
// Windows: the fresh file beside the target, its owner and permission bits,
// the reservation of its room, and the cases that must be written in place.
#include "file_replacement.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <streambuf>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace quenlith {

namespace {

namespace fs = std::filesystem;

// A stream buffer onto a C stream, with no buffer of its own: stdio buffers.
class StdioBuffer : public std::streambuf {
public:
    explicit StdioBuffer(std::FILE* file) : file(file) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        return static_cast<std::streamsize>(std::fwrite(data, 1, static_cast<std::size_t>(size), file));
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(traits_type::to_char_type(c), file) == EOF ? traits_type::eof() : c;
    }

private:
    std::FILE* file;
};

// A descriptor named by a path into procfs's descriptor folders: /proc/PID/fd/N
// (reached as /proc/self/fd/N, /dev/fd/N, /dev/stdout and the like) or a
// thread's /proc/PID/task/TID/fd/N. Such a name links to the file the
// descriptor has open, and is written as that descriptor's file, never replaced.
struct NamedDescriptor {
    int number;
    bool own;  // this process's, so written through the descriptor itself
};

#ifdef __linux__
std::optional<NamedDescriptor> named_descriptor(const fs::path& path) {
    std::error_code error;
    const fs::path folder = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
    struct statfs file_system{};
    if (error || folder.filename() != "fd" || ::statfs(folder.c_str(), &file_system) != 0 ||
        file_system.f_type != PROC_SUPER_MAGIC) {
        return std::nullopt;
    }
    const std::string name = path.filename().string();
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const fs::path owner = folder.parent_path().parent_path().filename() == "task"
                               ? folder.parent_path().parent_path().parent_path()
                               : folder.parent_path();
    return NamedDescriptor{std::stoi(name), owner.filename() == std::to_string(::getpid())};
}
#endif

// Where a save to `path` goes: the file at the end of its links (at most 40,
// as the kernel allows), so that saving through a link keeps the link, or
// the descriptor a link on the way names.
struct Destination {
    fs::path file;
    std::optional<NamedDescriptor> descriptor;
};

Destination destination_of(fs::path path) {
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
#ifdef __linux__
        if (const std::optional<NamedDescriptor> descriptor = named_descriptor(path)) return {path, descriptor};
#endif
        const fs::path next = fs::read_symlink(path, error);
        if (error) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return {path, std::nullopt};
}

#ifdef __linux__
// fallocate, retried when a signal interrupts it: 0 or the error.
int allocate(int descriptor, int mode, std::uintmax_t size) {
    while (::fallocate(descriptor, mode, 0, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Whether `more` bytes fit in the free room of the file system holding the
// descriptor's file (true when it cannot tell). Asked before fallocate,
// which on ext4 and others fills the disk before it fails, so that a save
// far too large for it never takes the room other processes are writing into.
bool free_room_holds(int descriptor, std::uintmax_t more) {
    struct statfs system{};
    // Some file systems (FUSE, network ones) report no blocks at all.
    if (::fstatfs(descriptor, &system) != 0 || system.f_blocks == 0 || system.f_bsize <= 0) return true;
    // Root may also use the blocks kept back for it.
    const auto blocks = static_cast<std::uintmax_t>(::geteuid() == 0 ? system.f_bfree : system.f_bavail);
    const auto block = static_cast<std::uintmax_t>(system.f_bsize);
    return more / block + (more % block != 0 ? 1 : 0) <= blocks;
}
#endif

// Whether `size` more bytes fit in what the file system holding `folder` has
// free; true when it cannot tell, as then only the writes can.
bool fits_in_free_space(const fs::path& folder, std::uintmax_t size) {
    std::error_code error;
    const fs::space_info space = fs::space(folder.empty() ? fs::path(".") : folder, error);
    return error || space.available >= size;
}

// A new, empty file beside `target` under an unused name, in text mode. It is
// created exclusively, with the permission bits a plain open would give
// (0666 less the umask), and removed again unless it is kept.
class NewFile {
public:
    explicit NewFile(const fs::path& target) {
        std::random_device random;
        for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
            char name[40];
            std::snprintf(name, sizeof name, ".quenlith-%08x%08x.tmp", static_cast<unsigned>(random()),
                          static_cast<unsigned>(random()));
            path = target.parent_path() / name;
#ifdef _WIN32
            file = ::_wfopen(path.c_str(), L"wx");
#else
            file = std::fopen(path.c_str(), "wx");
#endif
            if (file == nullptr && errno != EEXIST) break;
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (file != nullptr) std::fclose(file);
        if (!kept) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }

    bool is_open() const { return file != nullptr; }
    std::FILE* stream() const { return file; }

#ifndef _WIN32
    // Gives the file the owner and group of `old`, which replacing it must
    // not change; false where this process may not (only root may give a
    // file away, and a user only the groups it is in).
    bool take_owner_of(const struct stat& old) const {
        struct stat made{};
        if (::fstat(::fileno(file), &made) != 0) return false;
        return (made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
               ::fchown(::fileno(file), old.st_uid, old.st_gid) == 0;
    }
#endif

    // Takes the room for the whole `size` bytes (as the file's length, so that a
    // process file size limit counts too) before the first is written; false
    // when they cannot fit. Where the file system cannot reserve, its free space
    // is compared instead.
    bool reserve(std::uintmax_t size) const {
#ifdef __linux__
        if (!free_room_holds(::fileno(file), size)) return false;
        const int error = size == 0 ? 0 : allocate(::fileno(file), 0, size);
        if (error != EOPNOTSUPP && error != ENOSYS) return error == 0;
#endif
        return fits_in_free_space(path.parent_path(), size);
    }

    // Flushes and closes, where a full disk reports what the writes did not;
    // the file ends where the writes did, whatever was reserved. Not synced to
    // the disk: a save costs what numpy's and Python's own file writes cost,
    // and durability across a power cut is the system's.
    bool close() {
        bool ok = std::fflush(file) == 0;
#ifndef _WIN32
        ok = ok && ::ftruncate(::fileno(file), ::ftello(file)) == 0;
#endif
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }

    // Renames the closed file over `target`; on success the file is kept.
    std::error_code rename_over(const fs::path& target) {
        std::error_code error;
        fs::rename(path, target, error);
        kept = !error;
        return error;
    }

    fs::path path;

private:
    std::FILE* file = nullptr;
    bool kept = false;
};

// The rename would also replace a file that may not be written to; a plain
// open would refuse it. Asked without opening the file, which would tell
// watchers it was written, and without O_CREAT, which protected_regular
// refuses for another user's file in a sticky folder.
bool may_write(const fs::path& file) {
#ifdef _WIN32
    return std::ofstream(file, std::ios::app).is_open();
#else
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

#ifdef _WIN32
// Opens `path` for writing, truncating it, and writes the content into it;
// nothing is reserved first.
FileWriteOutcome write_in_place(const fs::path& path, std::uintmax_t /*size*/, const ContentWriter& write) {
    std::filebuf file;
    if (file.open(path, std::ios::out | std::ios::trunc) == nullptr) return FileWriteOutcome::not_opened;
    const bool written = write(file);
    return file.close() != nullptr && written ? FileWriteOutcome::written : FileWriteOutcome::not_written;
}
#else
// Secures the room for the first `size` bytes of the file, keeping its
// length, so that a full disk fails before any byte of it changes. A file
// system that cannot reserve is written unreserved.
bool reserve(int descriptor, std::uintmax_t size) {
#ifdef __linux__
    // The file's own blocks are overwritten, so only the rest must be free.
    struct stat held{};
    const auto allocated = ::fstat(descriptor, &held) == 0 ? static_cast<std::uintmax_t>(held.st_blocks) * 512 : 0;
    if (size > allocated && !free_room_holds(descriptor, size - allocated)) return false;
    const int error = size == 0 ? 0 : allocate(descriptor, FALLOC_FL_KEEP_SIZE, size);
    return error == 0 || error == EOPNOTSUPP || error == ENOSYS;
#else
    return true;
#endif
}

// Writes the content into an open descriptor, which it closes. When the
// content is to be the whole file, a regular file's room is reserved first
// and its old text cut at the new text's end.
FileWriteOutcome write_descriptor(int descriptor, std::uintmax_t size, bool whole_file, const ContentWriter& write) {
    struct stat opened{};
    const bool regular = whole_file && ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode);
    // Closed by its owner also when the content's writer throws (an interrupted save).
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        regular && !reserve(descriptor, size) ? nullptr : ::fdopen(descriptor, "w"), &std::fclose);
    if (file == nullptr) {
        ::close(descriptor);
        return FileWriteOutcome::not_written;
    }
    StdioBuffer buffer(file.get());
    bool ok = write(buffer);
    ok = std::fflush(file.get()) == 0 && ok;
    if (regular && ok) ok = ::ftruncate(descriptor, ::ftello(file.get())) == 0;
    ok = std::fclose(file.release()) == 0 && ok;
    return ok ? FileWriteOutcome::written : FileWriteOutcome::not_written;
}

// Opens `path` for writing without truncating it: the old text stays whole
// until the room for the new one is reserved. An existing file is opened
// without O_CREAT, which protected_regular refuses in a sticky folder.
FileWriteOutcome write_in_place(const fs::path& path, std::uintmax_t size, const ContentWriter& write) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return FileWriteOutcome::not_opened;
    return write_descriptor(descriptor, size, true, write);
}

// Writes through a copy of this process's descriptor, at its own position, as
// a write to it would: what was written through it before stays, and what
// is written after follows.
FileWriteOutcome write_to_own_descriptor(int number, const ContentWriter& write) {
    const int copy = ::fcntl(number, F_DUPFD_CLOEXEC, 0);
    if (copy < 0 || (::fcntl(copy, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        if (copy >= 0) ::close(copy);
        return FileWriteOutcome::not_opened;
    }
    return write_descriptor(copy, 0, false, write);
}
#endif

}  // namespace

FileWriteOutcome replace_file(const std::filesystem::path& path, std::uintmax_t size, const ContentWriter& write) {
    const Destination destination = destination_of(path);
#ifndef _WIN32
    if (destination.descriptor) {
        return destination.descriptor->own ? write_to_own_descriptor(destination.descriptor->number, write)
                                           : write_in_place(destination.file, size, write);
    }
#endif
    const fs::path& target = destination.file;
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    const bool regular = fs::is_regular_file(status);
    if (!regular && (status.type() != fs::file_type::not_found || !target.has_filename())) {
        return write_in_place(path, size, write);
    }
    if (regular && !may_write(target)) return FileWriteOutcome::not_opened;
    // Replacing one name of several would part it from the others.
    if (regular && fs::hard_link_count(target, error) > 1) return write_in_place(path, size, write);

    NewFile fresh(target);
    if (!fresh.is_open()) return write_in_place(path, size, write);
    // Set-id bits come last: a write by a process that is not root clears them.
    constexpr fs::perms set_id = fs::perms::set_uid | fs::perms::set_gid;
    if (regular) {
#ifndef _WIN32
        struct stat old{};
        if (::stat(target.c_str(), &old) != 0 || !fresh.take_owner_of(old)) return write_in_place(path, size, write);
#endif
        // Before the text goes in, so that no one may read it whom the old file kept out.
        fs::permissions(fresh.path, status.permissions() & ~set_id, fs::perm_options::replace, error);
        if (error) return FileWriteOutcome::not_written;
    }
    if (!fresh.reserve(size)) return FileWriteOutcome::not_written;
    StdioBuffer buffer(fresh.stream());
    bool ok = write(buffer);
    ok = fresh.close() && ok;
    if (ok && regular && (status.permissions() & set_id) != fs::perms::none) {
        fs::permissions(fresh.path, status.permissions(), fs::perm_options::replace, error);
        ok = !error;
    }
    if (!ok) return FileWriteOutcome::not_written;
    const std::error_code renamed = fresh.rename_over(target);
    if (!renamed) return FileWriteOutcome::written;
    // A file mounted on its own (as containers mount configuration files) cannot be renamed over,
    // nor, in a sticky folder such as /tmp, can another user's file.
    if (renamed == std::errc::device_or_resource_busy || renamed == std::errc::cross_device_link ||
        renamed == std::errc::operation_not_permitted || renamed == std::errc::permission_denied) {
        return write_in_place(path, size, write);
    }
    return FileWriteOutcome::not_written;
}

}  // namespace quenlith
