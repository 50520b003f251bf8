#include "kxr8859/write_register.h"

#include "kx/serial_board.h"

namespace kxr8859 {

namespace {

using kxeval::WriteResult;

WriteResult portSend(std::uint32_t word, kxeval::ParallelPortBoard& port, PortState& state)
{
    state.currentWord = word;
    return kxeval::sendWord(word, port);
}

WriteResult writeOnPort(kxr8853::Model& m, kxeval::ParallelPortBoard& port, PortState& state)
{
    const std::uint8_t sel = m.selector;
    // Register 13 goes like 9-12: the USB road writes it too, and its
    // caption would otherwise never show what the board holds.
    if (sel <= 6 || (sel >= 9 && sel <= 13)) {
        WriteResult r = portSend(m.fields.word(sel), port, state);
        kxeval::Caption& cap = m.display.captions[sel];
        cap.text = kx::parport::portCaption(*r.word);
        // A word that did not all reach the port is not shown as written.
        cap.pending = !r.reached;
        return r;
    }
    if (sel == kxeval::kSelectReadback) {
        const std::uint32_t request = kxr8853::readbackRequestWord(m);
        state.currentWord = request;
        return kxeval::readBack(m, request, port);
    }
    if (sel == kxeval::kSelectPowerDown)
        return portSend(kxr8853::powerDownWord(m), port, state);
    if (sel == kxeval::kSelectRawText)
        return kxeval::sendWord(state.currentWord, port);
    return {};
}

}  // namespace

WriteResult writeRegister(kxr8853::Model& model, const Boards& boards, PortState& state)
{
    if (boards.chosen == kUsbEntry && boards.usb != nullptr)
        return kxr8853::writeRegister(model, *boards.usb);
    if (boards.chosen == kParallelPortEntry && boards.port != nullptr)
        return writeOnPort(model, *boards.port, state);
    return {};
}

}  // namespace kxr8859
