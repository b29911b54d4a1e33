// How save_to_file replaces a file: whole or not at all, through symbolic
// links, keeping the old permission bits, owner and group, leaving nothing
// else behind, and in place for what is not a regular file or must keep its
// place (hard links, other users' files, a full file system), where a full
// disk still leaves the old text whole. The cases set POSIX permission bits
// and owners, make FIFOs and mounts and switch users, so they are built only
// where those exist; those that need root skip elsewhere.
#ifndef _WIN32
#include "matrix_file/matrix_file_writer.h"
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quenlith::test {
namespace {

namespace fs = std::filesystem;

const Graph& saved_graph() {
    static const Graph graph(random_matrix(30, 0.3, false, 11));
    return graph;
}

std::string saved_text() {
    std::ostringstream text;
    write_matrix_text(saved_graph().get_num_nodes(), saved_graph().successor_rows(), text);
    return text.str();
}

const std::string kOldText = "2\n0 1 \n1 0 ";

// Hands the first `room` bytes on to the file and refuses the rest, as a disk that fills up does.
class FillingDisk : public std::streambuf {
public:
    FillingDisk(std::streambuf& file, std::size_t room) : file(file), room(room) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        const std::streamsize written = file.sputn(data, std::min(size, static_cast<std::streamsize>(room)));
        room -= static_cast<std::size_t>(written);
        return written;
    }
    int_type overflow(int_type c) override {
        if (room == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
        --room;
        return file.sputc(traits_type::to_char_type(c));
    }

private:
    std::streambuf& file;
    std::size_t room;
};

void save_with_room(const std::string& file, std::size_t room) {
    saved_graph().save_to_file(
        file, {.filter = [room](std::streambuf& output) { return std::make_unique<FillingDisk>(output, room); },
               .between_rows = {}});
}

class MatrixFileSave : public TempDirTest {};

struct FullDiskCase : NamedCase {
    std::function<std::size_t(std::size_t)> room;  // of the text's size
};

class SaveOnAFullDisk : public MatrixFileSave, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    std::size_t room() const { return GetParam().room(saved_text().size()); }
};

TEST_P(SaveOnAFullDisk, LeavesTheOldFileExactlyAsItWas) {
    const std::string file = write_file("graph.txt", kOldText);
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { save_with_room(file, room()); }), "Cannot write file: " + file);
    EXPECT_EQ(read_file(file), kOldText);
    EXPECT_EQ(listing(), std::set<std::string>{"graph.txt"});
}

TEST_P(SaveOnAFullDisk, LeavesNoFileWhereThereWasNone) {
    const std::string file = path("graph.txt");
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { save_with_room(file, room()); }), "Cannot write file: " + file);
    EXPECT_EQ(listing(), std::set<std::string>{});
}

