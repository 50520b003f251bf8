/*
 * Supplies the link file's inputs from the program's model and threshold lock. The R0 word for the
 * other direction takes a real synthesizer calculation on the model, while the locked register 4
 * is worked out on copies. Only keepLock stores that lock, so it belongs after a successful write.
 */
#include "kxr8859/link_source.h"

#include "kxeval/captions.h"
#include "kxeval/link_file.h"
#include "kxr8859/modem.h"
#include "kxr8859/synth.h"

namespace kxr8859 {

ModelLinkSource::ModelLinkSource(kxr8853::Model& model, ThresholdLock& lock, kxeval::SynthEntries synthBoxes,
                                 int paLevel)
    : model_(model), lock_(lock), boxes_(std::move(synthBoxes)), paLevel_(paLevel)
{
}

bool ModelLinkSource::receive() const { return model_.fields.value(F::R0Rx) != 0; }

std::string ModelLinkSource::caption(int reg) const
{
    return model_.display.captions.at(static_cast<std::size_t>(reg)).text;
}

std::optional<std::string> ModelLinkSource::otherR0()
{
    // The calculation changes the model itself, so the whole of it is copied first and put back
    // when no word results. The messages collected in synthMessages_ stay either way.
    const kxr8853::Model saved = model_;
    std::optional<std::string> word = kxeval::otherR0(
        receive(), model_.display,
        {[this](bool rx) { model_.fields.set(F::R0Rx, rx ? 1 : 0); },
         [this] {
             const kxeval::SynthResult r = kxr8859::calculateSynth(model_, boxes_);
             synthMessages_.insert(synthMessages_.end(), r.messages.begin(), r.messages.end());
             return !r.refused;
         },
         [this] { return caption(0); }});
    if (!word)
        model_ = saved;
    return word;
}

ThresholdLock ModelLinkSource::locked() const
{
    // Only part is replaced: with whole at 2^23 the field becomes 3, with whole at 0 it becomes 2.
    ThresholdLock l = lock_;
    l.part = 1u << 24;
    return l;
}

std::string ModelLinkSource::lockedR4() const
{
    kxr8853::Model copy = model_;
    ThresholdLock lock = lock_;
    kxr8859::setThresholdLock(copy, lock, locked());
    return kxeval::captionText(copy.fields.word(4));
}

void ModelLinkSource::keepLock()
{
    kxr8859::setThresholdLock(model_, lock_, locked());
    model_.selector = 4;
    kxr8853::assembleRegisters(model_);
}

int ModelLinkSource::rawR() const { return model_.values.rawR; }

std::string ModelLinkSource::dataRateBox() const { return model_.panel.dataRate; }

Messages ModelLinkSource::dataRateRefusal() const
{
    if (const std::optional<Message> m = kxr8859::dataRateRefusal(model_))
        return {*m};
    return {};
}

}  // namespace kxr8859
