// File names in the "Cannot open/read/write file" messages: unchanged when
// they are UTF-8 as Python's strict decoder takes it, every byte that is a
// control or not ASCII escaped otherwise, and so in every message that names
// a file, whichever member fails.
#include "test_support.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quenlith::test {
namespace {

const AdjacencyMatrix kTwoCycle = {{0, 1}, {1, 0}};

struct NameCase : NamedCase {
    std::string piece;  // bytes of a file name
    std::string shown;  // how the messages show them
};

class NameTest : public TempDirTest {
protected:
    // The test's folder joined with the bytes as they are: through
    // std::filesystem, Windows would read bytes that are not UTF-8 in the ANSI
    // code page and hand the engine a different, valid name.
    std::string in_folder(const std::string& bytes) const { return path("") + bytes; }
};

class FileNameInMessage : public NameTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameInMessage, IsShownAsPythonsDecoderReadsIt) {
    const std::string name = in_folder("g" + GetParam().piece + ".txt");
    const std::string shown = in_folder("g" + GetParam().shown + ".txt");
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph graph(name); }), "Cannot open file: " + shown);
}

// Valid UTF-8 at its edges, then what Python's strict decoder refuses.
INSTANTIATE_TEST_SUITE_P(Names, FileNameInMessage,
                         ::testing::Values(NameCase{{"Accents"},
                                                    "\xc3\xa9-\xc3\xb1-\xe4\xb8\xad-\xf0\x9f\x98\x80",
                                                    "\xc3\xa9-\xc3\xb1-\xe4\xb8\xad-\xf0\x9f\x98\x80"},
                                           NameCase{{"LastBeforeSurrogates"}, "\xed\x9f\xbf", "\xed\x9f\xbf"},
                                           NameCase{{"FirstAfterSurrogates"}, "\xee\x80\x80", "\xee\x80\x80"},
                                           NameCase{{"U10FFFF"}, "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
                                           NameCase{{"ControlByteInValidText"}, "\xc3\xa9\x01", "\xc3\xa9\x01"},
                                           NameCase{{"OverlongSlashTwoBytes"}, "\xc0\xaf", "\\xc0\\xaf"},
                                           NameCase{{"OverlongThreeBytes"}, "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
                                           NameCase{{"OverlongFourBytes"}, "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
                                           NameCase{{"SurrogateD800"}, "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                                           NameCase{{"SurrogateDFFF"}, "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
                                           NameCase{{"AboveU10FFFF"}, "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                                           NameCase{{"LeadF5"}, "\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
                                           NameCase{{"CutSequence"}, "\xe2\x82", "\\xe2\\x82"},
                                           NameCase{{"LoneContinuation"}, "\x80", "\\x80"},
                                           NameCase{{"ControlByteInInvalidText"}, "\x01\xff", "\\x01\\xff"}),
                         case_name<NameCase>);

class InvalidUtf8Name : public NameTest {};

// Each member's failure that names the file, with a name that is not UTF-8.
TEST_F(InvalidUtf8Name, IsEscapedInEveryMessage) {
    const std::string missing = in_folder("missing\xff.txt");
    const std::string no_folder = in_folder("no-folder\xff/g.txt");
    const std::string shown_missing = in_folder("missing\\xff.txt");
    const std::string shown_no_folder = in_folder("no-folder\\xff/g.txt");
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph graph(missing); }), "Cannot open file: " + shown_missing);
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph(kTwoCycle).load_from_file(missing); }),
              "Cannot open file: " + shown_missing);
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph(kTwoCycle).save_to_file(no_folder); }),
              "Cannot open file: " + shown_no_folder);
#ifndef _WIN32  // names there must be valid UTF-16
    const std::string folder = path("dir\xff");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph graph(folder); }),
              "Cannot read file: " + path("dir\\xff"));
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph(kTwoCycle).load_from_file(folder); }),
              "Cannot read file: " + path("dir\\xff"));
    if (std::filesystem::exists("/dev/full")) {
        const std::string full = path("full\xff");
        std::filesystem::create_symlink("/dev/full", full);
        EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph(kTwoCycle).save_to_file(full); }),
                  "Cannot write file: " + path("full\\xff"));
    }
#endif
}

}  // namespace
}  // namespace quenlith::test
