// The simulated board with a folder of the test's own for the files a test
// writes, and a user of the program's file dialog who picks the given names
// in turn (an empty name cancels) and whose requests are kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "kxevalui/sim_fixture.h"

namespace kxtest {

class FileFolder : public kxeval::testing::SimulatedBoard {
protected:
    using Request = kx::forms::CommonDialog::Request;

    void SetUp() override
    {
        SimulatedBoard::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("kxr8857_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        SimulatedBoard::TearDown();
    }
    std::string file(const char* name) const { return (dir_ / name).string(); }
    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void answer(Program& p, std::vector<std::string> names)
    {
        p.forms.fileDialog().setChooser(
            [this, names, i = std::size_t{0}](const Request& r) mutable -> std::optional<kx::forms::CommonDialog::Choice> {
                requests_.push_back(r);
                if (i >= names.size() || names[i].empty()) {
                    ++i;
                    return std::nullopt;
                }
                return kx::forms::CommonDialog::Choice{QString::fromStdString(names[i++]), 1};
            });
    }
    // The same name for every command.
    void answerAlways(Program& p, const std::string& path)
    {
        p.forms.fileDialog().setChooser([this, path](const Request& r) {
            requests_.push_back(r);
            return std::optional<kx::forms::CommonDialog::Choice>{{QString::fromStdString(path), 1}};
        });
    }

    std::filesystem::path dir_;
    std::vector<Request> requests_;
};

}  // namespace kxtest
