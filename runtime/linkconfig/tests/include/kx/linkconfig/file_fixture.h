// A test's own folder with one link configuration file in it, removed after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kx::linkconfig::samples {

namespace fs = std::filesystem;

class LinkConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("linkconfig_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "link.ini").string();
    }
    // Runs after a failed assertion too, so no folder is left behind.
    void TearDown() override { fs::remove_all(dir_); }

    void Put(const std::string& text) {
        // Binary mode keeps \r\n as given; the temporary stream closes here, before the file is
        // read.
        std::ofstream(path_, std::ios::binary) << text;
    }
    std::string Get() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

}  // namespace kx::linkconfig::samples
