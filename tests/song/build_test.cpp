// The builder, run as a program, writes the committed module byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/song/song_module.h"

TEST(SongBuild, RebuildingFromTheSourceReproducesTheCommittedModule)
{
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("song_build_test_" + std::to_string(getpid()) + ".mxm");
    std::string command =
        std::string("\"") + SONGBUILD_PATH + "\" \"" + SONG_ROOT "/tools/songbuild/song\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> built = ReadFileBytes(out.string());
    std::filesystem::remove(out);

    const std::vector<uint8_t>& committed = CommittedModule();
    ASSERT_EQ(built.size(), committed.size());
    for (size_t i = 0; i < built.size(); i++)
        ASSERT_EQ(built[i], committed[i]) << "first difference at byte " << i << " (0x" << std::hex << i << ")";
}

TEST(SongBuild, AMissingPatternFileIsNamed)
{
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("song_build_test_missing_" + std::to_string(getpid()) + ".mxm");
    std::string command = std::string("\"") + SONGBUILD_PATH + "\" /nonexistent/song \"" + out.string() + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("/nonexistent/song/pattern_0.txt: cannot be read"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(out));
}
