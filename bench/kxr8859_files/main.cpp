// The KXR8859 program's files, through its Qt-free file logic with the
// program's side answered by plain values:
//   export: "Save settings" of the start-up controls over an existing file;
//   import: "Get Settings" of that file into the controls;
//   create: "Create new Velmora .ini file" to a new name.
// Every run's file is checked (the saved bytes, the controls set, the host's
// loader taking the link file) outside the timed part.
//   bench_kxr8859_files [runs]   prints <figure> <value> <unit> lines
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/link_config.h"
#include "kxr8859/link_file.h"
#include "kxr8859/settings_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

kxr8859::SettingsExport startUp(const std::string& path)
{
    kxr8859::SettingsExport v;
    v.path = path;
    v.modulationText = "FSK";
    v.dataRateBox = "172.8";
    v.frequencyBox = "915.000000";
    v.rawN = 82;
    v.rawFrac = 24135;
    v.paLevel = 48;
    v.deviationBox = "200";
    v.ifbwIndex = 1;
    v.crystalBox = "11.059200";
    v.icpIndex = 3;
    v.rawR = 1;
    v.vcoAdjust = 2;
    v.vcoBias = 9;
    v.syncDetect = 2;
    v.syncWordBox = "0x12345";
    v.wordLength = 3;
    v.numErrorsBox = "0";
    return v;
}

// The controls, as plain values.
class Controls : public kxr8859::SettingsTarget {
public:
    bool setText(kxr8859::SettingsControl c, const std::string& t) override
    {
        texts[static_cast<std::size_t>(c)] = t;
        ++sets;
        return true;
    }
    bool setNumber(kxr8859::SettingsControl c, int v) override
    {
        numbers[static_cast<std::size_t>(c)] = v;
        ++sets;
        return true;
    }
    void calculate() override {}
    void assembleRegisters() override { ++assembled; }

    std::string texts[18];
    int numbers[18] = {};
    int sets = 0;
    int assembled = 0;
};

class Program : public kxr8859::LinkFileSource {
public:
    bool receive() const override { return false; }
    std::string caption(int reg) const override { return captions[static_cast<std::size_t>(reg)]; }
    std::optional<std::string> otherR0() override { return "0x7A95E470"; }
    std::string lockedR4() const override { return "0x1001314"; }
    void keepLock() override {}
    int paLevel() const override { return 48; }
    int rawR() const override { return 1; }
    std::string crystalBox() const override { return "11.05920"; }
    std::string dataRateBox() const override { return "172.8"; }
    std::string rfBox() const override { return "915.00000"; }
    kxr8859::Messages dataRateRefusal() const override { return {}; }

    std::array<std::string, 16> captions{"0x7295E470", "0x7C9011", "0x80946012", "0x6F0253", "0x01314",
                                         "0x2AA05",    "0xDD800E6", "",          "",         "0xB278F9",
                                         "0x0AA2A",    "0x02F7B",  "0x0000C",   "0x0032D",  "", ""};
};

int fail(const char* what)
{
    std::fprintf(stderr, "bench_kxr8859_files: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const fs::path dir = fs::temp_directory_path() / ("bench_kxr8859_files_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string settings = (dir / "settings.txt").string();
    const kxr8859::SettingsExport values = startUp(settings);
    // The bytes a save gives, for the check of every run.
    if (!kxr8859::exportSettings(settings, values).empty())
        return fail("the first save failed");
    const std::string saved = read(settings);

    std::vector<double> exports, imports, creates;
    int status = 0;
    for (int i = 0; i < runs && status == 0; ++i) {
        auto t0 = Clock::now();
        const kxr8859::Messages e = kxr8859::exportSettings(settings, values);
        exports.push_back(ms(t0, Clock::now()));
        if (!e.empty() || read(settings) != saved)
            status = fail("a save did not give the saved file");

        Controls c;
        t0 = Clock::now();
        const kxr8859::Messages m = kxr8859::importSettings(settings, c);
        imports.push_back(ms(t0, Clock::now()));
        using C = kxr8859::SettingsControl;
        if (!m.empty() || c.assembled != 1 || c.texts[static_cast<int>(C::DataRate)] != "172.8" ||
            c.numbers[static_cast<int>(C::WordLength)] != 3)
            status = fail("a load did not set the controls");

        Program p;
        const std::string link = (dir / ("link" + std::to_string(i) + ".ini")).string();
        t0 = Clock::now();
        const kxr8859::Messages w = kxr8859::writeHostIni(link, true, p);
        creates.push_back(ms(t0, Clock::now()));
        const host::ConfigFileResult loaded = host::LoadConfigFile(link);
        if (!w.empty() || !loaded.done || loaded.record.rfcn0_freq != 9150000 || loaded.record.chip_type != 5)
            status = fail("a created link file did not load in the host");
    }
    fs::remove_all(dir);
    if (status != 0)
        return status;
    std::printf("settings_export_median %.3f ms\n", percentile(exports, 0.5));
    std::printf("settings_import_median %.3f ms\n", percentile(imports, 0.5));
    std::printf("link_file_create_median %.3f ms\n", percentile(creates, 0.5));
    std::printf("link_file_create_p95 %.3f ms\n", percentile(creates, 0.95));
    std::printf("runs %d count\n", runs);
    return 0;
}