TEST_P(SaveOnAFullDisk, ThroughALinkLeavesThePointedToFileAsItWas) {
    fs::create_directory(directory / "data");
    const std::string real = write_file("data/real.txt", kOldText);
    fs::create_symlink("data/real.txt", directory / "graph.txt");
    EXPECT_THROW(save_with_room(path("graph.txt"), room()), std::runtime_error);
    EXPECT_EQ(read_file(real), kOldText);
    EXPECT_EQ(listing(), (std::set<std::string>{"data", "data/real.txt", "graph.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Room, SaveOnAFullDisk,
                         ::testing::Values(FullDiskCase{{"None"}, [](std::size_t) { return std::size_t{0}; }},
                                           FullDiskCase{{"HalfTheText"}, [](std::size_t size) { return size / 2; }},
                                           FullDiskCase{{"OneByteShort"}, [](std::size_t size) { return size - 1; }}),
                         case_name<FullDiskCase>);

// The disk of the cases above is the only cause of their failures.
TEST_F(MatrixFileSave, ExactlyEnoughRoomSavesEverything) {
    const std::string file = write_file("graph.txt", kOldText);
    save_with_room(file, saved_text().size());
    EXPECT_EQ(read_file(file), saved_text());
    EXPECT_EQ(listing(), std::set<std::string>{"graph.txt"});
}

struct LinkCase : NamedCase {
    std::vector<std::pair<std::string, std::string>> links;  // name -> what it points to, as written in the link
    bool absolute;  // links point to their path under the test's folder as an absolute path
    bool real_exists;
};

class SaveThroughLinks : public MatrixFileSave, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SaveThroughLinks, ReplacesThePointedToFileAndKeepsEveryLink) {
    fs::create_directory(directory / "data");
    if (GetParam().real_exists) write_file("data/real.txt", kOldText);
    std::set<std::string> expected = {"data", "data/real.txt"};
    for (const auto& [name, points_to] : GetParam().links) {
        fs::create_symlink(GetParam().absolute ? directory / points_to : fs::path(points_to), directory / name);
        expected.insert(name);
    }
    saved_graph().save_to_file(path(GetParam().links.front().first));
    EXPECT_EQ(read_file(path("data/real.txt")), saved_text());
    for (const auto& [name, points_to] : GetParam().links) {
        EXPECT_TRUE(fs::is_symlink(directory / name)) << name;
    }
    EXPECT_EQ(listing(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughLinks,
    ::testing::Values(LinkCase{{"Relative"}, {{"graph.txt", "data/real.txt"}}, false, true},
                      LinkCase{{"Absolute"}, {{"graph.txt", "data/real.txt"}}, true, true},
                      LinkCase{
                          {"ToALink"}, {{"graph.txt", "data/link.txt"}, {"data/link.txt", "real.txt"}}, false, true},
                      LinkCase{{"ToNoFileYet"}, {{"graph.txt", "data/real.txt"}}, false, false}),
    case_name<LinkCase>);

class SaveKeepsPermissions : public MatrixFileSave, public ::testing::WithParamInterface<fs::perms> {};

TEST_P(SaveKeepsPermissions, OfTheReplacedFile) {
    const std::string file = write_file("graph.txt", kOldText);
    fs::permissions(file, GetParam());
    saved_graph().save_to_file(file);
    EXPECT_EQ(read_file(file), saved_text());
    EXPECT_EQ(fs::status(file).permissions(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveKeepsPermissions,
                         ::testing::Values(fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0604)));

struct UmaskCase : NamedCase {
    mode_t umask;
    fs::perms created;
};

class NewFilePermissions : public MatrixFileSave, public ::testing::WithParamInterface<UmaskCase> {};

// A temporary-file API would give 0600 whatever the umask.
TEST_P(NewFilePermissions, AreThoseOfAPlainOpen) {
    const mode_t saved_umask = ::umask(GetParam().umask);
    saved_graph().save_to_file(path("graph.txt"));
    ::umask(saved_umask);
    EXPECT_EQ(fs::status(path("graph.txt")).permissions(), GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFilePermissions,
                         ::testing::Values(UmaskCase{{"Usual"}, 022, fs::perms(0644)},
                                           UmaskCase{{"Private"}, 077, fs::perms(0600)},
                                           UmaskCase{{"None"}, 0, fs::perms(0666)}),
                         case_name<UmaskCase>);

TEST_F(MatrixFileSave, DeviceIsWrittenInPlace) {
    saved_graph().save_to_file("/dev/null");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(MatrixFileSave, FifoIsWrittenInPlace) {
    const std::string fifo = path("graph.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_file(fifo); });
    try {
        saved_graph().save_to_file(fifo);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    // Frees a reader still waiting for a writer; fails harmlessly when none waits.
    const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) ::close(unblock);
    reader.join();
    EXPECT_EQ(received, saved_text());
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Containers mount configuration files one by one; nothing can be renamed over them.
TEST_F(MatrixFileSave, FileMountedOnItsOwnIsWrittenInPlace) {
    const std::string mounted = write_file("mounted.txt", kOldText);
    const std::string file = write_file("graph.txt", "");
    if (::mount(mounted.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no bind mounts here";
    }
    EXPECT_NO_THROW(saved_graph().save_to_file(file));
    ::umount(file.c_str());
    EXPECT_EQ(read_file(mounted), saved_text());
    EXPECT_EQ(listing(), (std::set<std::string>{"graph.txt", "mounted.txt"}));
}

// Permissions do not stop root, so these run only for other users.
class MatrixFileSaveAsUser : public MatrixFileSave {
protected:
    void SetUp() override {
        MatrixFileSave::SetUp();
        if (::geteuid() == 0) GTEST_SKIP() << "root writes whatever the permissions say";
    }
};

TEST_F(MatrixFileSaveAsUser, ReadOnlyFileIsNotReplaced) {
    const std::string file = write_file("graph.txt", kOldText);
    fs::permissions(file, fs::perms(0444));
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { saved_graph().save_to_file(file); }),
              "Cannot open file: " + file);
    EXPECT_EQ(read_file(file), kOldText);
}

// No new file can be made beside it, so the file is written as it always was.
TEST_F(MatrixFileSaveAsUser, FileInAReadOnlyFolderIsWrittenInPlace) {
    const std::string file = write_file("graph.txt", kOldText);
    fs::permissions(directory, fs::perms(0500));
    EXPECT_NO_THROW(saved_graph().save_to_file(file));
    fs::permissions(directory, fs::perms(0700));
    EXPECT_EQ(read_file(file), saved_text());
}

struct stat stat_of(const std::string& file) {
    struct stat info{};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

// Another name for the same file sees the new text, so the save wrote the file itself.
TEST_F(MatrixFileSave, HardLinkedFileIsWrittenInPlace) {
    const std::string file = write_file("graph.txt", std::string(5000, '7'));
    fs::create_hard_link(file, directory / "other.txt");
    const ino_t inode = stat_of(file).st_ino;
    saved_graph().save_to_file(file);
    EXPECT_EQ(read_file(file), saved_text());
    EXPECT_EQ(read_file(path("other.txt")), saved_text());
    EXPECT_EQ(stat_of(file).st_ino, inode);
    EXPECT_EQ(listing(), (std::set<std::string>{"graph.txt", "other.txt"}));
}

// A descriptor of another process, named through /proc, is that process's file: written, not replaced.
TEST_F(MatrixFileSave, AnotherProcessesDescriptorIsWrittenInPlace) {
    const std::string file = write_file("graph.txt", kOldText);
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::pause();
        ::_exit(0);
    }
    ::close(descriptor);
    const ino_t inode = stat_of(file).st_ino;
    EXPECT_NO_THROW(
        saved_graph().save_to_file("/proc/" + std::to_string(holder) + "/fd/" + std::to_string(descriptor)));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(read_file(file), saved_text());
    EXPECT_EQ(stat_of(file).st_ino, inode);
}

// Owners and mount points are root's to change; these run only as root.
class MatrixFileSaveAsRoot : public MatrixFileSave {
protected:
    void SetUp() override {
        MatrixFileSave::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    }
};

struct OwnerCase : NamedCase {
    uid_t owner;
    gid_t group;
    mode_t mode;
};

class SaveAsRootKeepsTheOwner : public MatrixFileSaveAsRoot, public ::testing::WithParamInterface<OwnerCase> {};

// A root-owned copy of a set-user-id file would run as root.
TEST_P(SaveAsRootKeepsTheOwner, GroupAndSetIdBits) {
    const std::string file = write_file("graph.txt", kOldText);
    ASSERT_EQ(::chown(file.c_str(), GetParam().owner, GetParam().group), 0);
    ASSERT_EQ(::chmod(file.c_str(), GetParam().mode), 0);
    saved_graph().save_to_file(file);
    const struct stat saved = stat_of(file);
    EXPECT_EQ(read_file(file), saved_text());
    EXPECT_EQ(saved.st_uid, GetParam().owner);
    EXPECT_EQ(saved.st_gid, GetParam().group);
    EXPECT_EQ(saved.st_mode & 07777, GetParam().mode);
    EXPECT_EQ(listing(), std::set<std::string>{"graph.txt"});
}

INSTANTIATE_TEST_SUITE_P(Owners, SaveAsRootKeepsTheOwner,
                         ::testing::Values(OwnerCase{{"SetUserIdOfAnotherUser"}, 1234, 1234, 04755},
                                           OwnerCase{{"SetGroupIdOfAnotherGroup"}, 0, 1234, 02750},
                                           OwnerCase{{"PrivateFileOfAnotherUser"}, 1234, 0, 0600}),
                         case_name<OwnerCase>);

constexpr uid_t kOtherUser = 1235;  // the user that saves in the cases below; 1234 owns their files

// Saves from a child process running as user and group kOtherUser, as a user
// who is not root would; the error's message, empty when the save succeeded.
std::string save_as_other_user(const std::string& file) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        std::string message;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
            message = "cannot switch users";
        } else {
            try {
                saved_graph().save_to_file(file);
            } catch (const std::exception& error) {
                message = error.what();
            }
        }
        const bool sent = ::write(pipe[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string message;
    std::array<char, 256> chunk{};
    for (ssize_t got; (got = ::read(pipe[0], chunk.data(), chunk.size())) > 0;) message.append(chunk.data(), got);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : "the child failed";
}

struct OtherUserCase : NamedCase {
    mode_t folder_mode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    mode_t saved_mode;
};

class SaveAsAnotherUser : public MatrixFileSaveAsRoot, public ::testing::WithParamInterface<OtherUserCase> {};

// A replacement would give the file to the user who saves, or cannot be made;
// in place the file keeps its owner and group, and the kernel clears set-id
// bits a write by someone else must not keep.
TEST_P(SaveAsAnotherUser, WritesInPlaceAndKeepsTheOwnerAndGroup) {
    fs::create_directory(directory / "shared");
    ASSERT_EQ(::chmod((directory / "shared").c_str(), GetParam().folder_mode), 0);
    const std::string file = write_file("shared/graph.txt", std::string(5000, '7'));
    ASSERT_EQ(::chown(file.c_str(), GetParam().owner, GetParam().group), 0);
    ASSERT_EQ(::chmod(file.c_str(), GetParam().mode), 0);
    const ino_t inode = stat_of(file).st_ino;
    EXPECT_EQ(save_as_other_user(file), "");
    const struct stat saved = stat_of(file);
    EXPECT_EQ(read_file(file), saved_text());
    EXPECT_EQ(saved.st_ino, inode);
    EXPECT_EQ(saved.st_uid, GetParam().owner);
    EXPECT_EQ(saved.st_gid, GetParam().group);
    EXPECT_EQ(saved.st_mode & 07777, GetParam().saved_mode);
    EXPECT_EQ(listing(), (std::set<std::string>{"shared", "shared/graph.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, SaveAsAnotherUser,
    ::testing::Values(OtherUserCase{{"AnotherUsersFile"}, 0777, 1234, 1234, 0666, 0666},
                      // The sticky folder refuses the rename over another user's file.
                      OtherUserCase{{"AnotherUsersFileInAStickyFolder"}, 01777, 1234, 1234, 0666, 0666},
                      OtherUserCase{{"AnotherUsersSetUserIdFile"}, 0777, 1234, 1234, 04666, 0666},
                      OtherUserCase{{"OwnFileOfAGroupNotItsOwn"}, 0777, kOtherUser, 1234, 0664, 0664},
                      // No new file can be made beside it.
                      OtherUserCase{{"OwnFileInAFolderItCannotWrite"}, 0755, kOtherUser, kOtherUser, 0644, 0644}),
    case_name<OtherUserCase>);

struct FullFileSystemCase : NamedCase {
    const char* size;  // of the file system
    std::string old_text;
    std::int32_t new_nodes;
    bool fits;  // the new text fits in what is free
};

// A small tmpfs whose inodes are all taken, so that no new file can be made
// beside the target and a save must write it in place.
class SaveInPlaceOnAFullFileSystem : public MatrixFileSaveAsRoot,
                                     public ::testing::WithParamInterface<FullFileSystemCase> {
protected:
    void SetUp() override {
        MatrixFileSaveAsRoot::SetUp();
        if (IsSkipped()) return;
        disk = directory / "disk";
        fs::create_directory(disk);
        const std::string options = std::string("size=") + GetParam().size + ",nr_inodes=4";
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0) GTEST_SKIP() << "cannot mount tmpfs";
        mounted = true;
        file = write_file("disk/graph.txt", GetParam().old_text);
        for (int k = 0; k < 16 && std::ofstream(disk / ("fill-" + std::to_string(k))).is_open(); ++k) {
        }
    }
    void TearDown() override {
        if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
        MatrixFileSaveAsRoot::TearDown();
    }

    fs::path disk;
    std::string file;
    bool mounted = false;
};

TEST_P(SaveInPlaceOnAFullFileSystem, SavesWholeOrLeavesTheOldText) {
    const Graph graph(random_matrix(GetParam().new_nodes, 0.3, false, 5));
    std::ostringstream text;
    write_matrix_text(graph.get_num_nodes(), graph.successor_rows(), text);
    const std::set<std::string> before = listing();
    if (GetParam().fits) {
        EXPECT_NO_THROW(graph.save_to_file(file));
        EXPECT_EQ(read_file(file), text.str());
    } else {
        EXPECT_EQ(thrown_message<std::runtime_error>([&] { graph.save_to_file(file); }), "Cannot write file: " + file);
        EXPECT_EQ(read_file(file), GetParam().old_text);
    }
    EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Texts, SaveInPlaceOnAFullFileSystem,
                         ::testing::Values(FullFileSystemCase{{"NewTextDoesNotFit"}, "64k", kOldText, 300, false},
                                           FullFileSystemCase{{"NewTextFits"}, "64k", kOldText, 60, true},
                                           FullFileSystemCase{
                                               {"NewTextShorterThanTheOld"}, "64k", std::string(40000, '7'), 60, true}),
                         case_name<FullFileSystemCase>);

}  // namespace
}  // namespace quenlith::test
#endif
