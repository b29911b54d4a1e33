// Saves that cannot fit or are interrupted: a save whose text exceeds what the
// file system or the process may write fails before its first byte reaches the
// file, and one whose check between rows throws ends there; either way the old
// file stays as it was and no temporary is left. Built where POSIX limits and
// mounts exist; the tmpfs case needs root and skips elsewhere.
#ifndef _WIN32
#include "matrix_file/matrix_file_writer.h"
#include "test_support.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace quenlith::test {
namespace {

namespace fs = std::filesystem;

const std::string kOldText = "2\n0 1 \n1 0 ";

// Counts the bytes the writer hands on to the file.
class CountingBuffer : public std::streambuf {
public:
    CountingBuffer(std::streambuf& file, std::size_t& count) : file(file), count(count) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        count += static_cast<std::size_t>(size);
        return file.sputn(data, size);
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        ++count;
        return file.sputc(traits_type::to_char_type(c));
    }

private:
    std::streambuf& file;
    std::size_t& count;
};

// The bytes that reached the file, and the message of the failure if any.
struct SaveResult {
    std::size_t bytes_written = 0;
    std::optional<std::string> error;
};

SaveResult counted_save(const Graph& graph, const std::string& file) {
    SaveResult result;
    try {
        graph.save_to_file(file, {.filter =
                                      [&](std::streambuf& output) {
                                          return std::make_unique<CountingBuffer>(output, result.bytes_written);
                                      },
                                  .between_rows = {}});
    } catch (const std::runtime_error& error) {
        result.error = error.what();
    }
    return result;
}

// A graph whose text is 180,300 bytes long: more than either limit below allows.
const Graph& large_graph() {
    static const Graph graph(random_matrix(300, 0.01, false, 7));
    return graph;
}

// Where the writes go: a folder whose file system or process limit holds 64 KiB.
enum class Limit { small_tmpfs, process_file_size };

struct LimitCase : NamedCase {
    Limit limit;
    bool old_file;  // the save replaces a file rather than making one
};

class SaveThatCannotFit : public TempDirTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        folder = directory;
        if (GetParam().limit == Limit::small_tmpfs) {
            folder = directory / "disk";
            fs::create_directory(folder);
            if (::geteuid() != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
                GTEST_SKIP() << "cannot mount tmpfs";
            }
            mounted = true;
        }
        if (GetParam().old_file) std::ofstream(folder / "graph.txt", std::ios::binary) << kOldText;
        if (GetParam().limit == Limit::process_file_size) {
            // Past the limit, writes fail with EFBIG instead of killing the process.
            old_handler = ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &old_limit);
            rlimit small = old_limit;
            small.rlim_cur = 64 * 1024;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            limited = true;
        }
    }
    void TearDown() override {
        if (limited) {
            ::setrlimit(RLIMIT_FSIZE, &old_limit);
            ::signal(SIGXFSZ, old_handler);
        }
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
        TempDirTest::TearDown();
    }

    fs::path folder;
    bool mounted = false;
    bool limited = false;
    rlimit old_limit{};
    void (*old_handler)(int) = SIG_DFL;
};

TEST_P(SaveThatCannotFit, FailsBeforeWritingAndChangesNothing) {
    const std::string file = (folder / "graph.txt").string();
    const std::set<std::string> before = listing();
    const SaveResult result = counted_save(large_graph(), file);
    EXPECT_EQ(result.error, "Cannot write file: " + file);
    EXPECT_EQ(result.bytes_written, 0U);
    EXPECT_EQ(listing(), before);
    if (GetParam().old_file) EXPECT_EQ(read_file(file), kOldText);
}

// The same limits let a text that fits through, so the size alone refused the large one.
TEST_P(SaveThatCannotFit, SavesATextThatFits) {
    const std::string file = (folder / "graph.txt").string();
    const Graph small(random_matrix(60, 0.3, false, 5));
    std::ostringstream text;
    write_matrix_text(small.get_num_nodes(), small.successor_rows(), text);
    EXPECT_EQ(counted_save(small, file).error, std::nullopt);
    EXPECT_EQ(read_file(file), text.str());
}

INSTANTIATE_TEST_SUITE_P(Limits, SaveThatCannotFit,
                         ::testing::Values(LimitCase{{"SmallTmpfsNewFile"}, Limit::small_tmpfs, false},
                                           LimitCase{{"SmallTmpfsOldFile"}, Limit::small_tmpfs, true},
                                           LimitCase{{"FileSizeLimitNewFile"}, Limit::process_file_size, false},
                                           LimitCase{{"FileSizeLimitOldFile"}, Limit::process_file_size, true}),
                         case_name<LimitCase>);

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

struct InterruptCase : NamedCase {
    bool old_file;
};

class InterruptedSave : public TempDirTest, public ::testing::WithParamInterface<InterruptCase> {};

// 1,024 nodes: about 2 MB of text, so that the writer checks between rows at least once.
TEST_P(InterruptedSave, EndsWithTheChecksExceptionAndChangesNothing) {
    const std::string file = path("graph.txt");
    if (GetParam().old_file) write_file("graph.txt", kOldText);
    const std::set<std::string> before = listing();
    const Graph graph(random_matrix(1024, 0.001, false, 3));
    int checks = 0;
    EXPECT_THROW(graph.save_to_file(file, {.filter = {},
                                           .between_rows =
                                               [&] {
                                                   ++checks;
                                                   throw Interrupted();
                                               }}),
                 Interrupted);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(listing(), before);
    if (GetParam().old_file) EXPECT_EQ(read_file(file), kOldText);
}

INSTANTIATE_TEST_SUITE_P(Targets, InterruptedSave,
                         ::testing::Values(InterruptCase{{"NewFile"}, false}, InterruptCase{{"OldFile"}, true}),
                         case_name<InterruptCase>);

// The check runs after every 2^19 cells (a megabyte of "0 "), never after the last row.
TEST(SaveChecksBetweenRows, AboutEveryMegabyte) {
    const std::pair<std::int32_t, int> nodes_and_checks[] = {{1, 0}, {724, 0}, {1024, 1}, {3000, 17}, {4096, 31}};
    for (const auto& [n, expected] : nodes_and_checks) {
        const Graph graph(random_matrix(n, 0.001, false, 9));
        std::ostringstream text;
        int checks = 0;
        write_matrix_text(graph.get_num_nodes(), graph.successor_rows(), text, [&] { ++checks; });
        EXPECT_EQ(checks, expected) << n << " nodes";
    }
}

}  // namespace
}  // namespace quenlith::test
#endif
