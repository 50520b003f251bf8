// What the benchmarks of a program's files share: the offscreen platform, the
// run count, a folder of their own, the file dialog's answer and the clock.
// For targets that link a program (Qt and the forms runtime come with it).
#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "kx/forms/filedialog.h"

namespace kxbench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Before the QApplication: windows drawn offscreen unless the caller chose a platform.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The first argument, at least 1; 50 without one.
inline int runs(int argc, char** argv) { return argc > 1 ? std::max(1, std::atoi(argv[1])) : 50; }

// A folder named for the benchmark and this process, gone with the object.
class Scratch {
public:
    explicit Scratch(const std::string& bench)
        : dir_(std::filesystem::temp_directory_path() / (bench + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// The program's next file dialog answers `path`.
template <class Program>
void answer(Program& p, const std::string& path)
{
    p.forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(path)));
}

}  // namespace kxbench
