// Writing a whole file so that a failure never leaves it half written: the
// new content goes to a fresh file in the target's folder, which is renamed
// over the target only after every write, the flush and the close
// have succeeded. Targets that cannot be renamed over (devices, FIFOs) are
// written in place.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <streambuf>
#include <string>
#include <system_error>

namespace quenlith {

enum class FileWriteOutcome { written, not_opened, not_written };

// Writes the content into the buffer it is given; false when a write failed.
using ContentWriter = std::function<bool(std::streambuf& file)>;

namespace file_replacement {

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

// The file a link points to, through every link on the way (at most 40, as
// the kernel allows), so that saving through a link keeps the link.
inline fs::path followed_links(fs::path path) {
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hop) {
        const fs::path next = fs::read_symlink(path, error);
        if (error) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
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

    // Flushes and closes, where a full disk reports what the writes did not.
    // Not synced to the disk: a save costs what numpy's and Python's own file
    // writes cost, and durability across a power cut is the system's.
    bool close() {
        bool ok = std::fflush(file) == 0;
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

// Opens `path` for writing, truncating it, and writes the content into it.
inline FileWriteOutcome write_in_place(const fs::path& path, const ContentWriter& write) {
    std::filebuf file;
    if (file.open(path, std::ios::out | std::ios::trunc) == nullptr) return FileWriteOutcome::not_opened;
    const bool written = write(file);
    return file.close() != nullptr && written ? FileWriteOutcome::written : FileWriteOutcome::not_written;
}

}  // namespace file_replacement

// Writes a whole file at `path`. A regular file, or a path to none yet, is
// replaced at once or not at all: on failure it is exactly as it was, and
// nothing else is left behind. A link is followed and stays; an existing
// file keeps its permission bits. Anything else (a device, a FIFO, a file
// in a folder where no new file can be made, a file mounted on its own) is
// written in place.
inline FileWriteOutcome replace_file(const std::filesystem::path& path, const ContentWriter& write) {
    namespace fs = std::filesystem;
    using namespace file_replacement;
    const fs::path target = followed_links(path);
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    const bool regular = fs::is_regular_file(status);
    if (!regular && (status.type() != fs::file_type::not_found || !target.has_filename())) {
        return write_in_place(path, write);
    }
    // The rename would also replace a file that may not be written to; a plain open would refuse it.
    if (regular && !std::ofstream(target, std::ios::app).is_open()) return FileWriteOutcome::not_opened;

    NewFile fresh(target);
    if (!fresh.is_open()) return write_in_place(path, write);
    StdioBuffer buffer(fresh.stream());
    bool ok = write(buffer);
    ok = fresh.close() && ok;
    if (ok && regular) {
        fs::permissions(fresh.path, status.permissions(), fs::perm_options::replace, error);
        ok = !error;
    }
    if (!ok) return FileWriteOutcome::not_written;
    const std::error_code renamed = fresh.rename_over(target);
    if (!renamed) return FileWriteOutcome::written;
    // A file mounted on its own (as containers mount configuration files) cannot be renamed over.
    if (renamed == std::errc::device_or_resource_busy || renamed == std::errc::cross_device_link) {
        return write_in_place(path, write);
    }
    return FileWriteOutcome::not_written;
}

}  // namespace quenlith
