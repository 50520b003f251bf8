#include "fixture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace devscrub::testing {
namespace {

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string Utf16(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t HeaderWord(const std::string& hive, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(hive[offset + static_cast<std::size_t>(i)]);
    return v;
}

void SetWord(std::string& hive, std::size_t offset, std::uint32_t value) { Put32(hive, offset, value); }

std::size_t KeyCell(const std::string& hive, std::string_view name) {
    for (std::size_t at = hive.find(name); at != std::string::npos; at = hive.find(name, at + 1)) {
        if (at >= kKeyName && hive.compare(at - kKeyName, 2, "nk") == 0 &&
            HeaderWord(hive, at - kKeyName + 0x48) % 0x10000 == name.size())
            return at - kKeyName;
    }
    return std::string::npos;
}

void FixHeaderChecksum(std::string& hive) {
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < 0x1FC; at += 4) sum ^= HeaderWord(hive, at);
    if (sum == 0) sum = 1;
    if (sum == 0xFFFFFFFF) sum = 0xFFFFFFFE;
    Put32(hive, 0x1FC, sum);
}

void WriteEmptyHive(const fs::path& path) {
    std::string b(0x2000, '\0');
    // Base block.
    std::memcpy(b.data(), "regf", 4);
    Put32(b, 0x04, 1);       // primary sequence number
    Put32(b, 0x08, 1);       // secondary sequence number: equal, written out cleanly
    Put32(b, 0x14, 1);       // major version
    Put32(b, 0x18, 5);       // minor version
    Put32(b, 0x1C, 0);       // primary file
    Put32(b, 0x20, 1);       // direct memory load
    Put32(b, 0x24, 0x20);    // root key cell, from the first hbin
    Put32(b, 0x28, 0x1000);  // size of the hbins
    Put32(b, 0x2C, 1);       // clustering factor
    const std::string name = Utf16("SYSTEM");
    std::memcpy(b.data() + 0x30, name.data(), name.size());
    FixHeaderChecksum(b);

    // One hbin: root nk at 0x20, sk at 0x80, the rest one free cell.
    const std::size_t hbin = 0x1000;
    std::memcpy(b.data() + hbin, "hbin", 4);
    Put32(b, hbin + 0x04, 0);
    Put32(b, hbin + 0x08, 0x1000);

    const std::size_t nk = hbin + 0x20, sk = hbin + 0x80, rest = hbin + 0xB0;
    const std::string rootName = "ROOT";
    Put32(b, nk, static_cast<std::uint32_t>(-0x60));
    std::memcpy(b.data() + nk + 4, "nk", 2);
    Put16(b, nk + 6, 0x2C);  // hive entry, not deletable, ASCII name
    Put32(b, nk + 4 + 0x10, 0xFFFFFFFF);  // parent: none
    Put32(b, nk + 4 + 0x1C, 0xFFFFFFFF);  // no subkey list
    Put32(b, nk + 4 + 0x20, 0xFFFFFFFF);  // no volatile subkey list
    Put32(b, nk + 4 + 0x28, 0xFFFFFFFF);  // no value list
    Put32(b, nk + 4 + 0x2C, 0x80);        // security record
    Put32(b, nk + 4 + 0x30, 0xFFFFFFFF);  // no class name
    Put16(b, nk + 4 + 0x48, static_cast<std::uint16_t>(rootName.size()));
    std::memcpy(b.data() + nk + 4 + 0x4C, rootName.data(), rootName.size());

    Put32(b, sk, static_cast<std::uint32_t>(-0x30));
    std::memcpy(b.data() + sk + 4, "sk", 2);
    Put32(b, sk + 4 + 0x04, 0x80);  // the list of security records: itself
    Put32(b, sk + 4 + 0x08, 0x80);
    Put32(b, sk + 4 + 0x0C, 1);     // used by the root
    Put32(b, sk + 4 + 0x10, 20);    // descriptor size
    // Self-relative descriptor, revision 1, a present but null DACL.
    b[sk + 4 + 0x14] = 1;
    Put16(b, sk + 4 + 0x16, 0x8004);

    Put32(b, rest, 0x1000 - 0xB0);
    WriteBytes(path, b);
}

HiveWriter::HiveWriter(const fs::path& path) : hive_(hivex_open(path.c_str(), HIVEX_OPEN_WRITE)) {
    if (hive_ == nullptr) Fail("hivex_open " + path.string());
}

HiveWriter::~HiveWriter() { hivex_close(hive_); }

hive_node_h HiveWriter::Key(std::string_view path) {
    hive_node_h node = hivex_root(hive_);
    while (!path.empty()) {
        const std::size_t cut = path.find('\\');
        const std::string part(path.substr(0, cut));
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        node = Child(node, part);
    }
    return node;
}

hive_node_h HiveWriter::Child(hive_node_h parent, const std::string& name) {
    hive_node_h child = hivex_node_get_child(hive_, parent, name.c_str());
    if (child == 0) child = hivex_node_add_child(hive_, parent, name.c_str());
    if (child == 0) Fail("hivex_node_add_child " + name);
    return child;
}

void HiveWriter::SetDword(hive_node_h key, const char* name, std::uint32_t value) {
    std::string data(4, '\0');
    Put32(data, 0, value);
    hive_set_value v{const_cast<char*>(name), hive_t_REG_DWORD, data.size(), data.data()};
    if (hivex_node_set_value(hive_, key, &v, 0) != 0) Fail("hivex_node_set_value");
}

void HiveWriter::SetMultiString(hive_node_h key, const char* name, const std::vector<std::string>& strings) {
    std::string data;
    for (const std::string& s : strings) data += Utf16(s) + std::string(2, '\0');
    data += std::string(2, '\0');
    hive_set_value v{const_cast<char*>(name), hive_t_REG_MULTI_SZ, data.size(), data.data()};
    if (hivex_node_set_value(hive_, key, &v, 0) != 0) Fail("hivex_node_set_value");
}

void HiveWriter::SetString(hive_node_h key, const char* name, std::string_view text) {
    std::string data = Utf16(text) + std::string(2, '\0');
    hive_set_value v{const_cast<char*>(name), hive_t_REG_SZ, data.size(), data.data()};
    if (hivex_node_set_value(hive_, key, &v, 0) != 0) Fail("hivex_node_set_value");
}

void HiveWriter::Commit() {
    if (hivex_commit(hive_, nullptr, 0) != 0) Fail("hivex_commit");
}

std::optional<std::vector<std::string>> SubkeyNames(const fs::path& hive, std::string_view path) {
    hive_h* h = hivex_open(hive.c_str(), 0);
    if (h == nullptr) Fail("hivex_open " + hive.string());
    hive_node_h node = hivex_root(h);
    while (node != 0 && !path.empty()) {
        const std::size_t cut = path.find('\\');
        const std::string part(path.substr(0, cut));
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        node = hivex_node_get_child(h, node, part.c_str());
    }
    std::optional<std::vector<std::string>> names;
    if (node != 0) {
        names.emplace();
        hive_node_h* children = hivex_node_children(h, node);
        for (hive_node_h* c = children; c != nullptr && *c != 0; ++c) {
            char* n = hivex_node_name(h, *c);
            names->emplace_back(n);
            std::free(n);
        }
        std::free(children);
    }
    hivex_close(h);
    return names;
}

void AddUsbInstance(HiveWriter& w, int set, std::string_view device, std::string_view instance) {
    char cs[32];
    std::snprintf(cs, sizeof cs, "ControlSet%03d", set);
    const hive_node_h node =
        w.Child(w.Key(std::string(cs) + "\\Enum\\USB\\" + std::string(device)), std::string(instance));
    const std::string id = "USB\\" + std::string(device);
    w.SetMultiString(node, "HardwareID", {id + "&REV_0100", id});
    w.SetString(node, "Service", "usbdrv");
    w.SetDword(w.Child(node, "Device Parameters"), "SelectiveSuspend", 1);
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        files[rel] = e.is_directory() ? std::string("<dir>") : ReadBytes(e.path());
    }
    return files;
}

