// How save_to_file replaces a file: whole or not at all, through symbolic
// links, keeping the old permission bits, leaving nothing else behind, and
// in place for what is not a regular file. The cases set POSIX permission
// bits and make FIFOs and mounts, so they are built only where those exist.
#ifndef _WIN32
#include "matrix_file_writer.h"
#include "test_support.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    write_graph_to_stream(saved_graph(), text);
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
    save_graph_to_file(saved_graph(), file,
                       [room](std::streambuf& output) { return std::make_unique<FillingDisk>(output, room); });
}

class MatrixFileSave : public TempDirTest {
protected:
    // Every path under the test's folder, so that a file left behind shows.
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            names.insert(entry.path().lexically_relative(directory).string());
        }
        return names;
    }
};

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

}  // namespace
}  // namespace quenlith::test
#endif
