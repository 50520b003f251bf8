// The KXR8859 program's settings file and link configuration writer: the
// File menu roles of kxr8859_files_ui with this program's model and lock.
#include "Kxr8859Program.h"
#include "kxr8859ui/FileRoles.h"

namespace kxr8859app {

namespace {

// Bundles what the shared File menu functions work on, so the three members below differ in the
// one call they make. readPanel and finish come in as callables, already bound to the program by
// the caller.
kxr8859ui::FileRoleContext context(Kxr8859Program& p, kxtrxui::EvalForms& forms, kxr8853ui::Kxr8853Main& main,
                                   kxr8853::Model& model, std::function<void()> readPanel,
                                   std::function<void(const kxeval::Messages&)> finish)
{
    // The register assembly step holds a reference to the program, so the context must not outlive
    // it; the callers keep it as a local that ends with their call.
    return kxr8859ui::FileRoleContext{forms, main, model, p.lock(), std::move(readPanel),
                                      [&p] { p.assembleRegisters(); }, std::move(finish)};
}

}  // namespace

void Kxr8859Program::importSettings(const std::string& path)
{
    auto c = context(*this, forms(), panel(), model_, [this] { readPanel(); },
                     [this](const kxeval::Messages& m) { finish(m); });
    kxr8859ui::importSettings(c, path);
}

void Kxr8859Program::exportSettings(const std::string& path)
{
    auto c = context(*this, forms(), panel(), model_, [this] { readPanel(); },
                     [this](const kxeval::Messages& m) { finish(m); });
    kxr8859ui::exportSettings(c, path);
}

// withMacDefaults goes through untouched; the shared writer decides what it adds to the file.
void Kxr8859Program::writeHostIni(const std::string& path, bool withMacDefaults)
{
    auto c = context(*this, forms(), panel(), model_, [this] { readPanel(); },
                     [this](const kxeval::Messages& m) { finish(m); });
    kxr8859ui::writeHostIni(c, path, withMacDefaults);
}

}  // namespace kxr8859app