fs::path SampleHive(const fs::path& windows) { return windows / "System32" / "config" / "SYSTEM"; }

fs::path BuildSampleTree(const fs::path& root) {
    const fs::path windows = root / "Windows";
    const fs::path inf = windows / "INF";
    WriteBytes(inf / "OEM5.INF",
               "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=USB\r\n\r\n[Devices]\r\n"
               "%Board% = Install, usb\\vid_4e56&pid_b400\r\n\r\n[Strings]\r\nBoard=\"Mother board\"\r\n");
    WriteBytes(inf / "oem5.PNF", std::string("\x01\x01\x02\x00PNF", 7) + std::string(64, '\x7f'));
    WriteBytes(inf / "layout.inf",
               "[Devices]\r\nUSB\\VID_4E56&PID_B40\r\nUSB\\VID_4E56 PID_B400\r\nUSB\\VID_1234&PID_0001\r\n");
    WriteBytes(inf / "x.inf", "USB\\VID_4E56&PID_B4");
    WriteBytes(inf / "other" / "Tail.Inf", "[Devices]\r\n%Board% = Install, USB\\VID_4E56&PID_B401");

    const fs::path hive = SampleHive(windows);
    fs::create_directories(hive.parent_path());
    WriteEmptyHive(hive);
    {
        HiveWriter w(hive);
        w.SetDword(w.Key("Select"), "Current", 1);
        w.SetDword(w.Key("Select"), "Default", 1);
        for (int set : {1, 2}) {
            AddUsbInstance(w, set, "VID_4E56&PID_B400", "5&1a2b3c&0&1");
            AddUsbInstance(w, set, "VID_4E56&PID_B401", "5&1a2b3c&0&2");
            AddUsbInstance(w, set, "VID_1234&PID_0001", "6&0&0&3");
        }
        w.Commit();
    }
    WriteBytes(hive.parent_path() / "SYSTEM.LOG1", std::string(512, 'L'));
    WriteBytes(hive.parent_path() / "SYSTEM.LOG2", "");
    return windows;
}

std::string ConsoleLine(std::string_view text, char end) {
    std::string line(text);
    if (line.size() < 79) line.append(79 - line.size(), ' ');
    return line + end;
}

std::string SampleRunOutput() {
    return ConsoleLine("00% Scanning file layout.inf", '\r') + ConsoleLine("00% Scanning file OEM5.INF", '\r') +
           ConsoleLine("00% Purging file OEM5.INF", '\n') + ConsoleLine("00% Scanning file x.inf", '\r') +
           ConsoleLine("00% Scanning file Tail.Inf", '\r') + ConsoleLine("00% Purging file Tail.Inf", '\n') +
           ConsoleLine("00% purging registry", '\r') + ConsoleLine("00% Found instance in registry", '\n') +
           ConsoleLine("00% Found instance in registry", '\n') + ConsoleLine("99% Finished purging.", '\n');
}

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "devscrub_test_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) Fail("mkdtemp");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace devscrub::testing
