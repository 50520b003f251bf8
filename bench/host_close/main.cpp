// KXR88xxHost's close: the program runs in a process of its own on the
// simulated board (QVUSB_DEVICE=sim), offscreen; once it has connected, its
// Close button is pressed, and the time from that press to the end of the
// process is measured. The child reports the moment of the press on a pipe;
// the monotonic clock is shared by both processes.
// Usage: bench_host_close [runs]   (default 10)
#include <QPushButton>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_dlg.h"
#include "info_box.h"
#include "run_host.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

bool connected(hostui::CHostDlg& dlg)
{
    for (const std::string& line : dlg.logWindow().lines().lines())
        if (line.find("Initialisation complete") != std::string::npos) return true;
    return false;
}

// The program, pressing Close once it has connected; the press time goes to fd.
int runHost(int fd, char* argv0)
{
    char* args[] = {argv0, nullptr};
    int argc = 1;
    return hostui::RunHostProgram(argc, args, [fd](hostui::CHostDlg& dlg) {
        auto* poll = new QTimer(&dlg);
        QObject::connect(poll, &QTimer::timeout, &dlg, [poll, fd, &dlg] {
            if (!connected(dlg)) return;
            poll->stop();
            const std::int64_t pressed = nowNs();
            if (::write(fd, &pressed, sizeof pressed) != static_cast<ssize_t>(sizeof pressed)) std::_Exit(3);
            ::close(fd);
            dlg.button(hostui::CHostDlg::IDC_CLOSE)->click();
        });
        poll->start(5);
    });
}

// One run: seconds from the press of Close to the end of the process; < 0 on failure.
double oneRun(const std::string& self, const std::string& dir)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("QVUSB_DEVICE", "sim", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // another platform may be asked for
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        const std::string fd = std::to_string(fds[1]);
        ::execl(self.c_str(), self.c_str(), "--run-host", fd.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::int64_t pressed = 0;
    const bool got = ::read(fds[0], &pressed, sizeof pressed) == static_cast<ssize_t>(sizeof pressed);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::int64_t ended = nowNs();
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(ended - pressed) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--run-host") == 0)
        return runHost(std::atoi(argv[2]), argv[0]);

    const long runs = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 10;
    char dir[] = "/tmp/bench-host-close-XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    std::vector<double> seconds;
    for (long i = 0; i < runs; ++i) {
        const double s = oneRun(self, dir);
        if (s < 0) {
            std::fprintf(stderr, "bench_host_close: run %ld failed\n", i);
            std::filesystem::remove_all(dir);
            return 1;
        }
        seconds.push_back(s);
    }
    std::filesystem::remove_all(dir);

    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double q) {
        return seconds[std::min(seconds.size() - 1, static_cast<std::size_t>(q * static_cast<double>(seconds.size())))];
    };
    std::printf("runs %ld count\n", runs);
    std::printf("close_to_exit_median %.4f s\n", at(0.5));
    std::printf("close_to_exit_p90 %.4f s\n", at(0.9));
    std::printf("close_to_exit_max %.4f s\n", seconds.back());
    return 0;
}
