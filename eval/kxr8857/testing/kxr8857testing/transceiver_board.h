// The simulated board under a transceiver program's window tests: link
// messages routed to the harness, the link closed after each test, a connect
// that puts every captioned register on the board, and what the board got.
#pragma once

#include <QPushButton>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "boardsim/sim_board.h"
#include "kxevalui/sim_fixture.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxeval/nvrmac_board.h"

namespace kxtest {

// One register write's word, as the board received it.
inline std::uint32_t word(const boardsim::CallRecord& c)
{
    return std::uint32_t{c.args[0]} << 24 | std::uint32_t{c.args[1]} << 16 | std::uint32_t{c.args[2]} << 8 |
           c.args[3];
}

// The register words the board received, in order.
inline std::vector<std::uint32_t> written(const boardsim::SimBoard& sim)
{
    std::vector<std::uint32_t> words;
    for (const boardsim::CallRecord& c : sim.calls())
        if (c.id == boardsim::kWriteReg && c.args.size() == 4)
            words.push_back(word(c));
    return words;
}

// A register's hex caption as a number.
template <class P>
std::uint32_t captionWord(const P& p, int reg)
{
    return static_cast<std::uint32_t>(std::stoul(p.caption(reg).substr(2), nullptr, 16));
}

// The program's file dialog answers every command with `file`.
template <class P>
void pickFile(P& p, const std::string& file)
{
    p.forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(file)));
}

// A file's bytes.
inline std::string readAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TransceiverBoard : public kxeval::testing::SimulatedBoard {
protected:
    void SetUp() override
    {
        SimulatedBoard::SetUp();
        kxeval::routeLinkMessages();
    }
    // The link of one test never carries over to the next.
    void TearDown() override
    {
        board_->closeLink();
        SimulatedBoard::TearDown();
    }
    // The program connected, with every captioned register on the board.
    template <class P>
    void connect(P& p)
    {
        p.main().ConnectUSB->click();
        ASSERT_EQ(p.main().ConnectUSB->text(), "Disconnect USB");
        p.main().cmdUpdateAll->click();
    }
};

}  // namespace kxtest
